// The debug log of a run of the game: every line goes to DATA_DIR/debug.log
// (bounded, with one rotated copy beside it), and to stderr only when the
// player asks for it (--verbose). Warnings and errors — lines that begin
// with "Warning:" or "Error" — reach stderr as well, always. While an
// object of this class lives it is the log's sink; it restores the
// previous one when it goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/storage/line_file.h"
#include "platform/system/log.h"

namespace platform {

class DebugLogFile {
public:
    static constexpr std::uint64_t kMaxBytes = 1ull << 20;

    DebugLogFile(const std::filesystem::path& path, bool everyLineToStderr, std::uint64_t maxBytes = kMaxBytes);
    ~DebugLogFile();
    DebugLogFile(const DebugLogFile&) = delete;
    DebugLogFile& operator=(const DebugLogFile&) = delete;

    static bool IsWarningOrError(std::string_view line);

private:
    std::unique_ptr<LineFile> file_;
    LogSink previous_;
};

}  // namespace platform
