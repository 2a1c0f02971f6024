// Test rig for the mail client: the loopback SMTP server script
// (smtp_test_server.py, aiosmtpd) run as a child process, with the messages
// it accepted read back from its store folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace smtptest {

using namespace std::chrono_literals;

class TestServer {
public:
    // mode: "tls", "notls", "silent" or "stall". Throws with a clear message
    // when python3 or aiosmtpd are missing or the server does not come up.
    // The server accepts exactly one user name and password.
    TestServer(std::string_view mode, const std::filesystem::path& cert, const std::filesystem::path& key,
               std::string_view user, std::string_view password);

    int Port() const { return process_.Port(); }
    // Reads the server's output until a line starting with prefix appears.
    bool WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout) {
        return process_.WaitForLine(prefix, timeout);
    }
    // Every line the server printed so far (reads what is waiting first).
    std::vector<std::string> Lines() { return process_.Lines(); }
    // The messages it accepted, in order.
    std::vector<nlohmann::json> Stored() const { return testing_support::StoredRecords(store_.Path()); }

private:
    testing_support::TempDir store_{"glintora-smtp"};
    testing_support::ServerProcess process_;
};

}  // namespace smtptest
