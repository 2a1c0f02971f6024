// A loopback test server (a script under /usr/bin/python3) run as a child
// process for the tests of the game's network clients. The script prints
// "READY <port>" once it listens, then one line for each thing it does, and
// keeps what it received as NNNN.json files in a store folder; a line on its
// stdin can change how it answers, and SIGTERM ends it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

class ServerProcess {
public:
    // Runs `script arguments...` and waits for its READY line. Throws with
    // what the server said and `hint` (what it needs) when it does not start.
    ServerProcess(const std::string& script, const std::vector<std::string>& arguments, std::string_view hint);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    // The next line the server prints, or nothing by the timeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Reads until a line starting with prefix appears (or one did already).
    bool WaitForLine(std::string_view prefix, std::chrono::milliseconds timeout);
    // Every line printed so far, reading what is waiting first.
    std::vector<std::string> Lines();
    // Writes one line to the server's stdin.
    void Send(std::string_view line);
    // Ends the server and waits for it; later reads find nothing.
    void Stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;  // the server's stdout and stderr
    int in_ = -1;   // its stdin
    int port_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

// The NNNN.json files of a server's store folder, in the order it wrote them.
std::vector<nlohmann::json> StoredRecords(const std::filesystem::path& store);

}  // namespace testing_support
