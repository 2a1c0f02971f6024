// Analytics delivery against a real HTTPS collector on loopback: the queue in
// SQLite, the pipeline's worker and libcurl, with only the envelope's clocks
// replaced. Restarts of the game are a pipeline destroyed and made again on
// the same data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <set>

#include "collector_rig.h"
#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/analytics/pipeline/queued_clients.h"
#include "platform/http/https_batch_sink.h"
#include "platform/sqlite/sqlite_event_queue.h"
#include "support/threaded_log_capture.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace collectortest;
using nlohmann::json;
using platform::EventService;

class SetClock final : public platform::EventClock {
public:
    std::int64_t MonotonicMs() const override { return mono; }
    std::int64_t WallMs() const override { return wall; }
    // The waits between deliveries: real unless a test steps them.
    std::int64_t SteadyMs() const override { return steady < 0 ? EventClock::SteadyMs() : steady.load(); }
    std::atomic<std::int64_t> mono{5000};
    std::atomic<std::int64_t> wall{1'800'000'000'000};
    std::atomic<std::int64_t> steady{-1};
};

class Delivery : public ::testing::Test {
protected:
    // One game run: sinks to the collector, the pipeline and both clients.
    struct Run {
        std::unique_ptr<platform::HttpsBatchSink> analyticsSink, attributionSink;
        std::unique_ptr<platform::EventPipeline> pipeline;
        std::unique_ptr<platform::QueuedAnalyticsClient> analytics;
        std::unique_ptr<platform::QueuedAttributionClient> attribution;
        // The clients refer to the pipeline and the pipeline holds plain pointers to the sinks, so
        // they go in this order; the sinks follow as ordinary members after this body.
        ~Run() {
            analytics.reset();
            attribution.reset();
            pipeline.reset();
        }
    };

    // answeredAs: a collector mode for every request of this run (see
    // collector_test_server.py), whenever it arrives; empty: the collector's own.
    // attributionAnsweredAs: the same for the attribution service alone.
    std::unique_ptr<Run> Start(int port, std::function<bool()> consent = [] { return true; },
                               platform::QueueBound bound = {}, int transferTimeoutSeconds = 1,
                               const std::string& answeredAs = "", const std::string& attributionAnsweredAs = "") {
        auto run = std::make_unique<Run>();
        const auto sink = [&](const char* service) {
            const std::string& as = std::string(service) == "attribution" ? attributionAnsweredAs : answeredAs;
            platform::CollectorAddress a;
            a.url = "https://127.0.0.1:" + std::to_string(port) + "/" + (as.empty() ? "" : as + "/") + service;
            a.caFile = pki.ca.string();
            a.connectTimeoutSeconds = 2;
            a.transferTimeoutSeconds = transferTimeoutSeconds;
            return std::make_unique<platform::HttpsBatchSink>(a);
        };
        run->analyticsSink = sink("analytics");
        run->attributionSink = sink("attribution");
        platform::EventPipelineConfig config;
        config.bound = bound;
        config.retryBaseMs = 40;
        config.retryMaxMs = retryMaxMs;
        config.version = "9.8.7";
        config.platformName = "testbed";
        run->pipeline = std::make_unique<platform::EventPipeline>(
            config, [file = QueueFile(), bound] { return std::make_unique<platform::SqliteEventQueue>(file, bound); },
            run->analyticsSink.get(), run->attributionSink.get(), std::move(consent), &clock);
        run->analytics = std::make_unique<platform::QueuedAnalyticsClient>(*run->pipeline);
        run->attribution = std::make_unique<platform::QueuedAttributionClient>(*run->pipeline, false);
        return run;
    }

    fs::path QueueFile() const { return dir.Path() / "events.sqlite3"; }
    // Opens the queue file a second time, so the tests call it after the run that used the file
    // has been destroyed.
    std::vector<platform::QueuedEvent> Left(EventService s) {
        return platform::SqliteEventQueue(QueueFile(), {}).Oldest(s, 1000);
    }

    // Until the acknowledged events of a service number `count` (generous:
    // a loaded machine is slow at TLS and at python).
    static testing::AssertionResult WaitForAcknowledged(const Collector& c, const char* service, std::size_t count) {
        return testing_support::WaitUntil(std::to_string(count) + " acknowledged " + service + " events", [&] {
            return AcknowledgedEvents(OfService(c.Requests(), service)).size() >= count;
        });
    }

    testing_support::TempDir dir{"glintora-delivery"};
    testing_support::TestPki pki = testing_support::TestPki::Make(dir.Path());
    SetClock clock;
    int retryMaxMs = 160;
};

// An entry is named by its "event" field if it has one, otherwise by its "call". That is how
// setDevKey and launch can stand in one list with the in-app event fs_level.
std::vector<std::string> Names(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : events) out.push_back(e.value("event", e.value("call", std::string("?"))));
    return out;
}

std::int64_t DroppedReported(const std::vector<Request>& requests) {
    std::int64_t n = 0;
    for (const Request& r : requests)
        if (r.Acknowledged()) n += r.body["dropped"].get<std::int64_t>();
    return n;
}

TEST_F(Delivery, EventsArriveInOrderWithTheirEnvelopeAndSeqGrowsAcrossRuns) {
    testing_support::ThreadedLogCapture log;
    Collector collector(pki, "ok");
    std::string firstSession, installId;
    std::int64_t lastSeq = 0;
    {
        auto run = Start(collector.Port());
        run->attribution->SetDevKey("sekret-dev-key");
        run->attribution->SetDebug(true);  // not allowed by this build's settings: ignored
        run->attribution->Launch("sekret-dev-key", "Receiver");
        run->analytics->ReportEvent("first");
        clock.mono = 5250;
        run->analytics->ReportEvent("second", {{"level", 3}});
        run->pipeline->CommitFrame();
        clock.wall = 1'800'000'000'777;
        run->analytics->ReportEvent("third");
        run->attribution->ReportInAppEvent("fs_level", {{"fs_level", "3"}});
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", 3));
        // The three are setDevKey, launch and fs_level. The ignored SetDebug must not add a
        // fourth, which the comparison of names below would show.
        ASSERT_TRUE(WaitForAcknowledged(collector, "attribution", 3));
        firstSession = run->pipeline->SessionId();
        EXPECT_FALSE(run->attribution->DebugOn());
        // Where the settings allow it, debug mode is applied and recorded.
        platform::QueuedAttributionClient allowed(*run->pipeline, true);
        allowed.SetDebug(true);
        EXPECT_TRUE(allowed.DebugOn());
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "attribution", 4));
    }
    const std::vector<Request> all = collector.Requests();
    const std::vector<json> analytics = AcknowledgedEvents(OfService(all, "analytics"));
    const std::vector<json> attribution = AcknowledgedEvents(OfService(all, "attribution"));
    EXPECT_EQ(Names(analytics), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Names(attribution), (std::vector<std::string>{"setDevKey", "launch", "fs_level", "setDebug"}));

    installId = all.front().body["install_id"];
    EXPECT_EQ(installId.size(), 32u);
    std::set<std::string> ids;
    std::int64_t previous = 0;
    for (const json& e : analytics) {
        // The numbers only have to grow, not to be consecutive, because attribution events take
        // numbers from the same sequence.
        EXPECT_GT(e["seq"].get<std::int64_t>(), previous);
        previous = e["seq"];
        EXPECT_TRUE(ids.insert(e["id"].get<std::string>()).second);
        EXPECT_EQ(e["session_id"], firstSession);
        EXPECT_EQ(e["version"], "9.8.7");
        EXPECT_EQ(e["platform"], "testbed");
    }
    EXPECT_EQ(analytics[0]["session_ms"], 0);
    // The monotonic clock went from 5000 to 5250 between the first and the second report.
    EXPECT_EQ(analytics[1]["session_ms"], 250);
    EXPECT_EQ(analytics[1]["params"], (json{{"level", 3}}));
    // The wall clock moved by 777 ms after the second event was committed and before the third was
    // reported. The stamps must show that difference however late the worker sent either one.
    EXPECT_EQ(analytics[1]["time_ms"], 1'800'000'000'000);
    EXPECT_EQ(analytics[2]["time_ms"], 1'800'000'000'777);
    EXPECT_EQ(attribution[2]["params"], (json{{"fs_level", "3"}}));
    // The event records how long the key is, 14 characters, and not the key. The key itself
    // travels in the authorization header of attribution requests, and analytics requests carry
    // none.
    EXPECT_EQ(attribution[0]["key_length"], 14);
    for (const Request& r : all) {
        EXPECT_EQ(r.body["dropped"], 0);
        const bool isAttribution = r.body["_path"] == "/attribution";
        EXPECT_EQ(r.authorization, isAttribution ? "Bearer sekret-dev-key" : "");
    }
    // The highest number of either service counts, since the next run has to continue the shared
    // sequence above both.
    for (const json& e : analytics) lastSeq = std::max(lastSeq, e["seq"].get<std::int64_t>());
    for (const json& e : attribution) lastSeq = std::max(lastSeq, e["seq"].get<std::int64_t>());

    // The next run of the same install: same install id, a new session, and
    // sequence numbers that go on from where the last run stopped.
    {
        auto run = Start(collector.Port());
        run->analytics->ReportEvent("next run");
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", 4));
    }
    const std::vector<Request> later = OfService(collector.Requests(), "analytics");
    const json next = AcknowledgedEvents(later).back();
    EXPECT_EQ(later.back().body["install_id"], installId);
    EXPECT_NE(next["session_id"], firstSession);
    EXPECT_GT(next["seq"].get<std::int64_t>(), lastSeq);
    // Looks for the first part of the key only, so a shortened key in a log line would be found
    // too.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("sekret"), std::string::npos) << line;
}

// Whatever goes wrong with a delivery, the events stay queued with their ids
// and sequence numbers until a delivery is acknowledged, and none is sent
// again after that, across a restart of the game.
TEST_F(Delivery, NothingIsLostOrCountedTwiceWhateverTheCollectorDoes) {
    for (const std::string mode : {"down", "500", "timeout", "close", "partial", "twice"}) {
        SCOPED_TRACE(mode);
        // SQLite can keep -wal and -shm files beside the database. All three go, so that each mode
        // starts with an empty queue and nothing left over from the mode before.
        std::filesystem::remove_all(QueueFile().parent_path() / "events.sqlite3");
        for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(QueueFile().string() + side);
        testing_support::ThreadedLogCapture log;
        auto collector = std::make_unique<Collector>(pki, "ok");
        const int port = collector->Port();
        // Started first and then stopped, which yields a port that nothing answers on and that the
        // later collector can take over.
        if (mode == "down") collector->Stop();
        {
            // Every request of this run meets the trouble, even one the
            // collector reads after the run gave up on it and the next began.
            auto run = Start(port, [] { return true; }, {}, 1, mode == "down" ? "" : mode);
            // Three events in one frame and one in the next, so the trouble meets events from more
            // than one commit.
            for (const char* name : {"e1", "e2", "e3"}) run->analytics->ReportEvent(name);
            run->pipeline->CommitFrame();
            run->analytics->ReportEvent("e4");
            run->pipeline->CommitFrame();
            if (mode == "down") {
                // Nothing reaches a stopped collector, so the warning is the only sign that a
                // delivery was tried. In the other modes a received request is that sign.
                ASSERT_TRUE(log.WaitFor("Warning: analytics events not delivered", 1, 60s));
            } else {
                ASSERT_TRUE(collector->WaitForRequests(1, 60s));
            }
        }
        if (mode == "down") collector = std::make_unique<Collector>(pki, "ok", port);
        {
            auto run = Start(port);
            run->analytics->ReportEvent("e5");
            run->pipeline->CommitFrame();
            // Except after "twice", five means that e1 to e4 of the first run have arrived along
            // with e5, so e6 is reported only when the backlog is gone.
            ASSERT_TRUE(WaitForAcknowledged(*collector, "analytics", mode == "twice" ? 1 : 5));
            run->analytics->ReportEvent("e6");
            run->pipeline->CommitFrame();
            ASSERT_TRUE(WaitForAcknowledged(*collector, "analytics", 6));
            // The collector may have stored its answer before the game has read it. Ending the run
            // at that moment could leave e6 in the queue and fail the check that it is empty.
            EXPECT_TRUE(run->pipeline->WaitUntilSettled(5000));
        }
        const std::vector<Request> all = collector->Requests();
        const std::vector<json> acknowledged = AcknowledgedEvents(all);
        EXPECT_EQ(Names(acknowledged), (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5", "e6"}));
        std::map<std::string, json> firstSeen;
        for (const Request& r : all)
            for (const json& e : r.body["events"]) {
                // The first copy of an event stays in the map and later copies are compared with
                // it in full, so a repeat with a new time or sequence number fails.
                const auto [it, fresh] = firstSeen.emplace(e["id"], e);
                if (!fresh) {
                    EXPECT_EQ(it->second, e) << "an event sent again must be the same event";
                }
            }
        EXPECT_EQ(firstSeen.size(), 6u);
        if (mode != "twice") {
            // The first four went out again after the failed delivery, as they were.
            const std::string e1 = acknowledged.front()["id"];
            std::size_t sent = 0;
            for (const Request& r : all)
                for (const json& e : r.body["events"]) sent += e["id"] == e1;
            // Failed tries never reached the stopped collector, so one sighting of e1 is enough
            // there. Otherwise the failed request and the acknowledged one make at least two.
            EXPECT_GE(sent, mode == "down" ? 1u : 2u);
        }
        EXPECT_TRUE(Left(EventService::Analytics).empty());
    }
}

TEST_F(Delivery, ClosingWhileABatchIsInFlightIsPromptAndKeepsTheBatch) {
    Collector collector(pki, "stall");
    // A transfer timeout of 30 seconds, so that a quick close cannot be explained by the request
    // timing out by itself.
    auto run = Start(collector.Port(), [] { return true; }, {}, 30);
    run->analytics->ReportEvent("held");
    run->pipeline->CommitFrame();
    ASSERT_TRUE(collector.WaitForRequests(1, 60s));
    // Closing runs on another thread so that its duration can be limited. The future of std::async
    // waits for its task when destroyed, and it is destroyed before run, so the reference stays
    // valid even if the assertion below leaves the test.
    auto closing = std::async(std::launch::async, [&run] { run.reset(); });
    // The grace for a delivery under way is one second; the stalled POST is
    // then cut off, long before its 30-second transfer timeout.
    ASSERT_EQ(closing.wait_for(3s), std::future_status::ready);
    const auto left = Left(EventService::Analytics);
    ASSERT_EQ(left.size(), 1u);
    // The queue keeps the event as JSON text, so the name is searched for with its quotes.
    EXPECT_NE(left[0].body.find("\"held\""), std::string::npos);
}

TEST_F(Delivery, WithoutConsentNothingIsSentOrWrittenAndEarlierEventsGoOutAfterIt) {
    Collector collector(pki, "ok");
    {
        auto run = Start(collector.Port(), [] { return false; });
        run->attribution->Launch("key", "Receiver");
        run->analytics->ReportEvent("before consent, never accepted");
        for (int frame = 0; frame < 3; ++frame) run->pipeline->CommitFrame();
    }
    EXPECT_TRUE(collector.Requests().empty());
    EXPECT_FALSE(fs::exists(QueueFile()));

    bool accepted = false;
    auto run = Start(collector.Port(), [&accepted] { return accepted; });
    run->attribution->Launch("key", "Receiver");
    run->analytics->ReportEvent("waiting");
    run->pipeline->CommitFrame();
    EXPECT_FALSE(run->pipeline->ConsentSeen());
    EXPECT_TRUE(collector.Requests().empty());
    EXPECT_FALSE(fs::exists(QueueFile()));
    accepted = true;
    run->analytics->ReportEvent("after");
    run->attribution->ReportInAppEvent("fs_after", {});
    run->pipeline->CommitFrame();
    ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", 2));
    ASSERT_TRUE(WaitForAcknowledged(collector, "attribution", 2));
    // Nothing went out while consent was missing, whatever the timing: the
    // first request of each service (answered or not) already carries what
    // was reported after consent, beside what waited for it.
    const std::vector<Request> all = collector.Requests();
    EXPECT_EQ(Names(OfService(all, "analytics").front().body["events"]), (std::vector<std::string>{"waiting", "after"}));
    EXPECT_EQ(Names(OfService(all, "attribution").front().body["events"]),
              (std::vector<std::string>{"launch", "fs_after"}));
    EXPECT_EQ(Names(AcknowledgedEvents(OfService(all, "analytics"))), (std::vector<std::string>{"waiting", "after"}));
}

TEST_F(Delivery, TheBoundDropsTheOldestAndTheNextBatchSaysHowMany) {
    Collector collector(pki, "500");
    {
        // At most three events are kept, for at most thirty days.
        auto run = Start(collector.Port(), [] { return true; }, {3, 30});
        for (const char* name : {"old1", "old2", "kept1", "kept2"}) {
            run->analytics->ReportEvent(name);
            run->pipeline->CommitFrame();
        }
        // Thirty-one days later an event older than the age bound is dropped too.
        clock.wall += 31LL * 24 * 3600 * 1000;
        run->analytics->ReportEvent("new");
        run->pipeline->CommitFrame();
        ASSERT_TRUE(collector.WaitForRequests(1, 60s));
    }
    collector.SetMode("ok");
    {
        auto run = Start(collector.Port(), [] { return true; }, {3, 30});
        // A frame without new events is enough to get the leftovers of the earlier run delivered.
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", 1));
        run->analytics->ReportEvent("later");
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", 2));
    }
    // The refused requests carry counts of their own, so only acknowledged ones are compared.
    std::vector<Request> delivered;
    for (const Request& r : collector.Requests())
        if (r.Acknowledged()) delivered.push_back(r);
    ASSERT_EQ(delivered.size(), 2u);
    // "old1" goes when a fourth event exceeds the bound of three. By the time "new" arrives the
    // remaining three are 31 days old and go as well, including the two called kept: 1 + 3 = 4.
    EXPECT_EQ(delivered[0].body["dropped"], 4);
    EXPECT_EQ(Names(delivered[0].body["events"]), (std::vector<std::string>{"new"}));
    // Once a batch with the count has been acknowledged, counting starts again from zero, so the
    // same loss is not reported twice.
    EXPECT_EQ(delivered[1].body["dropped"], 0);
}

TEST_F(Delivery, AnUntrustedCertificateDeliversNothing) {
    testing_support::ThreadedLogCapture log;
    // The run accepts certificates of pki.ca only and this collector shows the other one, so the
    // connection fails before a request is sent.
    Collector collector(pki.otherCert, pki.otherKey, "ok");
    auto run = Start(collector.Port());
    run->analytics->ReportEvent("kept");
    run->pipeline->CommitFrame();
    ASSERT_TRUE(log.WaitFor("Warning: analytics events not delivered", 1, 60s));
    // Ends the run before the queue file is opened again for counting.
    run.reset();
    EXPECT_TRUE(collector.Requests().empty());
    EXPECT_EQ(Left(EventService::Analytics).size(), 1u);
}

// Behind a proxy whose body limit is 8 kB: batches are halved until they
// pass, every event arrives exactly once and in order, and the one event too
// large on its own is dropped and counted, not retried for ever.
TEST_F(Delivery, BatchesTooLargeAreHalvedAndASingleEventTooLargeIsDroppedAndCounted) {
    testing_support::ThreadedLogCapture log;
    Collector collector(pki, "ok", 0, {"--max-body", "8192"});
    auto run = Start(collector.Port());
    std::vector<std::string> expected;
    for (int i = 0; i < 150; ++i) {
        if (i == 90) run->analytics->ReportEvent(std::string(9000, 'h'));
        expected.push_back("e" + std::to_string(i));
        run->analytics->ReportEvent(expected.back(), {{"level", i}});
    }
    run->pipeline->CommitFrame();
    ASSERT_TRUE(WaitForAcknowledged(collector, "analytics", expected.size()));
    ASSERT_TRUE(testing_support::WaitUntil("the drop to be reported",
                                           [&] { return DroppedReported(collector.Requests()) >= 1; }));
    EXPECT_TRUE(run->pipeline->WaitUntilSettled(5000));
    const std::vector<Request> all = collector.Requests();
    EXPECT_EQ(Names(AcknowledgedEvents(all)), expected);
    EXPECT_EQ(DroppedReported(all), 1);
    std::size_t refused = 0;
    for (const Request& r : all) {
        if (r.mode == "413") ++refused;
        if (r.Acknowledged()) {
            EXPECT_LE(r.length, 8192u);
        }
    }
    EXPECT_GE(refused, 2u);  // the first batch of 100, and the big event alone
    EXPECT_LT(run->pipeline->BatchLimit(EventService::Analytics), 100u);
    EXPECT_TRUE(log.WaitFor("Warning: an event of ", 1, 1s));
    run.reset();
    EXPECT_TRUE(Left(EventService::Analytics).empty());
}

// 429 and 503 wait as long as the collector asks, at most the longest
// backoff; the waits follow a stepped clock, frame by frame.
TEST_F(Delivery, RetryAfterIsHonouredUpToTheLongestBackoff) {
    const struct {
        const char* mode;
        const char* retryAfter;
        std::int64_t waitMs;
    } cases[] = {{"429", "30", 30'000}, {"503", "100000", 60'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::filesystem::remove(QueueFile());
        for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(QueueFile().string() + side);
        Collector collector(pki, c.mode, 0, {"--retry-after", c.retryAfter});
        retryMaxMs = 60'000;
        clock.steady = 1'000'000;
        auto run = Start(collector.Port());
        run->pipeline->SetThreaded(false);
        run->analytics->ReportEvent("waits");
        run->pipeline->CommitFrame();
        ASSERT_EQ(collector.Requests().size(), 1u);
        collector.SetMode("ok");
        clock.steady += c.waitMs - 1;
        run->pipeline->CommitFrame();
        EXPECT_EQ(collector.Requests().size(), 1u) << "sent again before the wait was over";
        clock.steady += 1;
        run->pipeline->CommitFrame();
        EXPECT_EQ(Names(AcknowledgedEvents(collector.Requests())), (std::vector<std::string>{"waits"}));
    }
}

// Another 4xx: the collector will never take that batch. It is dropped,
// counted in the next batch that goes through, and said once.
TEST_F(Delivery, ABatchRefusedForGoodIsDroppedCountedAndLoggedOnce) {
    testing_support::ThreadedLogCapture log;
    Collector collector(pki, "400");
    auto run = Start(collector.Port());
    run->pipeline->SetThreaded(false);
    for (const char* name : {"r1", "r2"}) run->analytics->ReportEvent(name);
    run->pipeline->CommitFrame();
    run->analytics->ReportEvent("r3");
    run->pipeline->CommitFrame();
    EXPECT_EQ(collector.Requests().size(), 2u) << "each refused batch was sent once";
    collector.SetMode("ok");
    run->analytics->ReportEvent("taken");
    run->pipeline->CommitFrame();
    const std::vector<Request> all = collector.Requests();
    EXPECT_EQ(Names(AcknowledgedEvents(all)), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(DroppedReported(all), 3);
    std::size_t said = 0;
    for (const std::string& line : log.Lines()) said += line.find("collector refused a batch") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// Each service has its own worker: a collector that never answers holds
// back only its own service. And one connection carries batch after batch.
TEST_F(Delivery, AStalledCollectorHoldsBackOnlyItsServiceAndConnectionsAreReused) {
    Collector collector(pki, "ok");
    auto run = Start(collector.Port(), [] { return true; }, {}, 30, "stall", "");
    run->attribution->Launch("key", "Receiver");
    run->analytics->ReportEvent("held");
    run->pipeline->CommitFrame();
    for (int i = 0; i < 4; ++i) {
        run->attribution->ReportInAppEvent("fs_" + std::to_string(i), {});
        run->pipeline->CommitFrame();
        ASSERT_TRUE(WaitForAcknowledged(collector, "attribution", 2 + static_cast<std::size_t>(i)));
    }
    const std::vector<Request> attribution = OfService(collector.Requests(), "attribution");
    ASSERT_GE(attribution.size(), 2u);
    for (const Request& r : attribution) EXPECT_EQ(r.connection, attribution.front().connection) << "a new connection";
    EXPECT_TRUE(AcknowledgedEvents(OfService(collector.Requests(), "analytics")).empty());
}

TEST(CollectorAddress, OnlyPlainHttpsAddressesAreTaken) {
    for (const char* good : {"https://collector.example.test/v1/events", "https://127.0.0.1:8443/a"})
        EXPECT_TRUE(platform::IsCollectorUrl(good)) << good;
    for (const char* bad : {"", "http://collector.example.test/", "https://", "https:///path", "ftp://x/",
                            "https://user:secret@collector.example.test/v1",
                            "https://host/a b", "https://host/\r\nX-Injected: 1", "file:///etc/passwd"})
        EXPECT_FALSE(platform::IsCollectorUrl(bad)) << bad;
}

}  // namespace
