#include "collector_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace collectortest {
namespace fs = std::filesystem;

Collector::Collector(const fs::path& cert, const fs::path& key, std::string_view mode, int port) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) throw std::runtime_error(python + " not found: run scripts/setup");
    int outPipe[2];
    int inPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {python, GLINTORA_COLLECTOR_TEST_SERVER, "--mode", std::string(mode),
                                     "--store", store_.Path().string(), "--cert", cert.string(),
                                     "--key", key.string(), "--port", std::to_string(port),
                                     "--delay", "3"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    const int failed = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(inPipe[0]);
    out_ = outPipe[0];
    in_ = inPipe[1];
    if (failed != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + python);
    }
    // A port just given up by an earlier collector may take a moment to free.
    const std::optional<std::string> first = ReadLine(10s);
    if (!first || first->rfind("READY ", 0) != 0) {
        const std::string said = first.value_or("(nothing)");
        Stop();
        throw std::runtime_error("the collector test server did not start; it said: " + said);
    }
    port_ = std::stoi(first->substr(6));
}

Collector::~Collector() { Stop(); }

void Collector::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    out_ = in_ = -1;
}

std::string Collector::Url(std::string_view service) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(service);
}

std::optional<std::string> Collector::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (const std::size_t eol = pending_.find('\n'); eol != std::string::npos) {
            std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0 || out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

void Collector::SetMode(std::string_view mode) {
    const std::string line = "MODE " + std::string(mode) + "\n";
    if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        throw std::runtime_error("cannot talk to the collector");
    while (const std::optional<std::string> said = ReadLine(5s)) {
        if (*said == line.substr(0, line.size() - 1)) return;
    }
    throw std::runtime_error("the collector did not confirm mode " + std::string(mode));
}

bool Collector::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Requests().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<Request> Collector::Requests() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(store_.Path()))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Request> out;
    for (const fs::path& file : files) {
        const nlohmann::json j = nlohmann::json::parse(std::ifstream(file));
        out.push_back({j["mode"].get<std::string>(),
                       j["authorization"].is_string() ? j["authorization"].get<std::string>() : std::string(),
                       j["body"]});
        out.back().body["_path"] = j["path"];
    }
    return out;
}

std::vector<Request> OfService(const std::vector<Request>& all, std::string_view service) {
    std::vector<Request> out;
    for (const Request& r : all)
        if (r.body.value("_path", std::string()) == "/" + std::string(service)) out.push_back(r);
    return out;
}

std::vector<nlohmann::json> AcknowledgedEvents(const std::vector<Request>& requests) {
    std::vector<nlohmann::json> out;
    for (const Request& r : requests)
        if (r.Acknowledged())
            for (const nlohmann::json& e : r.body["events"]) out.push_back(e);
    return out;
}

}  // namespace collectortest
