#include "collector_rig.h"

#include <stdexcept>
#include <thread>

namespace collectortest {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Arguments(const fs::path& store, const fs::path& cert, const fs::path& key,
                                   std::string_view mode, int port, std::vector<std::string> extra) {
    std::vector<std::string> args{"--mode", std::string(mode), "--store", store.string(), "--cert", cert.string(),
                                  "--key", key.string(), "--port", std::to_string(port), "--delay", "3",
                                  "--lifetime", "900"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

}  // namespace

Collector::Collector(const fs::path& cert, const fs::path& key, std::string_view mode, int port,
                     std::vector<std::string> extra)
    : process_(std::make_unique<testing_support::ServerProcess>(
          GLINTORA_COLLECTOR_TEST_SERVER, Arguments(store_.Path(), cert, key, mode, port, std::move(extra)), "")),
      port_(process_->Port()) {}

std::string Collector::Url(std::string_view service) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(service);
}

// Returns only once the collector has repeated the line, so requests sent afterwards meet the new
// mode. Other output is skipped, and waiting ends when no line comes within 30 seconds.
void Collector::SetMode(std::string_view mode) {
    const std::string line = "MODE " + std::string(mode);
    if (!process_) throw std::runtime_error("the collector is stopped");
    process_->Send(line);
    while (const std::optional<std::string> said = process_->ReadLine(30s))
        if (*said == line) return;
    throw std::runtime_error("the collector did not confirm mode " + std::string(mode));
}

bool Collector::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each round reads the store again, and the count is checked before the deadline, so requests
    // already there succeed even with a timeout of zero.
    while (Requests().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<Request> Collector::Requests() const {
    std::vector<Request> out;
    for (const nlohmann::json& j : testing_support::StoredRecords(store_.Path())) {
        out.push_back({j["mode"].get<std::string>(),
                       j["authorization"].is_string() ? j["authorization"].get<std::string>() : std::string(),
                       j["body"], j.value("connection", 0), j.value("length", std::size_t{0})});
        out.back().body["_path"] = j["path"];
    }
    return out;
}

std::vector<Request> OfService(const std::vector<Request>& all, std::string_view service) {
    std::vector<Request> out;
    for (const Request& r : all)
        if (r.body.value("_path", std::string()) == std::string("/").append(service)) out.push_back(r);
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
