/*
 * Opens or creates the lock file, then asks for an exclusive flock without waiting. The descriptor
 * is stored only once both steps succeed, so after a failure fd_ stays -1 and problem_ holds the
 * reason.
 */
#include "platform/system/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir / "glintora.lock";
    // Close-on-exec: a browser or mail program started by the game must not keep the folder locked.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        problem_ = err == EWOULDBLOCK ? "the data folder " + dataDir.string() +
                                            " is in use by another copy of the game"
                                      : "cannot lock " + file.string() + ": " + std::strerror(err);
        return;
    }
    fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor releases the lock; the file itself stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
