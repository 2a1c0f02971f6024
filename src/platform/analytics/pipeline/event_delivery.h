// Where queued analytics events go: a sink takes one batch of one service
// and either delivers all of it or none of it. The collector over HTTPS
// lives in http/; the JSON-lines files (the default, when no collector is
// set) are here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/pipeline/event_queue.h"
#include "platform/storage/line_file.h"

namespace platform {

struct DeliveryBatch {
    std::string installId;
    std::int64_t dropped = 0;  // events the queue's bound threw away since the last delivered batch
    std::vector<QueuedEvent> events;
};

// What became of one batch, as a collector's answer says it.
enum class DeliveryVerdict {
    Delivered,  // the sink has all of it
    Retry,      // not now (no answer, a 5xx, 429): the same batch later
    TooLarge,   // refused for its size (413): a smaller batch may pass
    Refused,    // refused for good (another 4xx): sending it again is no use
};

struct DeliveryOutcome {
    DeliveryVerdict verdict = DeliveryVerdict::Retry;
    std::string error;              // why not; never holds a key
    std::int64_t retryAfterMs = -1;  // the collector's own wait before a retry, or -1
    bool Delivered() const { return verdict == DeliveryVerdict::Delivered; }
};

class BatchSink {
public:
    virtual ~BatchSink() = default;
    // May block (network); called on the delivery worker, or on the frame in
    // a build without threads.
    virtual DeliveryOutcome Deliver(const DeliveryBatch& batch, std::string_view bearerKey) = 0;
    // From another thread: makes a Deliver under way return soon, undelivered.
    virtual void Abort() {}
};

// {"install_id": ..., "dropped": N, "events": [{"id": ..., "seq": ..., body...}]}
std::string BatchJson(const DeliveryBatch& batch);
// One event as a collector or a file sees it: its body with "id" and "seq".
std::string EventJson(const QueuedEvent& event);

// Appends each event as one line of JSON (and a {"dropped": N} line when
// the bound dropped some) to a rotating line file. A batch counts as
// delivered once all its lines are in the file; a failed write delivers
// nothing (the events stay queued), though lines written before the
// failure appear again with the retry (same "id").
class JsonLinesBatchSink final : public BatchSink {
public:
    explicit JsonLinesBatchSink(std::filesystem::path file, std::uint64_t maxBytes = LineFile::kDefaultMaxBytes)
        : file_(std::move(file), maxBytes) {}
    DeliveryOutcome Deliver(const DeliveryBatch& batch, std::string_view bearerKey) override;
    const std::filesystem::path& Path() const { return file_.Path(); }

private:
    LineFile file_;
};

}  // namespace platform
