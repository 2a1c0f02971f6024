// Test rig for analytics delivery: the loopback HTTPS collector script run as
// a child process (certificates from the mail tests' throwaway CA), and what
// it received, read back from its store folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "smtp/smtp_rig.h"

namespace collectortest {

using namespace std::chrono_literals;

struct Request {
    std::string mode;           // how the collector answered it
    std::string authorization;  // the header, or empty
    nlohmann::json body;
    bool Acknowledged() const { return mode == "ok" || mode == "twice"; }
};

class Collector {
public:
    // port 0: any free port. Throws with a clear message when it does not start.
    Collector(const smtptest::TestPki& pki, std::string_view mode, int port = 0) : Collector(pki.serverCert, pki.serverKey, mode, port) {}
    Collector(const std::filesystem::path& cert, const std::filesystem::path& key, std::string_view mode, int port = 0);
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    int Port() const { return port_; }
    std::string Url(std::string_view service) const;
    void SetMode(std::string_view mode);
    // Waits until the collector has received at least `count` requests.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout);
    std::vector<Request> Requests() const;
    void Stop();

private:
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    smtptest::TempDir store_;
    int pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    int port_ = 0;
    std::string pending_;
};

// Requests of one path ("/analytics" or "/attribution"), in arrival order.
std::vector<Request> OfService(const std::vector<Request>& all, std::string_view service);
// Every event of the acknowledged requests, in order.
std::vector<nlohmann::json> AcknowledgedEvents(const std::vector<Request>& requests);

}  // namespace collectortest
