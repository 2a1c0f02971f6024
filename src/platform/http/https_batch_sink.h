// Delivers batches of analytics events to a collector: one HTTPS POST of
// the batch as JSON per Deliver, through libcurl. Only https:// addresses;
// the server's certificate and name are checked against the system's store
// (or a given CA file, for tests). A batch counts as delivered only when the
// whole answer arrived with a 2xx status; Judge says what other answers mean.
// One connection is kept open from batch to batch. The developer key goes only into
// an "Authorization: Bearer" header and never into a log line or an error.
#pragma once

#include <memory>
#include <string>

#include "platform/analytics/pipeline/event_delivery.h"

namespace platform {

struct CollectorAddress {
    std::string url;     // https://host[:port]/path
    std::string caFile;  // trust anchor instead of the system store (tests); empty: the system store
    int connectTimeoutSeconds = 10;
    int transferTimeoutSeconds = 30;
};

// Whether `url` is an https:// address this sink accepts (no spaces or
// control bytes, a host after the scheme, no user name or password).
bool IsCollectorUrl(std::string_view url);

class HttpsBatchSink final : public BatchSink {
public:
    // The first construction in the process initialises libcurl's global
    // state; construct it on the main thread before other threads run.
    // Throws std::invalid_argument for an address IsCollectorUrl refuses.
    explicit HttpsBatchSink(CollectorAddress address);
    ~HttpsBatchSink() override;
    HttpsBatchSink(const HttpsBatchSink&) = delete;
    HttpsBatchSink& operator=(const HttpsBatchSink&) = delete;

    DeliveryOutcome Deliver(const DeliveryBatch& batch, std::string_view bearerKey) override;
    // Shuts the sockets of a POST under way and refuses new ones from now on.
    void Abort() override;
    // What a status (and its Retry-After, in seconds, or -1) means for a batch.
    static DeliveryOutcome Judge(long status, long long retryAfterSeconds);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
