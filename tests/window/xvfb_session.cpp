#include "xvfb_session.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace window_testing {

bool ToolExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

bool XvfbServer::Start(std::string& error, const std::string& framebufferDir) {
    if (!ToolExists("Xvfb")) {
        error = "Xvfb is not installed: run scripts/setup (it installs xvfb, xauth and xdotool)";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        // -displayfd: Xvfb takes the first free display and writes its number.
        if (framebufferDir.empty())
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
        else
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "540x960x24", "-nolisten", "tcp",
                   "-noreset", "-fbdir", framebufferDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start (no display number within 10 s)";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A private display has no session bus. Without an address libdbus forks
    // to find one when SDL starts its video, and with workers already
    // running, that child can hang in a sanitizer's allocator before it execs.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
    return true;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

BackgroundScript::BackgroundScript(const std::string& script) {
    pid_ = fork();
    if (pid_ == 0) {
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

int BackgroundScript::Wait() {
    if (pid_ > 0) {
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void BackgroundScript::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

std::string CommandOutput(const std::string& command, int* status) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int ended = pclose(pipe);
    if (status) *status = ended;
    return out;
}

BackgroundScript::~BackgroundScript() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int Image::DistinctColours() const {
    std::set<unsigned> seen;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert(rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16));
    return static_cast<int>(seen.size());
}

bool LoadPng(const std::string& path, Image& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!data) return false;
    out.rgba.assign(data, data + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    stbi_image_free(data);
    return true;
}

bool LoadXwd(const std::string& path, Image& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> d;
    unsigned char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    if (d.size() < 100) return false;
    // The header is 25 big-endian 32-bit fields.
    auto field = [&](int i) {
        std::size_t o = static_cast<std::size_t>(i) * 4;
        return static_cast<std::uint32_t>(d[o]) << 24 | static_cast<std::uint32_t>(d[o + 1]) << 16 |
               static_cast<std::uint32_t>(d[o + 2]) << 8 | d[o + 3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 32 || width == 0 || height == 0) return false;
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    if (d.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + static_cast<std::size_t>(y) * bytesPerLine + x * 4];
            unsigned char* q = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Least significant byte first: blue, green, red.
            q[0] = byteOrder == 0 ? p[2] : p[1];
            q[1] = byteOrder == 0 ? p[1] : p[2];
            q[2] = byteOrder == 0 ? p[0] : p[3];
        }
    return true;
}

}  // namespace window_testing


// Under AddressSanitizer: a bare SDL window with a GLES context, without any
// of our code, leaks once per process (SDL's D-Bus connection) and once per
// context (Mesa, from a driver module unloaded before exit, so it cannot be
// suppressed by name). Leak checking is off for this binary only; the
// address and undefined-behaviour checks stay on.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
