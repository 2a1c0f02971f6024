/*
 * Appends lines to a file that is opened by the first Append, not by the constructor. Append holds
 * the mutex throughout, and the methods named Locked rely on that. An fd_ of -1 means closed:
 * after a failed open, rotation or cut, the next Append opens the file again, which also repairs
 * its tail. While the file is open, size_ is the length of its whole lines, used both to decide on
 * rotation and to cut off a partial write.
 */
#include "platform/storage/line_file.h"

#include "platform/storage/saved_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system/log.h"

namespace platform {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Cuts a torn last line (no closing '\n') off an existing file. Returns the
// size the file has afterwards, or -1 with errno set.
off_t RepairTornTail(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    off_t size = st.st_size;
    if (size == 0) return 0;
    char last = 0;
    if (pread(fd, &last, 1, size - 1) != 1) return -1;
    if (last == '\n') return size;
    // Walk back in blocks to the previous line end.
    std::vector<char> block(4096);
    off_t end = size;
    while (end > 0) {
        off_t start = end > static_cast<off_t>(block.size()) ? end - static_cast<off_t>(block.size()) : 0;
        ssize_t got = pread(fd, block.data(), static_cast<size_t>(end - start), start);
        if (got != end - start) return -1;
        // The cut falls just after the last line break: in "ab\ncd", i stops at 3 and 3 bytes are
        // kept. With no line break at all, the file is emptied.
        for (off_t i = end - start; i > 0; --i) {
            if (block[static_cast<size_t>(i - 1)] == '\n') {
                off_t keep = start + i;
                if (ftruncate(fd, keep) != 0) return -1;
                return keep;
            }
        }
        end = start;
    }
    if (ftruncate(fd, 0) != 0) return -1;
    return 0;
}

}  // namespace

LineFile::LineFile(std::filesystem::path path, std::uint64_t maxBytes, Reporter reporter)
    : path_(std::move(path)), maxBytes_(maxBytes == 0 ? kDefaultMaxBytes : maxBytes), reporter_(std::move(reporter)) {
    if (!reporter_) reporter_ = [](const std::string& m) { DebugWarning(m); };
}

LineFile::~LineFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path LineFile::RotatedPath() const {
    std::filesystem::path p = path_;
    p += ".1";
    return p;
}

std::uint64_t LineFile::DroppedLines() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

// Counts every lost line but reports only the first of a run of failures. The reporter runs with
// the mutex held, so it must not call Append or DroppedLines on this object.
void LineFile::ReportLocked(const std::string& what) {
    ++dropped_;
    if (failing_) return;
    failing_ = true;
    reporter_("cannot write " + path_.string() + ": " + what + "; lines are dropped until writing works again");
}

bool LineFile::OpenLocked() {
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    off_t size = RepairTornTail(fd_);
    if (size < 0) {
        // Saved because close may change errno, which Append turns into the reported reason.
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        errno = err;
        return false;
    }
    size_ = static_cast<std::uint64_t>(size);
    return true;
}

bool LineFile::RotateLocked() {
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(path_, RotatedPath(), ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    return OpenLocked();
}

bool LineFile::Append(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (line.find('\n') != std::string_view::npos) {
        ReportLocked("a line holds a line break");
        return false;
    }
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');

    if (fd_ < 0 && !OpenLocked()) {
        ReportLocked(ErrnoText(errno));
        return false;
    }
    // With a bound of 100 and 90 bytes in the file, a 9-character line fits exactly and a
    // 10-character one rotates first. An empty file never rotates, so a line longer than the bound
    // is still written whole.
    if (size_ > 0 && size_ + whole.size() > maxBytes_ && !RotateLocked()) {
        ReportLocked("cannot start a new file after " + std::to_string(size_) + " bytes: " + ErrnoText(errno));
        return false;
    }
    ssize_t wrote;
    do {
        wrote = ::write(fd_, whole.data(), whole.size());
    } while (wrote < 0 && errno == EINTR);
    if (wrote == static_cast<ssize_t>(whole.size())) {
        size_ += whole.size();
        failing_ = false;
        NotifySavedDataCommitted();
        return true;
    }
    std::string why = wrote < 0 ? ErrnoText(errno) : "only " + std::to_string(wrote) + " of " +
                                                        std::to_string(whole.size()) + " bytes were written";
    // A part of the line may be in the file: cut it off so the next line starts clean.
    if (wrote > 0 && ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        // The torn part stays until the next open repairs it.
        ::close(fd_);
        fd_ = -1;
    }
    ReportLocked(why);
    return false;
}

}  // namespace platform
