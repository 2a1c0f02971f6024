// The event pipeline without threads (as the web build runs it): every frame
// end stores the frame's events and delivers what is due to the JSON-lines
// file on the spot, so nothing here waits for a worker.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/analytics/pipeline/queued_clients.h"
#include "platform/sqlite/sqlite_event_queue.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> EventsIn(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line);
        out.push_back(j.contains("dropped") ? "dropped " + std::to_string(j["dropped"].get<int>()) : j.value("event", "?"));
    }
    return out;
}

std::vector<std::int64_t> SeqsIn(const fs::path& file) {
    std::vector<std::int64_t> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (const nlohmann::json j = nlohmann::json::parse(line); j.contains("seq")) out.push_back(j["seq"]);
    return out;
}

class StepClock final : public platform::EventClock {
public:
    std::int64_t MonotonicMs() const override { return ms; }
    std::int64_t WallMs() const override { return 1'800'000'000'000 + ms; }
    std::int64_t SteadyMs() const override { return ms; }
    std::int64_t ms = 1000;
};

TEST(EventPipelineOnTheFrame, WaitsForConsentAndKeepsWhatAFailedWriteCouldNotTake) {
    const testing_support::TempDir folder("glintora-pipeline");
    const fs::path& dir = folder.Path();
    const fs::path logs = dir / "logs";  // missing at first: writes fail
    testing_support::LogCapture log;
    {
        platform::JsonLinesBatchSink sink(logs / "analytics.jsonl");
        platform::EventPipelineConfig config;
        config.retryBaseMs = 1;
        config.retryMaxMs = 1;
        bool consent = false;
        platform::EventPipeline pipeline(
            config, [file = dir / "events.sqlite3"] { return std::make_unique<platform::SqliteEventQueue>(file, platform::QueueBound{}); },
            &sink, nullptr, [&consent] { return consent; });
        pipeline.SetThreaded(false);
        platform::QueuedAnalyticsClient client(pipeline);

        client.ReportEvent("a");
        pipeline.CommitFrame();
        EXPECT_FALSE(fs::exists(dir / "events.sqlite3"));
        consent = true;
        client.ReportEvent("b");
        pipeline.CommitFrame();
        EXPECT_TRUE(log.Contains("analytics events not delivered"));
        EXPECT_EQ(platform::SqliteEventQueue(dir / "events.sqlite3", {}).Oldest(platform::EventService::Analytics, 9).size(), 2u);

        fs::create_directories(logs);
        client.ReportEvent("c");
        // Until the failed write's retry time comes (a millisecond here, on
        // the real clock) a frame end delivers nothing; the first one after
        // it takes everything kept, in one batch.
        ASSERT_TRUE(testing_support::WaitUntil("the kept events to reach the file", [&] {
            pipeline.CommitFrame();
            return fs::exists(logs / "analytics.jsonl");
        }));
        EXPECT_EQ(EventsIn(logs / "analytics.jsonl"), (std::vector<std::string>{"a", "b", "c"}));
    }
    EXPECT_TRUE(platform::SqliteEventQueue(dir / "events.sqlite3", {}).Oldest(platform::EventService::Analytics, 9).empty());
}

// Another program holds the queue's write lock (the sqlite3 shell after
// BEGIN IMMEDIATE) when the game starts or in the middle of a run: the queue
// stays where it is with its install id and sequence, the events wait in
// memory (bounded as the queue is) and are said to wait once, and once the
// lock is gone every event is delivered exactly once.
TEST(EventPipelineOnTheFrame, AnOutsideLockKeepsTheQueueAndEveryEventGoesOutOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in a page no other program can lock the file";
#endif
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "locked at start" : "locked mid-run");
        const testing_support::TempDir folder("glintora-pipeline");
        const fs::path queueFile = folder.Path() / "events.sqlite3";
        const fs::path out = folder.Path() / "analytics.jsonl";
        std::string install;
        {
            platform::SqliteEventQueue earlier(queueFile, {});
            install = earlier.InstallId();
            ASSERT_TRUE(earlier.Append(std::vector<platform::NewEvent>{{platform::EventService::Analytics, "e0", 1, R"({"event":"earlier"})"}}, 1));
        }
        testing_support::LogCapture log;
        sqlite3* outside = nullptr;
        sqlite3_open(queueFile.string().c_str(), &outside);
        const auto lock = [&] { ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); };
        {
            platform::JsonLinesBatchSink sink(out);
            platform::EventPipelineConfig config;
            config.bound = {3, 0};
            StepClock clock;
            platform::EventPipeline pipeline(
                config, [&] { return std::make_unique<platform::SqliteEventQueue>(queueFile, config.bound); }, &sink,
                nullptr, [] { return true; }, &clock);
            pipeline.SetThreaded(false);
            platform::QueuedAnalyticsClient client(pipeline);
            if (atStart) lock();
            client.ReportEvent("a");
            pipeline.CommitFrame();
            if (!atStart) lock();
            for (const char* name : {"b", "c", "d", "e", "f"}) {
                client.ReportEvent(name);
                clock.ms += 16;
                pipeline.CommitFrame();
            }
            EXPECT_LE(pipeline.Pending(), 3u) << "bounded in memory as in the queue";
            EXPECT_GT(pipeline.Pending(), 0u);
            sqlite3_exec(outside, "ROLLBACK", nullptr, nullptr, nullptr);
            // The failed delivery's wait (the longest it can be) passes.
            clock.ms += config.retryMaxMs;
            for (int frame = 0; frame < 3; ++frame) {
                clock.ms += config.retryMaxMs;
                pipeline.CommitFrame();
            }
            EXPECT_EQ(pipeline.Pending(), 0u);
        }
        sqlite3_close(outside);
        int waits = 0;
        for (const std::string& line : log.lines) waits += line.find("wait in memory") != std::string::npos;
        EXPECT_EQ(waits, 1) << "said once";
        // Mid-run, "a" was stored before the lock; at start it waited too, and
        // the bound of three kept the newest.
        EXPECT_EQ(EventsIn(out), atStart ? (std::vector<std::string>{"earlier", "dropped 3", "d", "e", "f"})
                                         : (std::vector<std::string>{"earlier", "a", "dropped 2", "d", "e", "f"}));
        const std::vector<std::int64_t> seqs = SeqsIn(out);
        for (std::size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], static_cast<std::int64_t>(i + 1)) << "gapless";
        platform::SqliteEventQueue after(queueFile, {});
        EXPECT_EQ(after.InstallId(), install);
        EXPECT_TRUE(after.Oldest(platform::EventService::Analytics, 10).empty());
        for (const auto& e : fs::directory_iterator(folder.Path()))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
}

}  // namespace
