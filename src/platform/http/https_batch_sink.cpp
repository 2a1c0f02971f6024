// As in the mail client, every socket libcurl opens is recorded so that
// Abort can shut it down: a POST waiting on a silent server then ends at
// once instead of at its timeout.
#include "https_batch_sink.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

std::once_flag curlInitOnce;
bool curlReady = false;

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
    return HeaderSafe(url);
}

struct HttpsBatchSink::State {
    CollectorAddress address;
    std::atomic<bool> abort{false};
    std::mutex socketMutex;
    std::set<curl_socket_t> sockets;

    static curl_socket_t OpenSocket(void* client, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<State*>(client);
        std::lock_guard lock(self->socketMutex);
        if (self->abort) return CURL_SOCKET_BAD;
        const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        self->sockets.insert(fd);
        return fd;
    }

    static int CloseSocket(void* client, curl_socket_t fd) {
        auto* self = static_cast<State*>(client);
        {
            std::lock_guard lock(self->socketMutex);
            self->sockets.erase(fd);
        }
        return close(fd);
    }

    static int Progress(void* client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<State*>(client)->abort ? 1 : 0;
    }
};

HttpsBatchSink::HttpsBatchSink(CollectorAddress address) : state_(std::make_unique<State>()) {
    if (!IsCollectorUrl(address.url)) throw std::invalid_argument("the collector address must be an https:// URL");
    state_->address = std::move(address);
    std::call_once(curlInitOnce, [] { curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

HttpsBatchSink::~HttpsBatchSink() = default;

void HttpsBatchSink::Abort() {
    state_->abort = true;
    std::lock_guard lock(state_->socketMutex);
    for (const curl_socket_t fd : state_->sockets) shutdown(fd, SHUT_RDWR);
}

DeliveryOutcome HttpsBatchSink::Deliver(const DeliveryBatch& batch, std::string_view bearerKey) {
    // TLS writes to a socket the collector has closed raise SIGPIPE, which
    // would end the game; blocked on this thread the write just fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    if (!curlReady) return {false, "libcurl failed to initialise"};
    if (state_->abort) return {false, "stopped, the game was closing"};
    // A key with a line break would add headers of its own.
    if (!HeaderSafe(bearerKey)) return {false, "the developer key holds characters a header cannot carry"};
    const std::string body = BatchJson(batch);

    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {false, "could not start a transfer"};
    // "Expect:" empty: no wait for a 100 Continue before a larger body.
    std::vector<std::string> lines = {"Content-Type: application/json", "Expect:"};
    if (!bearerKey.empty()) lines.push_back("Authorization: Bearer " + std::string(bearerKey));
    curl_slist* headers = nullptr;
    for (const std::string& line : lines) {
        curl_slist* more = curl_slist_append(headers, line.c_str());
        if (more == nullptr) {
            curl_slist_free_all(headers);
            headers = nullptr;
            break;
        }
        headers = more;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const CollectorAddress& a = state_->address;

    bool ok = headers != nullptr;
    const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK; };
    set(CURLOPT_ERRORBUFFER, errorText);
    set(CURLOPT_URL, a.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!a.caFile.empty()) set(CURLOPT_CAINFO, a.caFile.c_str());
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDS, body.c_str());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_WRITEFUNCTION, &DiscardBody);
    set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(a.connectTimeoutSeconds > 0 ? a.connectTimeoutSeconds : 10));
    set(CURLOPT_TIMEOUT, static_cast<long>(a.transferTimeoutSeconds > 0 ? a.transferTimeoutSeconds : 30));
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_OPENSOCKETFUNCTION, &State::OpenSocket);
    set(CURLOPT_OPENSOCKETDATA, state_.get());
    set(CURLOPT_CLOSESOCKETFUNCTION, &State::CloseSocket);
    set(CURLOPT_CLOSESOCKETDATA, state_.get());
    set(CURLOPT_XFERINFOFUNCTION, &State::Progress);
    set(CURLOPT_XFERINFODATA, state_.get());
    set(CURLOPT_NOPROGRESS, 0L);

    DeliveryOutcome outcome;
    if (!ok) {
        outcome.error = "could not set up the transfer";
    } else if (const CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
        outcome.error = state_->abort ? "stopped, the game was closing"
                                      : (errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
    } else {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status < 300) {
            outcome.delivered = true;
        } else {
            outcome.error = "the collector answered " + std::to_string(status);
        }
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return outcome;
}

}  // namespace platform
