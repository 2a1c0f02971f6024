#include "platform/storage/disk_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

#include "platform/system/log.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'G', 'L', 'N', 'C', 'A', 'C', 'H', '1'};

bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t GetU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed) {
    // Each word is folded in with a multiply and a shift, so any changed bit
    // spreads over the whole state.
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = seed ^ (0x9e3779b97f4a7c15ull * (size + 1));
    auto mix = [&h](std::uint64_t w) {
        h ^= w * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 31)) * 0x94d049bb133111ebull;
    };
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        mix(w);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < size; ++k) tail |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
    mix(tail);
    return h ^ (h >> 29);
}

DiskCache::DiskCache(std::filesystem::path folder, std::string buildId, std::uint64_t maxBlobBytes)
    : folder_(std::move(folder)), buildId_(std::move(buildId)), maxBlobBytes_(maxBlobBytes) {}

std::filesystem::path DiskCache::PathOf(std::string_view name) const { return folder_ / (std::string(name) + ".cache"); }

namespace {

// Everything in the entry's file, or none. The file is opened without
// following a link and without waiting for a writer (a pipe would otherwise
// hold the game until someone writes to it), and only a regular file no
// larger than `limit` is read: a folder, a pipe, a link, a device or a huge
// (perhaps sparse) file put in the entry's place is refused before a byte is
// taken or any memory set aside for it. `why` says what was wrong.
std::optional<std::vector<std::uint8_t>> ReadWholeEntry(const std::filesystem::path& path, std::uint64_t limit,
                                                        std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) why = "is a link, not a file";
        else if (errno != ENOENT) why = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot be examined (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
        return std::nullopt;
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit) {
        why = "is " + std::to_string(st.st_size) + " bytes, more than any entry the game writes";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Shrunk while being read: the checksum below refuses it.
    bytes.resize(got);
    return bytes;
}

// Writes all of `bytes` into a new file (never through a link or into one
// that is there already).
bool WriteNewFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && put == bytes.size();
}

}  // namespace

// Layout: magic, key, build id length and bytes, blob length, blob, and a
// checksum of everything before it.
std::optional<std::vector<std::uint8_t>> DiskCache::Load(std::string_view name, std::uint64_t key) const {
    if (!PlainName(name)) return std::nullopt;
    auto damaged = [&](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        DebugWarning("cache entry " + PathOf(name).string() + " " + why + "; making it again");
        return std::nullopt;
    };
    std::string why;
    std::optional<std::vector<std::uint8_t>> read = ReadWholeEntry(PathOf(name), Overhead() + maxBlobBytes_, why);
    if (!read) return why.empty() ? std::nullopt : damaged(why);
    std::vector<std::uint8_t>& file = *read;
    const std::size_t fixed = sizeof kMagic + 8 + 8 + 8 + 8;
    if (file.size() < fixed) return damaged("is cut short");
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return damaged("is not a cache entry");
    std::uint64_t sum = GetU64(file.data() + file.size() - 8);
    if (Hash64(file.data(), file.size() - 8) != sum) return damaged("is damaged (checksum)");
    std::size_t at = sizeof kMagic;
    if (GetU64(file.data() + at) != key) return std::nullopt;  // made from other inputs: silently stale
    at += 8;
    std::uint64_t idLength = GetU64(file.data() + at);
    at += 8;
    if (idLength > file.size() - fixed) return damaged("has a bad length");
    if (std::string_view(reinterpret_cast<const char*>(file.data() + at), idLength) != buildId_) return std::nullopt;
    at += idLength;
    std::uint64_t blobLength = GetU64(file.data() + at);
    at += 8;
    if (blobLength != file.size() - 8 - at) return damaged("has a bad length");
    file.resize(file.size() - 8);  // the checksum
    file.erase(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return std::move(file);
}

std::uint64_t DiskCache::Overhead() const { return sizeof kMagic + 8 + 8 + buildId_.size() + 8 + 8; }

bool DiskCache::Store(std::string_view name, std::uint64_t key, const std::vector<std::uint8_t>& blob) const {
    if (!PlainName(name)) return false;
    // What could not be read back is not written either.
    if (blob.size() > maxBlobBytes_) {
        DebugWarning("the cache entry " + PathOf(name).string() + " would be " + std::to_string(blob.size()) +
                     " bytes, more than the cache keeps; it is not kept");
        return false;
    }
    std::vector<std::uint8_t> file(kMagic, kMagic + sizeof kMagic);
    file.reserve(blob.size() + buildId_.size() + 48);
    PutU64(file, key);
    PutU64(file, buildId_.size());
    file.insert(file.end(), buildId_.begin(), buildId_.end());
    PutU64(file, blob.size());
    file.insert(file.end(), blob.begin(), blob.end());
    PutU64(file, Hash64(file.data(), file.size()));

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // A name of its own per writer: two games starting at once never write
    // into one temporary file.
    std::filesystem::path temp =
        folder_ / (std::string(name) + ".tmp" + std::to_string(std::random_device{}()));
    if (!WriteNewFile(temp, file)) {
        std::filesystem::remove(temp, ec);
        DebugWarning("cannot write the cache entry " + PathOf(name).string());
        return false;
    }
    // A rename replaces a file, a link (not what it points to) or a pipe in
    // the entry's place, but not a folder: that goes first, with whatever is
    // in it (it sits in the cache folder under an entry's name, so it is none
    // of the player's).
    const std::filesystem::path target = PathOf(name);
    if (std::filesystem::symlink_status(target, ec).type() == std::filesystem::file_type::directory)
        std::filesystem::remove_all(target, ec);
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        DebugWarning("cannot write the cache entry " + PathOf(name).string());
        return false;
    }
    return true;
}

const std::string& ProgramBuildId() {
    // Never destroyed: a content worker may ask for it while the process exits.
    static const std::string& id = *new std::string([] {
        std::string found;
#if defined(__linux__)
        // The main program is the first object listed; its note segment
        // carries the id the linker hashed from the whole program.
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) -> int {
                auto& text = *static_cast<std::string*>(out);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_NOTE) continue;
                    const auto* p = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr);
                    const std::uint8_t* end = p + ph.p_memsz;
                    while (p + sizeof(ElfW(Nhdr)) <= end) {
                        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
                        const std::uint8_t* desc = p + sizeof(ElfW(Nhdr)) + ((note->n_namesz + 3) & ~3u);
                        if (note->n_type == NT_GNU_BUILD_ID && desc + note->n_descsz <= end) {
                            static const char* hex = "0123456789abcdef";
                            for (std::uint32_t k = 0; k < note->n_descsz; ++k) {
                                text += hex[desc[k] >> 4];
                                text += hex[desc[k] & 15];
                            }
                            return 1;
                        }
                        p = desc + ((note->n_descsz + 3) & ~3u);
                    }
                }
                return 1;  // only the main program counts
            },
            &found);
#endif
        if (found.empty()) found = std::string("built ") + __DATE__ + " " + __TIME__;
        return found;
    }());
    return id;
}

}  // namespace platform
