/*
 * Runs a Python script as a child process with its stdin and its joined stdout and stderr on
 * pipes, and reads its output as lines. The constructor spawns the child and takes the port from
 * its first line. ReadLine is the only reader of the pipe: WaitForLine and Lines both go through
 * it, so each complete line lands in lines_ once and can be looked up again later. Stop ends the
 * child and closes the pipes, and StoredRecords loads the JSON files of a folder.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& arguments,
                             std::string_view hint) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) throw std::runtime_error(python + " not found: run scripts/setup");
    int outPipe[2];
    int inPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(inPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {python, script};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete here and stay
    // unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies 0, 1 and 2, while the original pipe ends close by
    // themselves when python starts.
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    const int failed = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own copy of the write end, or read would not report end of file
    // once the child is gone.
    close(outPipe[1]);
    close(inPipe[0]);
    out_ = outPipe[0];
    in_ = inPipe[1];
    if (failed != 0) {
        // A failed spawn leaves pid_ unspecified; -1 keeps Stop from signalling some other
        // process.
        pid_ = -1;
        Stop();
        throw std::runtime_error("cannot start " + python);
    }

    // Generous: python starts slowly on a busy machine, and a port just
    // given up by an earlier server may take a moment to free.
    const std::optional<std::string> first = ReadLine(30s);
    if (!first || first->rfind("READY ", 0) != 0) {
        const std::string said = first.value_or("(nothing)");
        // A constructor that throws gets no destructor call, so the child and pipes are released
        // here.
        Stop();
        throw std::runtime_error("the test server " + fs::path(script).filename().string() +
                                 " did not start; it said: " + said + (hint.empty() ? "" : " (") +
                                 std::string(hint) + (hint.empty() ? "" : ")"));
    }
    // "READY 8123" gives "8123" from index 6, hence port 8123.
    port_ = std::stoi(first->substr(6));
}

ServerProcess::~ServerProcess() { Stop(); }

// Can be called repeatedly: the ids are reset to -1, so the destructor's call after an explicit
// one does nothing.
void ServerProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    out_ = in_ = -1;
}

std::optional<std::string> ServerProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Buffered text comes before the deadline check, so a line already received is returned
        // even with a zero timeout. From "a\nb" this returns "a" and keeps "b" until its newline
        // arrives.
        if (const std::size_t eol = pending_.find('\n'); eol != std::string::npos) {
            std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            lines_.push_back(line);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast rounds toward zero, so a deadline missed by under a millisecond counts as 0 and
        // still gets one poll.
        if (left.count() < 0 || out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ServerProcess::WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Lines that earlier calls consumed count too, including the READY line read by the
    // constructor.
    for (const std::string& line : lines_)
        if (line.rfind(prefix, 0) == 0) return true;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::optional<std::string> line = ReadLine(std::max(left, 0ms));
        if (!line) return false;
        if (line->rfind(prefix, 0) == 0) return true;
    }
}

std::vector<std::string> ServerProcess::Lines() {
    while (ReadLine(0ms)) {
    }
    return lines_;
}

void ServerProcess::Send(std::string_view line) {
    const std::string whole = std::string(line) + "\n";
    // A partial write counts as a failure too.
    if (in_ < 0 || write(in_, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size()))
        throw std::runtime_error("cannot talk to the test server");
}

std::vector<nlohmann::json> StoredRecords(const fs::path& store) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(store))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; zero-padded names sort as numbers, 0002 before 0010.
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> records;
    for (const fs::path& file : files) records.push_back(nlohmann::json::parse(std::ifstream(file)));
    return records;
}

}  // namespace testing_support
