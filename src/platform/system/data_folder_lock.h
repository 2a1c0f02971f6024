// One game per data folder: DATA_DIR/glintora.lock is held with an advisory
// lock for as long as the game runs. The lock belongs to the process, so it
// goes away with it however it ends (a kill included); a stale lock file
// left behind is harmless.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class DataFolderLock {
public:
    // Takes the lock; Held() says whether it worked and Problem() why not.
    explicit DataFolderLock(const std::filesystem::path& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace platform
