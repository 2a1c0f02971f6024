#include "smtp_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/log.h"

extern char** environ;

namespace smtptest {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "glintora-smtp-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

TestPki TestPki::Make(const fs::path& folder) {
    // EC keys: a few milliseconds each, where RSA keys take far longer.
    const std::string dir = folder.string();
    const std::string newKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    {
        std::ofstream ext(folder / "server.ext");
        ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
               "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n";
    }
    const std::string script =
        "cd '" + dir + "' && "
        "openssl req -x509" + newKey + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Glintora Test CA'"
        " -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign' && "
        "openssl req" + newKey + "-keyout server.key -out server.csr -subj '/CN=localhost' && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem"
        " -days 2 -sha256 -extfile server.ext && "
        "openssl req -x509" + newKey + "-keyout other.key -out other.pem -days 2 -subj '/CN=localhost'"
        " -addext 'subjectAltName=DNS:localhost,IP:127.0.0.1'";
    if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("openssl could not make the test certificates (is openssl installed? scripts/setup)");
    }
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key", folder / "other.pem", folder / "other.key"};
}

TestServer::TestServer(std::string_view mode, const fs::path& cert, const fs::path& key, std::string_view user,
                       std::string_view password) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) throw std::runtime_error(python + " not found: run scripts/setup");
    int outPipe[2];
    int inPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> args = {python, GLINTORA_SMTP_TEST_SERVER, "--mode", std::string(mode),
                                     "--store", store_.Path().string(), "--lifetime", "60",
                                     "--user", std::string(user), "--password", std::string(password)};
    if (!cert.empty()) args.insert(args.end(), {"--cert", cert.string(), "--key", key.string()});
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

    const std::optional<std::string> first = ReadLine(10s);
    if (!first || first->rfind("READY ", 0) != 0) {
        const std::string said = first.value_or("(nothing)");
        Stop();
        throw std::runtime_error("the SMTP test server did not start; it said: " + said +
                                 " (it needs /usr/bin/python3 with the Debian package python3-aiosmtpd:"
                                 " run scripts/setup)");
    }
    port_ = std::stoi(first->substr(6));
}

TestServer::~TestServer() { Stop(); }

void TestServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    out_ = in_ = -1;
}

std::optional<std::string> TestServer::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (const std::size_t eol = pending_.find('\n'); eol != std::string::npos) {
            std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            lines_.push_back(line);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool TestServer::WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (const std::string& line : lines_) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::optional<std::string> line = ReadLine(std::max(left, std::chrono::milliseconds(0)));
        if (!line) return false;
        if (line->rfind(prefix, 0) == 0) return true;
    }
}

std::vector<std::string> TestServer::Lines() {
    while (ReadLine(0ms)) {
    }
    return lines_;
}

std::vector<nlohmann::json> TestServer::Stored() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(store_.Path())) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<nlohmann::json> messages;
    for (const fs::path& file : files) messages.push_back(nlohmann::json::parse(std::ifstream(file)));
    return messages;
}

LogCapture::LogCapture() {
    platform::SetLogSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
        changed_.notify_all();
    });
}

LogCapture::~LogCapture() { platform::SetLogSink({}); }

bool LogCapture::WaitFor(std::string_view prefix, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
                   return l.rfind(prefix, 0) == 0;
               })) >= count;
    });
}

std::vector<std::string> LogCapture::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace smtptest
