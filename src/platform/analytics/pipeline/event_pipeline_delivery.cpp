// One delivery round of one service: the batch it may send, the send, what
// the queue makes of the collector's answer, and the service's state after
// (its waits, its batch size, what it says once).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/analytics/pipeline/event_pipeline.h"
#include "platform/analytics/pipeline/event_services.h"
#include "platform/system/log.h"

namespace platform {
namespace {

std::size_t BodyBytes(const DeliveryBatch& batch) {
    std::size_t bytes = 0;
    for (const QueuedEvent& e : batch.events) bytes += e.body.size();
    return bytes;
}

}  // namespace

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
    Turn turn;
    if (!TakeTurn(service, turn)) return Round::Idle;
    Attempt attempt = Send(service, turn);
    return Settle(service, turn, attempt);
}

bool EventPipeline::TakeTurn(EventService service, Turn& turn) {
    std::lock_guard lock(mutex_);
    ServiceState& s = services_[ServiceIndex(service)];
    if (!Enabled(service)) return false;
    // Closing makes one last try whatever the wait.
    if (!stopping_ && s.waiting && clock_->SteadyMs() < s.retryAtMs) return false;
    // The key belongs to the attribution service alone.
    if (service == EventService::Attribution) turn.key = attributionKey_;
    turn.sink = s.sink;
    turn.limit = s.batchLimit;
    turn.unacked = s.unacked;
    turn.unackedDropped = s.unackedDropped;
    s.delivering = true;
    // The age bound also holds for a game left running for days; once a
    // minute is plenty.
    if (const std::int64_t now = clock_->SteadyMs(); !expiredOnce_ || now - lastExpiryMs_ > 60'000) {
        expiredOnce_ = true;
        lastExpiryMs_ = now;
        turn.expire = true;
    }
    return true;
}

EventPipeline::Attempt EventPipeline::Send(EventService service, Turn& turn) {
    Attempt attempt;
    DeliveryBatch& batch = attempt.batch;
    try {
        if (turn.expire) queue_->DropExpired(clock_->WallMs());
        if (!turn.unacked.empty() || turn.unackedDropped > 0)
            queue_->Acknowledge(service, turn.unacked, turn.unackedDropped);
        turn.unacked.clear();
        turn.unackedDropped = 0;
        batch.installId = queue_->InstallId();
        // The drops first: any the bound makes while the batch is out are of
        // events in it, which its acknowledgement sorts out.
        batch.dropped = queue_->Dropped(service);
        batch.events = queue_->Oldest(service, turn.limit);
        if (batch.events.empty() && batch.dropped == 0) {
            attempt.idle = true;
        } else {
            attempt.outcome = turn.sink->Deliver(batch, turn.key);
            Sort(service, turn, attempt);
        }
    } catch (const std::exception& e) {
        attempt.outcome = {DeliveryVerdict::Retry, e.what()};
    }
    return attempt;
}

// What the queue makes of the collector's answer: delivered events leave it,
// refused ones are dropped, and a single event too large for the collector
// is dropped on its own.
void EventPipeline::Sort(EventService service, Turn& turn, Attempt& attempt) {
    const DeliveryBatch& batch = attempt.batch;
    DeliveryOutcome& outcome = attempt.outcome;
    std::vector<std::int64_t> seqs;
    seqs.reserve(batch.events.size());
    for (const QueuedEvent& e : batch.events) seqs.push_back(e.seq);
    switch (outcome.verdict) {
        case DeliveryVerdict::Delivered:
            try {
                queue_->Acknowledge(service, seqs, batch.dropped);
            } catch (const std::exception& e) {
                // Delivered, yet still queued: remembered, so that it is
                // taken off (not sent again) at the next try.
                turn.unacked = seqs;
                turn.unackedDropped = batch.dropped;
                attempt.acknowledged = false;
                outcome = {DeliveryVerdict::Retry, e.what()};
            }
            break;
        case DeliveryVerdict::TooLarge:
            if (batch.events.size() == 1) {
                queue_->Discard(service, seqs);
                attempt.note = "an event of " + std::to_string(BodyBytes(batch)) + " bytes was too large for the " +
                               ServiceName(service) + " collector (" + outcome.error + "); it was dropped";
            } else if (batch.events.empty()) {
                outcome.verdict = DeliveryVerdict::Retry;
            }
            break;
        case DeliveryVerdict::Refused:
            queue_->Discard(service, seqs);
            // A batch of nothing but the drop count: the count goes too.
            if (batch.events.empty()) queue_->Acknowledge(service, {}, batch.dropped);
            attempt.note = "the " + std::string(ServiceName(service)) + " collector refused a batch (" + outcome.error +
                           "); its " + std::to_string(batch.events.size()) + " events were dropped";
            break;
        case DeliveryVerdict::Retry: break;
    }
}

EventPipeline::Round EventPipeline::Settle(EventService service, Turn& turn, Attempt& attempt) {
    const DeliveryOutcome& outcome = attempt.outcome;
    const std::size_t sent = attempt.batch.events.size();
    std::lock_guard lock(mutex_);
    ServiceState& s = services_[ServiceIndex(service)];
    s.delivering = false;
    s.unacked = std::move(turn.unacked);
    s.unackedDropped = turn.unackedDropped;
    Round round = Round::Progress;
    if (attempt.idle) {
        s.idle = true;
        round = Round::Idle;
    } else if (outcome.verdict == DeliveryVerdict::Retry) {
        ++s.failures;
        std::int64_t wait = Backoff(s.failures);
        if (outcome.retryAfterMs >= 0) wait = std::min<std::int64_t>(outcome.retryAfterMs, std::max(1, config_.retryMaxMs));
        s.waiting = true;
        s.retryAtMs = clock_->SteadyMs() + wait;
        if (s.failures == 1 && !aborted_)
            DebugWarning(std::string(ServiceName(service)) + " events not delivered (" + outcome.error + "); " +
                         std::to_string(sent) + " kept, " +
                         (attempt.acknowledged ? "trying again with growing waits" : "taken off the queue at the next try"));
        round = Round::Failed;
    } else {
        if (s.failures > 0) DebugLog(std::string(ServiceName(service)) + " events are being delivered again");
        s.failures = 0;
        s.waiting = false;
        s.idle = false;
        if (outcome.verdict == DeliveryVerdict::TooLarge && sent > 1) {
            s.batchLimit = std::max<std::size_t>(1, sent / 2);
            DebugLog(std::string(ServiceName(service)) + " collector took no batch of " + std::to_string(sent) +
                     " events (" + outcome.error + "); sending " + std::to_string(s.batchLimit) + " at a time");
        } else if (outcome.verdict == DeliveryVerdict::TooLarge) {
            // That one event was the trouble, not the batch size.
            s.batchLimit = config_.maxBatchEvents;
        }
        bool& warned = outcome.verdict == DeliveryVerdict::Refused ? s.refusedWarned : s.oversizeWarned;
        if (!attempt.note.empty() && !warned) DebugWarning(attempt.note + "; later ones are not logged");
        if (!attempt.note.empty()) warned = true;
    }
    changed_.notify_all();
    return round;
}

bool EventPipeline::DeliverDue() {
    bool any = false;
    for (const EventService s : kEventServices) {
        // As a worker sleeps until it is woken, the frame does not look again
        // at a queue that had nothing for this service and got nothing since
        // (two queries a frame were most of a page's frame).
        {
            std::lock_guard lock(mutex_);
            if (services_[ServiceIndex(s)].idle) continue;
        }
        any = DeliverOne(s) == Round::Progress || any;
    }
    return any;
}

}  // namespace platform
