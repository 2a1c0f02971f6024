#include "platform/storage/debug_log_file.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

void ToStderr(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace

bool DebugLogFile::IsWarningOrError(std::string_view line) {
    return line.rfind("Warning:", 0) == 0 || line.rfind("Error", 0) == 0;
}

DebugLogFile::DebugLogFile(const std::filesystem::path& path, bool everyLineToStderr, std::uint64_t maxBytes)
    // The file's own troubles go straight to stderr: through the log they
    // would come back to this file.
    : file_(std::make_unique<LineFile>(path, maxBytes, [](const std::string& what) { ToStderr("Warning: " + what); })) {
    LineFile* file = file_.get();
    previous_ = SetLogSink([file, everyLineToStderr](std::string_view line) {
        // A line with line breaks inside would be refused whole; it is kept as several.
        std::string_view rest = line;
        while (true) {
            std::size_t nl = rest.find('\n');
            file->Append(rest.substr(0, nl));
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
        if (everyLineToStderr || IsWarningOrError(line)) ToStderr(line);
    });
}

DebugLogFile::~DebugLogFile() { SetLogSink(std::move(previous_)); }

}  // namespace platform
