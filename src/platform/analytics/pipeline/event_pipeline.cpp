// The event pipeline: the frame's list, the queue and a delivery worker for
// each service (see the header for what each failure does). One delivery
// round, and what an answer does, are in event_pipeline_delivery.cpp.
#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/analytics/pipeline/event_services.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/system/entropy.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// Keeps at most `max` events of each service, dropping (and counting) the
// oldest: what waits in memory is bounded as the queue is.
void Trim(std::vector<NewEvent>& events, std::int64_t dropped[2], int max) {
    if (max <= 0) return;
    std::int64_t count[2] = {0, 0};
    for (const NewEvent& e : events) ++count[ServiceIndex(e.service)];
    std::int64_t excess[2] = {std::max<std::int64_t>(0, count[0] - max), std::max<std::int64_t>(0, count[1] - max)};
    if (excess[0] == 0 && excess[1] == 0) return;
    dropped[0] += excess[0];
    dropped[1] += excess[1];
    std::erase_if(events, [&excess](const NewEvent& e) {
        std::int64_t& left = excess[ServiceIndex(e.service)];
        return left > 0 && left-- > 0;
    });
}

}  // namespace

std::int64_t EventClock::MonotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t EventClock::WallMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t EventClock::SteadyMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

EventPipeline::EventPipeline(EventPipelineConfig config, QueueOpener openQueue, BatchSink* analyticsSink,
                             BatchSink* attributionSink, std::function<bool()> consent, const EventClock* clock)
    : config_(std::move(config)),
      openQueue_(std::move(openQueue)),
      consent_(std::move(consent)),
      clock_(clock ? clock : &defaultClock_),
      sessionId_(EntropyHex(16)),
      sessionStartMs_(clock_->MonotonicMs()),
      jitter_(EntropyU64()) {
    config_.maxBatchEvents = std::max<std::size_t>(1, config_.maxBatchEvents);
    services_[ServiceIndex(EventService::Analytics)].sink = analyticsSink;
    services_[ServiceIndex(EventService::Attribution)].sink = attributionSink;
    for (ServiceState& s : services_) s.batchLimit = config_.maxBatchEvents;
}

EventPipeline::~EventPipeline() {
    // Closing is no frame: the last events may wait for a delivery's write
    // or another program's lock, for a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.closeStoreWaitMs);
    {
        std::lock_guard lock(mutex_);
        closeBy_ = until;
    }
    if (consentSeen_) {
        for (;;) {
            if (!queue_) {
                openTried_ = false;
                OpenQueue();
            }
            if (Store() || std::chrono::steady_clock::now() >= until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (const std::size_t left = Pending(); left > 0)
            DebugWarning(std::to_string(left) + " analytics events could not be stored before closing");
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++wakeups_;
    }
    changed_.notify_all();
    {
        std::unique_lock lock(mutex_);
        const auto allDone = [this] {
            for (const ServiceState& s : services_)
                if (s.worker.joinable() && !s.done) return false;
            return true;
        };
        changed_.wait_for(lock, std::chrono::milliseconds(config_.shutdownGraceMs), allDone);
        if (!allDone()) {
            aborted_ = true;
            for (ServiceState& s : services_)
                if (s.sink) s.sink->Abort();
        }
    }
    for (ServiceState& s : services_)
        if (s.worker.joinable()) s.worker.join();
}

void EventPipeline::Record(EventService service, std::string_view fieldsJson) {
    nlohmann::json j = nlohmann::json::parse(fieldsJson);
    const std::int64_t wall = clock_->WallMs();
    j["session_id"] = sessionId_;
    j["version"] = config_.version;
    j["platform"] = config_.platformName;
    j["session_ms"] = clock_->MonotonicMs() - sessionStartMs_;
    j["time_ms"] = wall;
    pending_.push_back({service, EntropyHex(16), wall, j.dump()});
    // Events waiting for consent (or for a queue that cannot be written now)
    // are bounded as the queue is.
    const int i = ServiceIndex(service);
    if (config_.bound.maxEvents > 0 && ++pendingCount_[i] > config_.bound.maxEvents) {
        pending_.erase(std::find_if(pending_.begin(), pending_.end(),
                                    [service](const NewEvent& e) { return e.service == service; }));
        --pendingCount_[i];
        ++pendingDropped_[i];
    }
}

void EventPipeline::OpenQueue() {
    // A queue that could not be opened is tried again now and then, not on
    // every frame.
    const std::int64_t now = clock_->MonotonicMs();
    if (openTried_ && now - lastOpenMs_ < config_.reopenWaitMs) return;
    openTried_ = true;
    lastOpenMs_ = now;
    try {
        queue_ = openQueue_();
    } catch (const std::exception& e) {
        if (!openWarned_)
            DebugWarning(std::string("analytics events wait in memory until their queue can be opened: ") + e.what());
        openWarned_ = true;
        return;
    }
    if (openWarned_) DebugLog("the analytics event queue is open now");
    {
        std::lock_guard lock(mutex_);
        ++wakeups_;
    }
    if (threaded_)
        for (const EventService s : kEventServices) services_[ServiceIndex(s)].worker = std::thread([this, s] { Run(s); });
}

void EventPipeline::CommitFrame() {
    if (!consentSeen_) {
        if (!consent_ || !consent_()) return;
        consentSeen_ = true;
    }
    if (!queue_) OpenQueue();
    if (!queue_) return;
    bool stored = false;
    Store(&stored);
    if (stored) Wake();
    if (!threaded_) DeliverDue();
}

std::size_t EventPipeline::Pending() {
    std::lock_guard lock(mutex_);
    return pending_.size() + waiting_.size();
}

bool EventPipeline::Store(bool* storedSome) {
    if (storedSome) *storedSome = false;
    std::vector<NewEvent> events;
    std::int64_t dropped[2] = {0, 0};
    {
        std::lock_guard lock(mutex_);
        const bool nothing = waiting_.empty() && waitingDropped_[0] == 0 && waitingDropped_[1] == 0 &&
                             pending_.empty() && pendingDropped_[0] == 0 && pendingDropped_[1] == 0;
        if (nothing) return true;
        if (!queue_) return false;
        if (storing_) {
            // Older events are being stored by a worker: these wait their
            // turn behind them, where that worker (or the other) finds them
            // next; kept here instead, no frame might ever come to store them.
            waiting_.insert(waiting_.end(), std::make_move_iterator(pending_.begin()),
                            std::make_move_iterator(pending_.end()));
            waitingDropped_[0] += pendingDropped_[0];
            waitingDropped_[1] += pendingDropped_[1];
            pending_.clear();
            pendingCount_[0] = pendingCount_[1] = 0;
            pendingDropped_[0] = pendingDropped_[1] = 0;
            Trim(waiting_, waitingDropped_, config_.bound.maxEvents);
            ++wakeups_;
            changed_.notify_all();
            return false;
        }
        events = std::move(waiting_);
        waiting_.clear();
        dropped[0] = waitingDropped_[0];
        dropped[1] = waitingDropped_[1];
        waitingDropped_[0] = waitingDropped_[1] = 0;
    }
    events.insert(events.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    dropped[0] += pendingDropped_[0];
    dropped[1] += pendingDropped_[1];
    pending_.clear();
    pendingCount_[0] = pendingCount_[1] = 0;
    pendingDropped_[0] = pendingDropped_[1] = 0;
    bool stored = false, busy = false;
    try {
        // Never waits: false when a delivery is writing right now.
        stored = queue_->Append(events, clock_->WallMs(), dropped);
        busy = !stored;
        if (stored && storeWarned_) DebugLog("analytics events are being stored again");
        if (stored) storeWarned_ = false;
    } catch (const std::exception& e) {
        // Kept in memory and tried again at the next frame's end, which
        // costs that frame nothing: the queue never waits for a lock.
        if (!storeWarned_) DebugWarning(std::string("analytics events wait in memory, not stored yet: ") + e.what());
        storeWarned_ = true;
    }
    if (stored) {
        if (storedSome) *storedSome = true;
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        // Older than anything that may have joined the list meanwhile.
        events.insert(events.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
        waiting_ = std::move(events);
        waitingDropped_[0] += dropped[0];
        waitingDropped_[1] += dropped[1];
        Trim(waiting_, waitingDropped_, config_.bound.maxEvents);
        ++wakeups_;
    }
    // A worker stores them as soon as the delivery's write is over (a
    // later frame does, without threads or when the worker cannot).
    if (busy) changed_.notify_all();
    return false;
}

void EventPipeline::StoreWaiting() {
    std::vector<NewEvent> events;
    std::int64_t dropped[2] = {0, 0};
    {
        std::lock_guard lock(mutex_);
        if (storing_ || (waiting_.empty() && waitingDropped_[0] == 0 && waitingDropped_[1] == 0)) return;
        storing_ = true;
        events = std::move(waiting_);
        waiting_.clear();
        dropped[0] = waitingDropped_[0];
        dropped[1] = waitingDropped_[1];
        waitingDropped_[0] = waitingDropped_[1] = 0;
    }
    bool stored = false;
    try {
        stored = queue_->Append(events, clock_->WallMs(), dropped);
    } catch (const std::exception&) {
        // The frame says so (once); it takes them back at its next end.
    }
    {
        std::lock_guard lock(mutex_);
        storing_ = false;
        if (stored) {
            // The other service's worker may be asleep with nothing to send
            // when these were stored: wake it as a frame's store would.
            ++wakeups_;
            for (ServiceState& s : services_) s.idle = false;
        } else {
            // In front of what the frame added meanwhile: these are older.
            events.insert(events.end(), std::make_move_iterator(waiting_.begin()),
                          std::make_move_iterator(waiting_.end()));
            waiting_ = std::move(events);
            waitingDropped_[0] += dropped[0];
            waitingDropped_[1] += dropped[1];
            Trim(waiting_, waitingDropped_, config_.bound.maxEvents);
        }
    }
    changed_.notify_all();
}

void EventPipeline::StartAttribution(std::string bearerKey) {
    {
        std::lock_guard lock(mutex_);
        attributionKey_ = std::move(bearerKey);
        attributionStarted_ = true;
    }
    Wake();
}

void EventPipeline::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakeups_;
        for (ServiceState& s : services_) s.idle = false;
    }
    changed_.notify_all();
}

bool EventPipeline::Enabled(EventService service) {
    const ServiceState& s = services_[ServiceIndex(service)];
    if (!queue_ || s.sink == nullptr || aborted_) return false;
    return service != EventService::Attribution || attributionStarted_;
}

std::size_t EventPipeline::BatchLimit(EventService service) {
    std::lock_guard lock(mutex_);
    return services_[ServiceIndex(service)].batchLimit;
}

void EventPipeline::Run(EventService service) {
    ServiceState& s = services_[ServiceIndex(service)];
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const std::uint64_t seen = wakeups_;
        lock.unlock();
        StoreWaiting();
        while (!aborted_ && DeliverOne(service) == Round::Progress) {
        }
        lock.lock();
        if (stopping_) break;
        if (seen != wakeups_) continue;
        const auto woken = [&] { return stopping_ || seen != wakeups_; };
        // Events the frame could not store while a delivery was writing, and
        // that this worker could not store either (the other service's worker
        // was writing then): tried again soon, not only at the next frame,
        // which may never come.
        const bool unstored = !waiting_.empty() || waitingDropped_[0] > 0 || waitingDropped_[1] > 0;
        if (unstored && !storing_) {
            changed_.wait_for(lock, std::chrono::milliseconds(config_.storeRetryMs), woken);
        } else if (s.waiting && Enabled(service)) {
            const std::int64_t waitMs = std::max<std::int64_t>(0, s.retryAtMs - clock_->SteadyMs());
            changed_.wait_for(lock, std::chrono::milliseconds(waitMs), woken);
        } else {
            changed_.wait(lock, woken);
        }
    }
    lock.unlock();
    // The last frame's events were committed before stopping was set; what
    // the grace leaves time for still goes out.
    StoreWaiting();
    while (!aborted_ && DeliverOne(service) == Round::Progress) {
    }
    RemoveDelivered(service);
    lock.lock();
    s.done = true;
    changed_.notify_all();
}

void EventPipeline::RemoveDelivered(EventService service) {
    ServiceState& s = services_[ServiceIndex(service)];
    std::unique_lock lock(mutex_);
    while (!s.unacked.empty() || s.unackedDropped > 0) {
        const std::vector<std::int64_t> seqs = s.unacked;
        const std::int64_t dropped = s.unackedDropped;
        lock.unlock();
        std::string error;
        try {
            queue_->Acknowledge(service, seqs, dropped);
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        if (error.empty()) {
            s.unacked.clear();
            s.unackedDropped = 0;
        } else if (std::chrono::steady_clock::now() >= closeBy_) {
            // Only a lock held longer than closing waits gets here (or the
            // process killed before the removal): the next run sends these
            // again, and the collector drops the repeats by their "id".
            DebugWarning(std::to_string(seqs.size()) + " delivered " + ServiceName(service) +
                         " events could not be taken off their queue before closing (" + error +
                         "); they go out again next time");
            break;
        } else {
            changed_.wait_for(lock, std::chrono::milliseconds(config_.storeRetryMs));
        }
    }
}

bool EventPipeline::WaitUntilSettled(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        for (const EventService s : kEventServices) {
            const ServiceState& st = services_[ServiceIndex(s)];
            if (st.delivering) return false;
            if (Enabled(s) && !st.idle && !st.waiting) return false;
        }
        return true;
    });
}

}  // namespace platform
