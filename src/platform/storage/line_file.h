// An append-only file of text lines that never tears a line and never grows
// without bound. Each line goes out in one write; a write that fails or comes
// up short is reported once and the partial bytes are cut off again, so the
// file only ever holds whole lines. When a line would take the file past its
// size bound, the file becomes NAME.1 (replacing an older copy) and a fresh
// file is started. A last line torn by a crash or a full disk in an earlier
// run is cut off when the file is opened.
//
// Safe to share between threads. Used by the event logs and the debug log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class LineFile {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 8ull << 20;
    // Where failures are told; the default is the debug log's warning. The
    // debug log's own file passes something else so it never calls itself.
    using Reporter = std::function<void(const std::string&)>;

    explicit LineFile(std::filesystem::path path, std::uint64_t maxBytes = kDefaultMaxBytes,
                      Reporter reporter = {});
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Appends line + '\n' (a line holding '\n' itself is refused: it would
    // read back as two). Returns true when the whole line is in the file.
    bool Append(std::string_view line);

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path RotatedPath() const;
    // Lines lost since the file was made (failed writes and refused lines).
    std::uint64_t DroppedLines() const;

private:
    bool OpenLocked();
    bool RotateLocked();
    void ReportLocked(const std::string& what);

    std::filesystem::path path_;
    std::uint64_t maxBytes_;
    Reporter reporter_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t dropped_ = 0;
    bool failing_ = false;  // a failure was reported and no line has been written since
};

}  // namespace platform
