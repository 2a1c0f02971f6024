// The event pipeline with its delivery workers, against a queue in memory
// that can be made to hold a write or fail an acknowledgement on cue: the
// moments a real lock or a loaded machine only sometimes brings about.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/analytics/pipeline/event_pipeline.h"
#include "support/wait_until.h"

namespace {

using platform::EventService;

class ScriptedQueue final : public platform::EventQueue {
public:
    std::string InstallId() override { return "0123456789abcdef0123456789abcdef"; }
    bool Append(std::span<const platform::NewEvent> events, std::int64_t, std::span<const std::int64_t>) override {
        std::unique_lock lock(mutex_);
        if (busyAppends > 0) {
            --busyAppends;
            return false;
        }
        if (holdNextAppend) {
            holdNextAppend = false;
            appendHeld = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !appendHeld; });
        }
        for (const platform::NewEvent& e : events) stored[static_cast<int>(e.service)][next_++] = e.body;
        return true;
    }
    std::vector<platform::QueuedEvent> Oldest(EventService service, std::size_t max) override {
        std::lock_guard lock(mutex_);
        ++looks;
        std::vector<platform::QueuedEvent> out;
        for (const auto& [seq, body] : stored[static_cast<int>(service)])
            if (out.size() < max) out.push_back({seq, "id" + std::to_string(seq), 0, body});
        return out;
    }
    std::int64_t Dropped(EventService) override { return 0; }
    void Acknowledge(EventService service, std::span<const std::int64_t> seqs, std::int64_t) override {
        std::lock_guard lock(mutex_);
        if (failedAcks > 0) {
            --failedAcks;
            throw std::runtime_error("locked by another program");
        }
        for (const std::int64_t seq : seqs) stored[static_cast<int>(service)].erase(seq);
    }
    void Discard(EventService service, std::span<const std::int64_t> seqs) override { Acknowledge(service, seqs, 0); }
    void DropExpired(std::int64_t) override {}

    void WaitUntilAppendHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return appendHeld; });
    }
    void ReleaseAppend() {
        std::lock_guard lock(mutex_);
        appendHeld = false;
        changed_.notify_all();
    }
    std::size_t Left(EventService service) {
        std::lock_guard lock(mutex_);
        return stored[static_cast<int>(service)].size();
    }

    // Set before the pipeline opens the queue.
    int busyAppends = 0;        // answered "a delivery is writing"
    bool holdNextAppend = false;  // the next that stores waits for ReleaseAppend
    int failedAcks = 0;         // acknowledgements that throw, as under a lock
    int looks = 0;              // batches asked for (read on the frame's thread only)

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool appendHeld = false;
    std::int64_t next_ = 1;
    std::map<std::int64_t, std::string> stored[2];
};

// What the pipeline owns: the scripted queue outlives it, so a test can look
// at what closing left in it.
class QueueHandle final : public platform::EventQueue {
public:
    explicit QueueHandle(ScriptedQueue& q) : q_(q) {}
    std::string InstallId() override { return q_.InstallId(); }
    bool Append(std::span<const platform::NewEvent> events, std::int64_t now, std::span<const std::int64_t> dropped) override {
        return q_.Append(events, now, dropped);
    }
    std::vector<platform::QueuedEvent> Oldest(EventService s, std::size_t max) override { return q_.Oldest(s, max); }
    std::int64_t Dropped(EventService s) override { return q_.Dropped(s); }
    void Acknowledge(EventService s, std::span<const std::int64_t> seqs, std::int64_t dropped) override {
        q_.Acknowledge(s, seqs, dropped);
    }
    void Discard(EventService s, std::span<const std::int64_t> seqs) override { q_.Discard(s, seqs); }
    void DropExpired(std::int64_t now) override { q_.DropExpired(now); }

private:
    ScriptedQueue& q_;
};

class CountingSink final : public platform::BatchSink {
public:
    platform::DeliveryOutcome Deliver(const platform::DeliveryBatch& batch, std::string_view) override {
        std::lock_guard lock(mutex_);
        for (const platform::QueuedEvent& e : batch.events) ++sent_[e.seq];
        return {platform::DeliveryVerdict::Delivered, ""};
    }
    std::map<std::int64_t, int> Sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    std::mutex mutex_;
    std::map<std::int64_t, int> sent_;
};

struct Rig {
    explicit Rig(int retryBaseMs = 1, int closeStoreWaitMs = 5000) {
        platform::EventPipelineConfig config;
        config.retryBaseMs = retryBaseMs;
        config.retryMaxMs = retryBaseMs;
        config.closeStoreWaitMs = closeStoreWaitMs;
        pipeline = std::make_unique<platform::EventPipeline>(
            config, [this] { return std::make_unique<QueueHandle>(queue); }, &sink, nullptr, [] { return true; });
    }
    ScriptedQueue queue;
    CountingSink sink;
    std::unique_ptr<platform::EventPipeline> pipeline;  // first to go
};

// On the frame (a page has no workers) a queue that had nothing for a
// service is not asked again until something is recorded, as a worker
// sleeps until woken; what comes then still goes out at the next frame end.
TEST(EventPipelineOnTheFrame, AQueueWithNothingNewIsLeftAloneUntilAnEventComes) {
    Rig rig;
    rig.pipeline->SetThreaded(false);
    rig.pipeline->CommitFrame();
    const int looks = rig.queue.looks;
    EXPECT_GT(looks, 0);
    for (int frame = 0; frame < 5; ++frame) rig.pipeline->CommitFrame();
    EXPECT_EQ(rig.queue.looks, looks);
    rig.pipeline->Record(EventService::Analytics, R"({"event":"late"})");
    rig.pipeline->CommitFrame();
    EXPECT_EQ(rig.sink.Sent().size(), 1u);
    EXPECT_EQ(rig.queue.Left(EventService::Analytics), 0u);
}

// The frame ends while a worker is storing events an earlier frame could not:
// no later frame comes, yet the newer events go out too, after the older.
TEST(EventPipelineWorkers, AFrameEndingWhileAWorkerStoresOlderEventsNeedsNoLaterFrame) {
    Rig rig;
    rig.queue.busyAppends = 1;
    rig.queue.holdNextAppend = true;
    rig.pipeline->Record(EventService::Analytics, R"({"event":"older"})");
    rig.pipeline->CommitFrame();  // busy: left for a worker, which is held storing it
    rig.queue.WaitUntilAppendHeld();
    rig.pipeline->Record(EventService::Analytics, R"({"event":"newer"})");
    rig.pipeline->CommitFrame();
    rig.queue.ReleaseAppend();
    ASSERT_TRUE(testing_support::WaitUntil("both events delivered", [&] { return rig.sink.Sent().size() == 2; }));
    EXPECT_EQ(rig.pipeline->Pending(), 0u);
    EXPECT_EQ(rig.sink.Sent(), (std::map<std::int64_t, int>{{1, 1}, {2, 1}})) << "older first, each once";
}

// A batch the collector took but the queue could not let go of (another
// program's lock) as the game closes: closing keeps at it while it may, so
// the next run does not send it again; only a lock longer than that leaves
// it queued. Either way this run sends it once.
TEST(EventPipelineWorkers, ClosingTakesADeliveredBatchOffALockedQueueBeforeItEnds) {
    struct Case {
        int failedAcks;  // the one after the delivery, then closing's
        int closeStoreWaitMs;
        std::size_t left;
    };
    for (const Case c : {Case{2, 60'000, 0}, Case{1'000'000, 0, 1}}) {
        SCOPED_TRACE(c.left);
        // The retry after the failed removal would come long after the test.
        Rig rig(60'000, c.closeStoreWaitMs);
        rig.queue.failedAcks = c.failedAcks;
        rig.pipeline->Record(EventService::Analytics, R"({"event":"last"})");
        rig.pipeline->CommitFrame();
        ASSERT_TRUE(testing_support::WaitUntil("the batch sent", [&] { return !rig.sink.Sent().empty(); }));
        rig.pipeline.reset();
        EXPECT_EQ(rig.queue.Left(EventService::Analytics), c.left);
        EXPECT_EQ(rig.sink.Sent(), (std::map<std::int64_t, int>{{1, 1}})) << "never sent again while it waited";
    }
}

}  // namespace
