// The path of every analytics event from the frame that reports it to a
// sink: the frame only adds the event to a list in memory; at the end of
// the frame the list goes into the durable queue in one transaction that
// never waits for a lock; a worker thread for each service takes batches
// from the queue to that service's sink, so a slow collector holds back
// only its own service, and a batch leaves the queue only once the sink has
// it (or refused it for good).
//
// Consent first: until `consent()` answers true nothing reaches the disk or
// a sink; events wait in memory and go out after it. A run that ends
// without consent leaves nothing behind. The attribution service's batches
// go out only once it has been launched in this run (it brings the key).
//
// Failures never reach the game. A queue that cannot be opened or written
// now (another program's lock, a full disk) keeps the events in memory,
// bounded as the queue is, says so once and is tried again. A sink's answer
// decides the rest: a retry waits with exponential backoff and jitter (from
// a random stream of its own) or as long as the collector asked, capped at
// the longest backoff; a batch too large is halved, down to one event, and
// a single event too large is dropped and counted; a batch refused for good
// is dropped and counted. The queue's bound drops the oldest events when it
// has to, counting them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics/pipeline/event_delivery.h"
#include "platform/analytics/pipeline/event_queue.h"

namespace platform {

// The clocks the envelope reads; tests pass their own.
class EventClock {
public:
    virtual ~EventClock() = default;
    virtual std::int64_t MonotonicMs() const;  // only ever moves forward
    virtual std::int64_t WallMs() const;       // milliseconds since 1970 UTC
    // What the waits between deliveries follow: the real steady clock unless
    // a test steps them.
    virtual std::int64_t SteadyMs() const;
};

struct EventPipelineConfig {
    QueueBound bound;
    std::size_t maxBatchEvents = 100;
    int retryBaseMs = 2000;      // first wait after a failure
    int retryMaxMs = 5 * 60 * 1000;
    int shutdownGraceMs = 1000;  // how long closing waits for a delivery under way
    int reopenWaitMs = 1000;     // between tries at a queue that could not be opened
    int storeRetryMs = 10;       // between a worker's tries at events the frame could not store
    // How long closing (no frame) keeps trying to store the last events in
    // a queue another program has locked, and to take a batch the collector
    // took off it.
    int closeStoreWaitMs = 5000;
    std::string version;         // of the game
    std::string platformName;    // "linux", "web", ...
};

class EventPipeline {
public:
    using QueueOpener = std::function<std::unique_ptr<EventQueue>()>;

    // The sinks are not owned and must outlive the pipeline; a null sink
    // keeps that service's events queued. `openQueue` runs on the first
    // frame end with consent.
    EventPipeline(EventPipelineConfig config, QueueOpener openQueue, BatchSink* analyticsSink,
                  BatchSink* attributionSink, std::function<bool()> consent, const EventClock* clock = nullptr);
    // Commits the last frame's events (waiting up to closeStoreWaitMs for a
    // queue that is locked), gives a delivery under way up to
    // shutdownGraceMs, then aborts it; what was not acknowledged stays queued.
    // A batch acknowledged whose removal failed is taken off within
    // closeStoreWaitMs too, so that no run sends it again.
    //
    // Exactly once holds while the process lives: an acknowledged batch is
    // never sent again, and nothing else is sent until it is off the queue.
    // A process killed (or a delivery aborted) between the collector's answer
    // and the removal sends that batch again next run; each event's stable
    // "id" is there for the collector to drop such repeats.
    ~EventPipeline();
    EventPipeline(const EventPipeline&) = delete;
    EventPipeline& operator=(const EventPipeline&) = delete;

    // Main thread. `fields` is a JSON object's text; the envelope is added.
    void Record(EventService service, std::string_view fieldsJson);
    // Main thread, at the end of every frame.
    void CommitFrame();
    // The attribution service was launched with this key (never logged).
    void StartAttribution(std::string bearerKey);

    // Deliveries run on a worker thread from the first consented commit,
    // unless this is switched off before it (the default in a build without
    // threads); then each CommitFrame ends with a DeliverDue() round on the
    // frame, so give such a build sinks that do not block.
    void SetThreaded(bool on) { threaded_ = on; }
    // One round: at most one batch per service whose retry time has come.
    // Returns whether any service got on (delivered, or dropped what its
    // collector refused).
    bool DeliverDue();

    const std::string& SessionId() const { return sessionId_; }
    bool ConsentSeen() const { return consentSeen_; }
    // Events kept in memory, not yet in the queue.
    std::size_t Pending();
    // The batch size a service is at now (smaller after a 413).
    std::size_t BatchLimit(EventService service);
    // Tests: waits until no service has anything left to deliver right now
    // (queue empty or waiting to retry), at most `timeoutMs`.
    bool WaitUntilSettled(int timeoutMs);

private:
    struct ServiceState {
        BatchSink* sink = nullptr;
        int failures = 0;
        bool waiting = false;        // until retryAtMs
        std::int64_t retryAtMs = 0;  // on clock_->SteadyMs()
        bool idle = false;           // nothing to send the last time it looked
        bool delivering = false;
        std::size_t batchLimit = 0;
        // A batch the sink took whose removal from the queue failed: taken
        // off before anything else is sent, so it never goes out again.
        std::vector<std::int64_t> unacked;
        std::int64_t unackedDropped = 0;
        bool refusedWarned = false;
        bool oversizeWarned = false;
        std::thread worker;
        bool done = false;
    };
    enum class Round { Idle, Progress, Failed };
    // One delivery of one service, in three steps: what it may send (under
    // the lock), the send itself and what the queue makes of the answer
    // (without it), and the service's state after (under it again).
    struct Turn {
        std::string key;
        BatchSink* sink = nullptr;
        std::size_t limit = 0;
        std::vector<std::int64_t> unacked;
        std::int64_t unackedDropped = 0;
        bool expire = false;
    };
    struct Attempt {
        DeliveryOutcome outcome;
        DeliveryBatch batch;
        bool idle = false;
        bool acknowledged = true;
        std::string note;  // said once per run when the collector drops events
    };

    Round DeliverOne(EventService service);
    bool TakeTurn(EventService service, Turn& turn);
    Attempt Send(EventService service, Turn& turn);
    void Sort(EventService service, Turn& turn, Attempt& attempt);
    Round Settle(EventService service, Turn& turn, Attempt& attempt);
    bool Enabled(EventService service);
    std::int64_t Backoff(int failures);
    void OpenQueue();
    // Main thread: stores what waits and this frame's events, in that order.
    // Returns whether nothing is left to store; `storedSome` whether any
    // event went in now.
    bool Store(bool* storedSome = nullptr);
    // A worker: stores what the frame left waiting, if it can right now.
    void StoreWaiting();
    void Run(EventService service);
    // Closing: a batch the collector took whose removal from the queue
    // failed is tried again for as long as closing tries to store the last
    // events; left in memory it would be sent again by the next run.
    void RemoveDelivered(EventService service);
    void Wake();

    EventPipelineConfig config_;
    QueueOpener openQueue_;
    std::function<bool()> consent_;
    EventClock defaultClock_;
    const EventClock* clock_;
    std::string sessionId_;
    std::int64_t sessionStartMs_;

    // Main thread only.
    std::vector<NewEvent> pending_;
    std::int64_t pendingCount_[2] = {0, 0};
    std::int64_t pendingDropped_[2] = {0, 0};
    bool consentSeen_ = false;
    bool openTried_ = false;
    bool openWarned_ = false;
    std::int64_t lastOpenMs_ = 0;
    bool storeWarned_ = false;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    bool threaded_ = false;
#else
    bool threaded_ = true;
#endif

    std::unique_ptr<EventQueue> queue_;  // set once on the main thread before the workers start

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    ServiceState services_[2];
    // Events the frame could not store because a delivery was writing, for
    // a worker (or the next frame) to store; oldest first.
    std::vector<NewEvent> waiting_;
    std::int64_t waitingDropped_[2] = {0, 0};
    bool storing_ = false;  // a worker is storing them now
    std::string attributionKey_;
    bool attributionStarted_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point closeBy_{};  // set as closing starts
    std::uint64_t wakeups_ = 0;
    bool expiredOnce_ = false;
    std::int64_t lastExpiryMs_ = 0;
    std::mt19937_64 jitter_;

    std::atomic<bool> aborted_{false};
};

}  // namespace platform
