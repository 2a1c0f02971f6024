// The durable queue of analytics events waiting for delivery. Each event is
// stored with its service, a sequence number that keeps growing across runs
// of one installation, a unique id (the collector deduplicates on it) and its
// JSON body. An event leaves the queue exactly once: when its delivery is
// acknowledged, or dropped (by the queue's bound, oldest first, or because
// the collector refused it); drops are counted per service until a delivery
// reports them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class EventService : int { Analytics = 0, Attribution = 1 };
inline constexpr EventService kEventServices[] = {EventService::Analytics, EventService::Attribution};

struct NewEvent {
    EventService service = EventService::Analytics;
    std::string id;         // unique, from the OS's entropy
    std::int64_t wallMs = 0;  // when it happened, on the wall clock (the age bound uses it)
    std::string body;       // a JSON object without "id" and "seq"
};

struct QueuedEvent {
    std::int64_t seq = 0;
    std::string id;
    std::int64_t wallMs = 0;
    std::string body;
};

struct QueueBound {
    int maxEvents = 10000;  // per service; 0 or less: no limit
    int maxAgeDays = 30;    // 0 or less: no limit
};

class EventQueue {
public:
    virtual ~EventQueue() = default;
    // Made once from the OS's entropy and kept with the queue.
    virtual std::string InstallId() = 0;
    // Stores the events in one transaction, in the order given, each with the
    // next sequence number, then applies the bound on the number of events.
    // `alreadyDropped` adds drops that happened before the events reached the
    // queue. Never waits: returns false, storing nothing, when the queue is
    // busy with a delivery's write right now. Throws std::runtime_error when
    // nothing could be stored (locked by another program, disk full, ...).
    virtual bool Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                        std::span<const std::int64_t> alreadyDropped = {}) = 0;
    // Up to `max` of the service's oldest events, oldest first. These are the
    // service's batch in flight until the next Oldest or Acknowledge.
    virtual std::vector<QueuedEvent> Oldest(EventService service, std::size_t max) = 0;
    // Drops not yet reported for the service.
    virtual std::int64_t Dropped(EventService service) = 0;
    // A delivery of these events (and of that many drops) was acknowledged:
    // removes them in one transaction. Unknown sequence numbers are ignored,
    // so an acknowledgement that arrives twice changes nothing the second time.
    // An event of the batch in flight that the bound dropped meanwhile was
    // delivered after all: it is taken off the drop count again.
    virtual void Acknowledge(EventService service, std::span<const std::int64_t> seqs,
                             std::int64_t droppedReported) = 0;
    // The collector refused these events for good: removes them and counts
    // each one still queued as dropped.
    virtual void Discard(EventService service, std::span<const std::int64_t> seqs) = 0;
    // Applies the bound, the age included (at start-up and now and then).
    virtual void DropExpired(std::int64_t nowWallMs) = 0;
};

}  // namespace platform
