// What the mail client and the collector delivery share about libcurl: its
// global state, set up once; the sockets of a client's transfers, recorded so
// that the client can shut them down (a transfer waiting on a silent server
// then ends at once, where the progress callback alone reacts only after a
// second or more); and one transfer with the options both always want: TLS
// 1.2 or later with the server's certificate and name checked, one protocol
// only and no signals; connections are not reused unless asked for.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace platform {

// Initialises libcurl's global state on the first call (once, guarded) and
// says whether that worked. Call it first on the main thread, before other
// threads use libcurl; the global state is never torn down.
bool CurlReady();

// The open sockets of one client's transfers.
class CurlSockets {
public:
    // From any thread: shuts down every socket open now and refuses to open
    // more, so a transfer under way fails at once and no new one starts.
    void Abort();
    bool Aborted() const { return abort_; }

private:
    friend class CurlTransfer;
    static curl_socket_t Open(void* self, curlsocktype, curl_sockaddr* address);
    static int Close(void* self, curl_socket_t fd);
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::atomic<bool> abort_{false};
    std::mutex mutex_;
    std::set<curl_socket_t> open_;
};

struct CurlLimits {
    const char* protocol = "https";  // the only one the transfer may use
    std::string caFile;              // trust anchor instead of the system store (tests); empty: the system store
    long connectTimeoutSeconds = 10;
    long transferTimeoutSeconds = 30;
    // Keep the connection open for the next Perform on the same transfer
    // (one TLS handshake for many requests to one server).
    bool reuseConnections = false;
};

// One easy handle with the shared options set. Set() the rest, then
// Perform(); a failed Set makes Perform fail without starting. A transfer
// may be performed again, with options set anew in between.
class CurlTransfer {
public:
    CurlTransfer(CurlSockets& sockets, const CurlLimits& limits);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    template <typename Value>
    void Set(CURLoption option, Value value) {
        ok_ = ok_ && curl_easy_setopt(handle_, option, value) == CURLE_OK;
    }
    // A list option (headers, recipients); the transfer keeps the list, and
    // frees it once the option is set again.
    void SetList(CURLoption option, const std::vector<std::string>& items);

    // Runs the transfer: empty when it succeeded, otherwise why not.
    std::string Perform();
    // The last status the server answered (HTTP: 200, 404, ...).
    long ResponseCode() const;
    // The wait the last answer asked for (HTTP Retry-After, as seconds or a
    // date), in seconds; -1 when it asked for none.
    long long RetryAfterSeconds() const;

private:
    CURL* handle_;
    bool ok_;
    std::vector<std::pair<CURLoption, curl_slist*>> lists_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
