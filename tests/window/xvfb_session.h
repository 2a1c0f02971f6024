// Test helpers for real-window tests: a private Xvfb server (it picks a free
// display itself and tells us which), xdotool scripts run beside the game,
// and PNG reading. Missing tools are a test failure naming scripts/setup,
// never a silent skip.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace window_testing {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Starts Xvfb 540x960x24 and points DISPLAY at it; false with a reason.
    // With a framebuffer folder, Xvfb keeps its screen there as a file
    // (XWD), which a test can read at any instant (LoadXwd).
    bool Start(std::string& error, const std::string& framebufferDir = "");

private:
    pid_t pid_ = -1;
};

// Runs a shell script in the background (the game keeps the main thread).
class BackgroundScript {
public:
    explicit BackgroundScript(const std::string& script);
    ~BackgroundScript();  // kills it if it still runs
    int Wait();           // exit status
    void Signal(int signal);  // to the script (a script that execs the game: to the game)

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

bool ToolExists(const std::string& name);

// Runs a shell command and returns what it printed on stdout; its exit
// status goes to *status when given.
std::string CommandOutput(const std::string& command, int* status = nullptr);

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
    const unsigned char* At(int x, int yDown) const {
        return &rgba[(static_cast<std::size_t>(yDown) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
    int DistinctColours() const;
};
bool LoadPng(const std::string& path, Image& out);
// The screen file of an Xvfb started with a framebuffer folder (32-bit
// TrueColor XWD), as RGBA.
bool LoadXwd(const std::string& path, Image& out);

}  // namespace window_testing
