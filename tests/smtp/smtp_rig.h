// Test rig for the mail client: a throwaway CA and certificates made with
// openssl in a temporary folder, the loopback SMTP server script run as a
// child process, and a capture of the debug log. Nothing here is kept after
// the test process ends; no certificate or key lives in the repository.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace smtptest {

using namespace std::chrono_literals;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// ca.pem signs server.pem (SAN localhost and 127.0.0.1); other.pem is a
// self-signed certificate for the same names that nothing trusts.
struct TestPki {
    std::filesystem::path ca, serverCert, serverKey, otherCert, otherKey;
    static TestPki Make(const std::filesystem::path& folder);  // throws when openssl fails
};

class TestServer {
public:
    // mode: "tls", "notls", "silent" or "stall". Throws with a clear message
    // when python3 or aiosmtpd are missing or the server does not come up.
    // The server accepts exactly one user name and password.
    TestServer(std::string_view mode, const std::filesystem::path& cert, const std::filesystem::path& key,
               std::string_view user, std::string_view password);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port_; }
    // Reads the server's output until a line starting with prefix appears.
    bool WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout);
    // Every line the server printed so far (reads what is waiting first).
    std::vector<std::string> Lines();
    // The messages it accepted, in order.
    std::vector<nlohmann::json> Stored() const;

private:
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Stop();
    TempDir store_;
    int pid_ = -1;
    int out_ = -1;  // the server's stdout and stderr
    int in_ = -1;   // its stdin; closing it stops the server
    int port_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

// Installs itself as the debug-log sink for its lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Waits until `count` lines starting with prefix were logged.
    bool WaitFor(std::string_view prefix, std::size_t count, std::chrono::milliseconds timeout);
    std::vector<std::string> Lines();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace smtptest
