// The event pipeline without threads (as the web build runs it): every frame
// end stores the frame's events and delivers what is due to the JSON-lines
// file on the spot, so nothing here waits for a worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics/analytics_clients.h"
#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/sqlite/sqlite_event_queue.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> EventsIn(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line).value("event", "?"));
    return out;
}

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

}  // namespace
