// One easy handle for the sink's whole life, so that its connection (and
// TLS session) carries batch after batch. Every socket a POST opens is
// recorded (curl/curl_transfer.h) so that Abort can shut it down: a POST
// waiting on a silent server then ends at once instead of at its timeout.
#include "platform/http/https_batch_sink.h"

#include <pthread.h>
#include <signal.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/curl/curl_transfer.h"

namespace platform {
namespace {

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

bool HeaderSafe(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool IsCollectorUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
    if (url[scheme.size()] == '/' || url[scheme.size()] == '@') return false;
    // No user name or password in the address: it is written to the log.
    const std::string_view authority = url.substr(scheme.size(), url.find('/', scheme.size()) - scheme.size());
    if (authority.find('@') != std::string_view::npos) return false;
    return HeaderSafe(url);
}

struct HttpsBatchSink::State {
    CollectorAddress address;
    CurlSockets sockets;
    std::unique_ptr<CurlTransfer> post;  // made by the first Deliver, on the worker
};

// What an answer means for the batch. Statuses where a later try can pass
// are retried; any other refusal would be the same next time.
DeliveryOutcome HttpsBatchSink::Judge(long status, long long retryAfterSeconds) {
    DeliveryOutcome outcome;
    outcome.error = "the collector answered " + std::to_string(status);
    if (status >= 200 && status < 300) {
        outcome.verdict = DeliveryVerdict::Delivered;
        outcome.error.clear();
    } else if (status == 413) {
        outcome.verdict = DeliveryVerdict::TooLarge;
    } else if (status == 429 || status == 503) {
        outcome.verdict = DeliveryVerdict::Retry;
        if (retryAfterSeconds >= 0) outcome.retryAfterMs = retryAfterSeconds * 1000;
    } else if (status >= 400 && status < 500 && status != 408) {
        outcome.verdict = DeliveryVerdict::Refused;
    } else {
        // Other 5xx, 408, a 1xx or 3xx that should not come: later.
        outcome.verdict = DeliveryVerdict::Retry;
    }
    return outcome;
}

HttpsBatchSink::HttpsBatchSink(CollectorAddress address) : state_(std::make_unique<State>()) {
    if (!IsCollectorUrl(address.url)) throw std::invalid_argument("the collector address must be an https:// URL");
    state_->address = std::move(address);
    CurlReady();
}

HttpsBatchSink::~HttpsBatchSink() = default;

void HttpsBatchSink::Abort() { state_->sockets.Abort(); }

DeliveryOutcome HttpsBatchSink::Deliver(const DeliveryBatch& batch, std::string_view bearerKey) {
    // TLS writes to a socket the collector has closed raise SIGPIPE, which
    // would end the game; blocked on this thread the write just fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    if (!CurlReady()) return {DeliveryVerdict::Retry, "libcurl failed to initialise"};
    if (state_->sockets.Aborted()) return {DeliveryVerdict::Retry, "stopped, the game was closing"};
    // A key with a line break would add headers of its own.
    if (!HeaderSafe(bearerKey)) return {DeliveryVerdict::Retry, "the developer key holds characters a header cannot carry"};
    const std::string body = BatchJson(batch);
    const CollectorAddress& a = state_->address;

    if (!state_->post) {
        CurlLimits limits;
        limits.protocol = "https";
        limits.caFile = a.caFile;
        limits.connectTimeoutSeconds = a.connectTimeoutSeconds > 0 ? a.connectTimeoutSeconds : 10;
        limits.transferTimeoutSeconds = a.transferTimeoutSeconds > 0 ? a.transferTimeoutSeconds : 30;
        limits.reuseConnections = true;
        state_->post = std::make_unique<CurlTransfer>(state_->sockets, limits);
        CurlTransfer& post = *state_->post;
        post.Set(CURLOPT_URL, a.url.c_str());
        post.Set(CURLOPT_FOLLOWLOCATION, 0L);
        post.Set(CURLOPT_POST, 1L);
        post.Set(CURLOPT_WRITEFUNCTION, &DiscardBody);
    }
    CurlTransfer& post = *state_->post;
    post.Set(CURLOPT_POSTFIELDS, body.c_str());
    post.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // "Expect:" empty: no wait for a 100 Continue before a larger body.
    std::vector<std::string> headers = {"Content-Type: application/json", "Expect:"};
    if (!bearerKey.empty()) headers.push_back("Authorization: Bearer " + std::string(bearerKey));
    post.SetList(CURLOPT_HTTPHEADER, headers);

    if (const std::string error = post.Perform(); !error.empty())
        return {DeliveryVerdict::Retry, state_->sockets.Aborted() ? "stopped, the game was closing" : error};
    DeliveryOutcome outcome = Judge(post.ResponseCode(), post.RetryAfterSeconds());
    return outcome;
}

}  // namespace platform
