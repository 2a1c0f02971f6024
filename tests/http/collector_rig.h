// Test rig for analytics delivery: the loopback HTTPS collector script run as
// a child process, and what it received, read back from its store folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_pki.h"

namespace collectortest {

using namespace std::chrono_literals;

struct Request {
    std::string mode;           // how the collector answered it
    std::string authorization;  // the header, or empty
    nlohmann::json body;
    int connection = 0;       // which connection it came on, from 1
    std::size_t length = 0;   // of the body, in bytes
    bool Acknowledged() const { return mode == "ok" || mode == "twice"; }
};

class Collector {
public:
    // port 0: any free port. Throws with a clear message when it does not start.
    // `extra`: more of the script's options (--max-body N, --retry-after S).
    Collector(const testing_support::TestPki& pki, std::string_view mode, int port = 0,
              std::vector<std::string> extra = {})
        : Collector(pki.serverCert, pki.serverKey, mode, port, std::move(extra)) {}
    Collector(const std::filesystem::path& cert, const std::filesystem::path& key, std::string_view mode, int port = 0,
              std::vector<std::string> extra = {});

    int Port() const { return port_; }
    std::string Url(std::string_view service) const;
    void SetMode(std::string_view mode);
    // Waits until the collector has received at least `count` requests.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout);
    std::vector<Request> Requests() const;
    void Stop() { process_.reset(); }

private:
    testing_support::TempDir store_{"glintora-collector"};
    std::unique_ptr<testing_support::ServerProcess> process_;
    int port_ = 0;
};

// Requests of one path ("/analytics" or "/attribution"), in arrival order.
std::vector<Request> OfService(const std::vector<Request>& all, std::string_view service);
// Every event of the acknowledged requests, in order.
std::vector<nlohmann::json> AcknowledgedEvents(const std::vector<Request>& requests);

}  // namespace collectortest
