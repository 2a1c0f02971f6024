// build/glintora with collectors set: what a whole autoplay delivers is what
// the JSON-lines files hold for the same game, each event once, and a game
// that cannot deliver (collector down, or killed in the middle of a POST)
// delivers the rest on a later run without losing or repeating any.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "collector_rig.h"

// POSIX leaves the declaration of environ to the program. Spawn hands it to posix_spawn so that
// the game inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace collectortest;
using nlohmann::json;

class CollectorBinary : public ::testing::Test {
protected:
    // answeredAs: a collector mode every request of the game meets, whenever
    // the collector reads it; empty: the collector's own.
    fs::path WriteSettings(const std::string& name, const Collector* collector, const std::string& answeredAs = "") {
        json s{{"analytics_service", true}, {"attribution_service", true}, {"attribution_dev_key", "dev-key-77"}};
        if (collector) {
            const std::string prefix = answeredAs.empty() ? "" : answeredAs + "/";
            s["analytics_collector_url"] = collector->Url(prefix + "analytics");
            s["attribution_collector_url"] = collector->Url(prefix + "attribution");
            s["collector_ca_file"] = pki.ca.string();
        }
        const fs::path file = dir.Path() / (name + ".json");
        std::ofstream(file) << s.dump();
        return file;
    }

    // Starts the game; returns its process id.
    pid_t Spawn(const fs::path& data, const fs::path& settings, std::vector<std::string> extra) {
        // The fixed seed lets runs in two data folders play the same game, and comparing delivered
        // events with file contents depends on that.
        std::vector<std::string> args = {GLINTORA_BINARY, "--headless", "--seed", "7", "--data-dir", data.string(),
                                         "--settings", settings.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers lead into the strings of args, so args must not change from here until the
        // spawn. The null entry ends the list, as posix_spawn requires.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir.Path() / "out.txt").string();
        // Output and errors are opened separately on the same file, so both append: otherwise each
        // would overwrite the other, and a later run would overwrite an earlier one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, GLINTORA_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) throw std::runtime_error("cannot start the game");
        return pid;
    }

    // A game that ends by a signal gives -1, so a crash fails the callers' check for 0 just as an
    // error exit does.
    int Play(const fs::path& data, const fs::path& settings, std::vector<std::string> extra) {
        int status = 0;
        waitpid(Spawn(data, settings, std::move(extra)), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the game said, shown when a case failed: the temporary folder
    // goes with the fixture.
    void TearDown() override {
        if (!HasFailure()) return;
        std::ifstream in(dir.Path() / "out.txt");
        std::cerr << "the game's output:\n" << in.rdbuf() << "\n";
    }

    // Must stay before pki: members are initialised in order, and the keys are made inside this
    // folder.
    testing_support::TempDir dir{"glintora-delivery"};
    testing_support::TestPki pki = testing_support::TestPki::Make(dir.Path());
};

// An event without what changes from run to run (ids, times, session).
json Content(json e) {
    // Erasing a key that is absent does nothing, so this serves both the lines of the files and
    // the delivered events.
    for (const char* k : {"id", "seq", "session_id", "session_ms", "time_ms", "version", "platform"}) e.erase(k);
    return e;
}

std::vector<json> FileContents(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Content(json::parse(line)));
    return out;
}

// skipSession leaves out the events of one run, so a run made only to empty the queue can be kept
// out of a comparison.
std::vector<json> Delivered(const Collector& c, const char* service, const std::string& skipSession = "") {
    std::vector<json> out;
    for (const json& e : AcknowledgedEvents(OfService(c.Requests(), service)))
        if (e["session_id"] != skipSession) out.push_back(e);
    return out;
}

// Every acknowledged event once, and the sequence numbers of both services
// together without a gap: nothing that reached the queue went missing.
void ExpectEachOnceAndNoGap(const Collector& c) {
    // Both sets are filled across the two services, because analytics and attribution draw their
    // numbers from one sequence.
    std::set<std::string> ids;
    std::set<std::int64_t> seqs;
    for (const char* service : {"analytics", "attribution"})
        for (const json& e : Delivered(c, service)) {
            EXPECT_TRUE(ids.insert(e["id"].get<std::string>()).second) << "acknowledged twice: " << e.dump();
            seqs.insert(e["seq"].get<std::int64_t>());
        }
    // Stops here when nothing arrived, since begin and rbegin of an empty set must not be read.
    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(*seqs.begin(), 1);
    // Distinct numbers that start at 1 end at their own count only when none is missing: 1, 2, 4
    // ends at 4 but has three members.
    EXPECT_EQ(*seqs.rbegin(), static_cast<std::int64_t>(seqs.size())) << "a sequence number is missing";
}

std::vector<json> Contents(const std::vector<json>& events) {
    std::vector<json> out;
    for (const json& e : events) out.push_back(Content(e));
    return out;
}

TEST_F(CollectorBinary, AutoplayDeliversWhatTheFilesWouldHoldEachOnceAndARunWithTheCollectorDownCatchesUp) {
    auto collector = std::make_unique<Collector>(pki, "ok");
    // Kept so that the second collector can listen at the address already written in the settings
    // file.
    const int port = collector->Port();
    const fs::path withCollector = WriteSettings("collector", collector.get());
    const fs::path filesOnly = WriteSettings("files", nullptr);

    ASSERT_EQ(Play(dir.Path() / "sent", withCollector, {"--autoplay", "5"}), 0);
    ASSERT_EQ(Play(dir.Path() / "files", filesOnly, {"--autoplay", "5"}), 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "sent" / "analytics.jsonl"));
    for (const char* service : {"analytics", "attribution"}) {
        SCOPED_TRACE(service);
        const std::vector<json> expected = FileContents(dir.Path() / "files" / (std::string(service) + ".jsonl"));
        // Without this floor, two empty lists would pass as equal.
        ASSERT_GT(expected.size(), 20u);
        EXPECT_EQ(Contents(Delivered(*collector, service)), expected);
    }
    for (const Request& r : OfService(collector->Requests(), "attribution")) EXPECT_EQ(r.authorization, "Bearer dev-key-77");
    ExpectEachOnceAndNoGap(*collector);

    // Two more levels with the collector down, then a short run with it up.
    collector->Stop();
    // Both data folders play the same two levels further, so they stay comparable; here the events
    // can only pile up in the queue.
    ASSERT_EQ(Play(dir.Path() / "sent", withCollector, {"--autoplay", "2"}), 0);
    ASSERT_EQ(Play(dir.Path() / "files", filesOnly, {"--autoplay", "2"}), 0);
    // Stopping ends the process but leaves its store readable. The next collector starts with a
    // store of its own, so these requests are taken before the object is replaced.
    const std::vector<Request> before = collector->Requests();
    collector = std::make_unique<Collector>(pki, "ok", port);
    ASSERT_EQ(Play(dir.Path() / "sent", withCollector, {"--frames", "5"}), 0);
    // The short run reports events of its own that the files never saw. The queue goes out oldest
    // first, so the last attribution event belongs to that run, and its session id tells which
    // events to leave out.
    const std::string lastSession = Delivered(*collector, "attribution").back()["session_id"];
    for (const char* service : {"analytics", "attribution"}) {
        SCOPED_TRACE(service);
        // The files hold the five levels followed by the two, so what the first collector
        // acknowledged comes first and what the second received is added after it.
        std::vector<json> all = Contents(AcknowledgedEvents(OfService(before, service)));
        for (const json& e : Delivered(*collector, service, lastSession)) all.push_back(Content(e));
        EXPECT_EQ(all, FileContents(dir.Path() / "files" / (std::string(service) + ".jsonl")));
    }
    // Acknowledged by either collector: each once, and no sequence number lost.
    std::set<std::string> ids;
    for (const std::vector<Request>& requests : {before, collector->Requests()})
        for (const json& e : AcknowledgedEvents(requests))
            EXPECT_TRUE(ids.insert(e["id"].get<std::string>()).second) << e.dump();
}

TEST_F(CollectorBinary, AGameKilledInTheMiddleOfADeliveryLosesNothing) {
    // The killed run's requests stall even when the collector reads one only
    // after the kill: acknowledged, it would count as delivered though the
    // game never heard so.
    Collector collector(pki, "ok");
    const fs::path data = dir.Path() / "killed";
    const pid_t game = Spawn(data, WriteSettings("stalled", &collector, "stall"), {"--autoplay", "3"});
    ASSERT_TRUE(collector.WaitForRequests(1, 20s));
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    const std::vector<Request> held = collector.Requests();

    ASSERT_EQ(Play(data, WriteSettings("collector", &collector), {"--frames", "5"}), 0);
    std::set<std::string> delivered;
    for (const json& e : AcknowledgedEvents(collector.Requests())) delivered.insert(e["id"]);
    for (const Request& r : held)
        for (const json& e : r.body["events"]) EXPECT_TRUE(delivered.count(e["id"])) << "lost: " << e.dump();
    ExpectEachOnceAndNoGap(collector);
}

TEST_F(CollectorBinary, AFirstRunLeftOnTheConsentPanelSendsAndWritesNothing) {
    Collector collector(pki, "ok");
    const fs::path data = dir.Path() / "undecided";
    // Both kinds of settings run on one data folder, so the checks below cover the queue file as
    // well as the JSON-lines files.
    ASSERT_EQ(Play(data, WriteSettings("collector", &collector), {"--frames", "300"}), 0);
    ASSERT_EQ(Play(data, WriteSettings("files", nullptr), {"--frames", "300"}), 0);
    EXPECT_TRUE(collector.Requests().empty());
    for (const char* file : {"events.sqlite3", "analytics.jsonl", "attribution.jsonl"})
        EXPECT_FALSE(fs::exists(data / file)) << file;
}

// Another program holds the event queue's write lock for three seconds, once
// as the game starts and once in the middle of a run: the queue stays where
// it is, and every event reaches the collector once, with one install id and
// no sequence number missing.
TEST_F(CollectorBinary, AThreeSecondOutsideLockLosesAndRepeatsNothing) {
    Collector collector(pki, "ok");
    const fs::path settings = WriteSettings("collector", &collector);
    const fs::path data = dir.Path() / "locked";
    ASSERT_EQ(Play(data, settings, {"--autoplay", "1"}), 0);
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open((data / "events.sqlite3").string().c_str(), &outside), SQLITE_OK);
    // Another program waits for the game's own short writes, as the sqlite3
    // shell does with a busy timeout, rather than give up at once.
    sqlite3_busy_timeout(outside, 10000);
    const auto holdFor3s = [&] {
        ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::this_thread::sleep_for(3s);
        sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start" : "mid-run");
        const std::size_t before = collector.Requests().size();
        if (atStart) {
            ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const pid_t game = Spawn(data, settings, {"--autoplay", "20"});
        if (atStart) {
            std::this_thread::sleep_for(3s);
            sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            ASSERT_TRUE(collector.WaitForRequests(before + 1, 20s));
            holdFor3s();
        }
        int status = 0;
        waitpid(game, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    sqlite3_close(outside);
    ASSERT_EQ(Play(data, settings, {"--frames", "5"}), 0);
    ExpectEachOnceAndNoGap(collector);
    std::set<std::string> installs;
    for (const Request& r : collector.Requests()) installs.insert(r.body["install_id"].get<std::string>());
    EXPECT_EQ(installs.size(), 1u);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

}  // namespace
