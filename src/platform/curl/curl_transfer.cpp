// libcurl as the mail client and the collector delivery use it.
#include "platform/curl/curl_transfer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// A failed first attempt is not repeated; later calls return the same false.
bool CurlReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

void CurlSockets::Abort() {
    abort_ = true;
    std::lock_guard lock(mutex_);
    // Only shut down, not closed: libcurl still uses the descriptors and gives them back through
    // Close.
    for (const curl_socket_t fd : open_) shutdown(fd, SHUT_RDWR);
}

curl_socket_t CurlSockets::Open(void* self, curlsocktype, curl_sockaddr* address) {
    auto* sockets = static_cast<CurlSockets*>(self);
    std::lock_guard lock(sockets->mutex_);
    // Checked under the same lock Abort takes to shut sockets down, so no
    // socket can be opened after that sweep.
    if (sockets->abort_) return CURL_SOCKET_BAD;
    const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) return CURL_SOCKET_BAD;
    sockets->open_.insert(fd);
    return fd;
}

int CurlSockets::Close(void* self, curl_socket_t fd) {
    auto* sockets = static_cast<CurlSockets*>(self);
    {
        // Forgotten before it is closed, so a reused descriptor number is
        // never shut down by mistake.
        std::lock_guard lock(sockets->mutex_);
        sockets->open_.erase(fd);
    }
    return close(fd);
}

int CurlSockets::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero answer makes libcurl end the transfer.
    return static_cast<CurlSockets*>(self)->abort_ ? 1 : 0;
}

CurlTransfer::CurlTransfer(CurlSockets& sockets, const CurlLimits& limits)
    : handle_(curl_easy_init()), ok_(handle_ != nullptr) {
    Set(CURLOPT_ERRORBUFFER, errorText_);
    Set(CURLOPT_PROTOCOLS_STR, limits.protocol);
    Set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    Set(CURLOPT_SSL_VERIFYPEER, 1L);
    Set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caFile.empty()) Set(CURLOPT_CAINFO, limits.caFile.c_str());
    Set(CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    Set(CURLOPT_TIMEOUT, limits.transferTimeoutSeconds);
    Set(CURLOPT_FORBID_REUSE, limits.reuseConnections ? 0L : 1L);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_QUICK_EXIT, 1L);
    Set(CURLOPT_OPENSOCKETFUNCTION, &CurlSockets::Open);
    Set(CURLOPT_OPENSOCKETDATA, &sockets);
    Set(CURLOPT_CLOSESOCKETFUNCTION, &CurlSockets::Close);
    Set(CURLOPT_CLOSESOCKETDATA, &sockets);
    Set(CURLOPT_XFERINFOFUNCTION, &CurlSockets::Progress);
    Set(CURLOPT_XFERINFODATA, &sockets);
    Set(CURLOPT_NOPROGRESS, 0L);
}

CurlTransfer::~CurlTransfer() {
    // The handle first: it may still point at the lists.
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
    for (const auto& entry : lists_) curl_slist_free_all(entry.second);
}

void CurlTransfer::SetList(CURLoption option, const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const std::string& item : items) {
        curl_slist* more = curl_slist_append(list, item.c_str());
        if (more == nullptr) {
            curl_slist_free_all(list);
            ok_ = false;
            return;
        }
        list = more;
    }
    Set(option, list);
    for (auto& [held, old] : lists_)
        if (held == option) {
            curl_slist_free_all(old);
            old = list;
            return;
        }
    lists_.emplace_back(option, list);
}

std::string CurlTransfer::Perform() {
    if (handle_ == nullptr) return "could not start a transfer";
    if (!ok_) return "could not set up the transfer";
    errorText_[0] = '\0';  // a message of an earlier Perform is no longer true
    const CURLcode code = curl_easy_perform(handle_);
    if (code == CURLE_OK) return "";
    return errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code);
}

long CurlTransfer::ResponseCode() const {
    long status = 0;
    if (handle_ != nullptr) curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

long long CurlTransfer::RetryAfterSeconds() const {
    curl_off_t seconds = 0;
    if (handle_ == nullptr || curl_easy_getinfo(handle_, CURLINFO_RETRY_AFTER, &seconds) != CURLE_OK) return -1;
    // libcurl reports 0 both for "Retry-After: 0" and for no header at all;
    // either way there is nothing to wait for beyond the usual.
    return seconds > 0 ? static_cast<long long>(seconds) : -1;
}

}  // namespace platform
