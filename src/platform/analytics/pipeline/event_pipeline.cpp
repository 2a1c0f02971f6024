#include "platform/analytics/pipeline/event_pipeline.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/system/entropy.h"
#include "platform/system/log.h"

namespace platform {
namespace {

const char* Name(EventService s) { return s == EventService::Analytics ? "analytics" : "attribution"; }
int Index(EventService s) { return static_cast<int>(s); }

// Retry times follow the real steady clock whatever clock the envelope reads.
std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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

EventPipeline::EventPipeline(EventPipelineConfig config, QueueOpener openQueue, BatchSink* analyticsSink,
                             BatchSink* attributionSink, std::function<bool()> consent, const EventClock* clock)
    : config_(std::move(config)),
      openQueue_(std::move(openQueue)),
      consent_(std::move(consent)),
      clock_(clock ? clock : &defaultClock_),
      sessionId_(EntropyHex(16)),
      sessionStartMs_(clock_->MonotonicMs()),
      jitter_(EntropyU64()) {
    services_[Index(EventService::Analytics)].sink = analyticsSink;
    services_[Index(EventService::Attribution)].sink = attributionSink;
}

EventPipeline::~EventPipeline() {
    try {
        CommitFrame();
    } catch (const std::exception& e) {
        DebugWarning(std::string("analytics events of the last frame were not stored: ") + e.what());
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ++wakeups_;
    }
    changed_.notify_all();
    if (!worker_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(config_.shutdownGraceMs), [this] { return workerDone_; });
        if (!workerDone_) {
            aborted_ = true;
            for (ServiceState& s : services_)
                if (s.sink) s.sink->Abort();
        }
    }
    worker_.join();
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
    // Events waiting for consent (or for a store that failed) are bounded too.
    if (config_.bound.maxEvents > 0) {
        const auto same = [service](const NewEvent& e) { return e.service == service; };
        if (std::count_if(pending_.begin(), pending_.end(), same) > config_.bound.maxEvents) {
            pending_.erase(std::find_if(pending_.begin(), pending_.end(), same));
            ++pendingDropped_[Index(service)];
        }
    }
}

void EventPipeline::CommitFrame() {
    if (!consentSeen_) {
        if (!consent_ || !consent_()) return;
        consentSeen_ = true;
        try {
            queue_ = openQueue_();
            queue_->DropExpired(clock_->WallMs());
        } catch (const std::exception& e) {
            queueFailed_ = true;
            DebugWarning(std::string("analytics events cannot be kept, so none are sent: ") + e.what());
        }
        if (queue_) {
            {
                std::lock_guard lock(mutex_);
                ++wakeups_;
            }
            if (threaded_) worker_ = std::thread([this] { Run(); });
        }
    }
    if (queueFailed_) {
        pending_.clear();
        return;
    }
    if (pending_.empty() && pendingDropped_[0] == 0 && pendingDropped_[1] == 0) {
        if (!threaded_) DeliverDue();
        return;
    }
    try {
        queue_->Append(pending_, clock_->WallMs(), pendingDropped_);
        pending_.clear();
        pendingDropped_[0] = pendingDropped_[1] = 0;
        storeWarned_ = false;
    } catch (const std::exception& e) {
        // Kept in memory and tried again at the next frame's end.
        if (!storeWarned_) DebugWarning(std::string("analytics events not stored yet: ") + e.what());
        storeWarned_ = true;
        return;
    }
    Wake();
    if (!threaded_) DeliverDue();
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
    const ServiceState& s = services_[Index(service)];
    if (!queue_ || s.sink == nullptr || aborted_) return false;
    return service != EventService::Attribution || attributionStarted_;
}

std::int64_t EventPipeline::Backoff(int failures) {
    std::int64_t wait = std::max(1, config_.retryBaseMs);
    for (int i = 1; i < failures && wait < config_.retryMaxMs; ++i) wait *= 2;
    wait = std::min<std::int64_t>(wait, std::max(1, config_.retryMaxMs));
    // Half fixed, half random, so many games that failed together do not all
    // come back at the same moment.
    const double u = static_cast<double>(jitter_() >> 11) * 0x1.0p-53;
    return wait / 2 + static_cast<std::int64_t>(u * static_cast<double>(wait - wait / 2));
}

EventPipeline::Round EventPipeline::DeliverOne(EventService service) {
    std::string key;
    BatchSink* sink = nullptr;
    {
        std::lock_guard lock(mutex_);
        ServiceState& s = services_[Index(service)];
        if (!Enabled(service)) return Round::Idle;
        // Closing makes one last try whatever the wait.
        if (!stopping_ && s.failures > 0 && SteadyMs() < s.retryAtMs) return Round::Idle;
        // The key belongs to the attribution service alone.
        if (service == EventService::Attribution) key = attributionKey_;
        sink = s.sink;
        delivering_ = true;
    }
    DeliveryOutcome outcome;
    DeliveryBatch batch;
    try {
        // The age bound also holds for a game left running for days; once a
        // minute is plenty.
        if (const std::int64_t now = SteadyMs(); now - lastExpiryMs_ > 60'000) {
            queue_->DropExpired(clock_->WallMs());
            lastExpiryMs_ = now;
        }
        batch.installId = queue_->InstallId();
        batch.events = queue_->Oldest(service, std::max<std::size_t>(1, config_.maxBatchEvents));
        batch.dropped = queue_->Dropped(service);
        if (batch.events.empty() && batch.dropped == 0) {
            std::lock_guard lock(mutex_);
            services_[Index(service)].idle = true;
            delivering_ = false;
            changed_.notify_all();
            return Round::Idle;
        }
        outcome = sink->Deliver(batch, key);
        if (outcome.delivered) {
            std::vector<std::int64_t> seqs;
            seqs.reserve(batch.events.size());
            for (const QueuedEvent& e : batch.events) seqs.push_back(e.seq);
            queue_->Acknowledge(service, seqs, batch.dropped);
        }
    } catch (const std::exception& e) {
        outcome = {false, e.what()};
    }

    std::lock_guard lock(mutex_);
    ServiceState& s = services_[Index(service)];
    delivering_ = false;
    Round round;
    if (outcome.delivered) {
        if (s.failures > 0) DebugLog(std::string(Name(service)) + " events are being delivered again");
        s.failures = 0;
        s.idle = false;
        round = Round::Delivered;
    } else {
        ++s.failures;
        const std::int64_t wait = Backoff(s.failures);
        s.retryAtMs = SteadyMs() + wait;
        if (s.failures == 1 && !aborted_)
            DebugWarning(std::string(Name(service)) + " events not delivered (" + outcome.error + "); " +
                         std::to_string(batch.events.size()) + " kept, trying again with growing waits");
        round = Round::Failed;
    }
    changed_.notify_all();
    return round;
}

bool EventPipeline::DeliverDue() {
    bool any = false;
    for (const EventService s : kEventServices) any = DeliverOne(s) == Round::Delivered || any;
    return any;
}

void EventPipeline::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const std::uint64_t seen = wakeups_;
        lock.unlock();
        while (DeliverDue() && !aborted_) {
        }
        lock.lock();
        if (stopping_) break;
        if (seen != wakeups_) continue;
        std::int64_t soonest = -1;
        for (const EventService s : kEventServices) {
            const ServiceState& st = services_[Index(s)];
            if (st.failures > 0 && Enabled(s) && (soonest < 0 || st.retryAtMs < soonest)) soonest = st.retryAtMs;
        }
        const auto woken = [&] { return stopping_ || seen != wakeups_; };
        if (soonest < 0) {
            changed_.wait(lock, woken);
        } else {
            const std::int64_t waitMs = std::max<std::int64_t>(0, soonest - SteadyMs());
            changed_.wait_for(lock, std::chrono::milliseconds(waitMs), woken);
        }
    }
    lock.unlock();
    // The last frame's events were committed before stopping was set; what
    // the grace leaves time for still goes out.
    while (!aborted_ && DeliverDue()) {
    }
    lock.lock();
    workerDone_ = true;
    changed_.notify_all();
}

bool EventPipeline::WaitUntilSettled(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        if (delivering_) return false;
        for (const EventService s : kEventServices) {
            const ServiceState& st = services_[Index(s)];
            if (Enabled(s) && !st.idle && st.failures == 0) return false;
        }
        return true;
    });
}

}  // namespace platform
