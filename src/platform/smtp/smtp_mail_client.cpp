// libcurl's SMTP transfer blocks while it waits for server replies, even under
// its multi interface, so each transfer runs on a worker thread. To stop it at
// once the client records every socket libcurl opens and shuts them down; the
// progress callback alone reacts only after a second or more.
#include "smtp_mail_client.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "../log.h"
#include "mail_text.h"

namespace platform {
namespace {

std::once_flag curlInitOnce;
bool curlReady = false;

// Everything a transfer needs, checked and built before it is queued.
struct Job {
    std::string url;
    std::string user;
    std::string password;
    std::string caFile;
    std::string from;
    std::string to;
    std::string payload;
    std::string subjectForLog;
    long connectTimeout = 15;
    long transferTimeout = 60;
    long responseTimeout = 20;
};

struct Upload {
    const std::string* payload = nullptr;
    std::size_t sent = 0;
};

size_t ReadPayload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    const std::size_t n = std::min(size * count, upload->payload->size() - upload->sent);
    upload->payload->copy(buffer, n, upload->sent);
    upload->sent += n;
    return n;
}

long Seconds(int value, long fallback) { return value > 0 ? value : fallback; }

}  // namespace

struct SmtpMailClient::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    std::thread worker;

    // Read by libcurl's callbacks on the worker; set once by the destructor.
    std::atomic<bool> abort{false};
    std::mutex socketMutex;
    std::set<curl_socket_t> sockets;

    std::mt19937_64 tagRandom{std::random_device{}()};

    void Run();
    std::string Transfer(const Job& job);  // empty on success, else the reason

    static curl_socket_t OpenSocket(void* client, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<State*>(client);
        std::lock_guard lock(self->socketMutex);
        // Checked under the same lock the destructor takes to shut sockets
        // down, so no socket can be opened after that sweep.
        if (self->abort) return CURL_SOCKET_BAD;
        const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0) return CURL_SOCKET_BAD;
        self->sockets.insert(fd);
        return fd;
    }

    static int CloseSocket(void* client, curl_socket_t fd) {
        auto* self = static_cast<State*>(client);
        {
            // Forgotten before it is closed, so a reused descriptor number is
            // never shut down by mistake.
            std::lock_guard lock(self->socketMutex);
            self->sockets.erase(fd);
        }
        return close(fd);
    }

    static int Progress(void* client, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<State*>(client)->abort ? 1 : 0;
    }
};

SmtpMailClient::SmtpMailClient() : state_(std::make_unique<State>()) {
    std::call_once(curlInitOnce, [] { curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

SmtpMailClient::~SmtpMailClient() {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped = state_->queue.size();
        state_->queue.clear();
    }
    state_->abort = true;
    {
        std::lock_guard lock(state_->socketMutex);
        for (const curl_socket_t fd : state_->sockets) shutdown(fd, SHUT_RDWR);
    }
    state_->wake.notify_all();
    if (state_->worker.joinable()) state_->worker.join();
    for (std::size_t i = 0; i < dropped; ++i) DebugLog("Error sending mail: not sent, the game was closing");
}

void SmtpMailClient::SendAsync(const MailMessage& message, const SmtpAccount& account) {
    if (!curlReady) throw std::runtime_error("mail is unavailable: libcurl failed to initialise");
    if (account.host.empty()) throw std::runtime_error("mail server not set");
    if (!mailtext::IsPlainHost(account.host)) throw std::runtime_error("mail server is not a plain host name");
    if (account.port < 1 || account.port > 65535) throw std::runtime_error("mail server port out of range");
    if (account.user.empty()) throw std::runtime_error("mail user name not set");
    for (const char c : account.user) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) throw std::runtime_error("bad character in mail user name");
    }
    if (account.password.empty()) throw std::runtime_error("mail password not set");
    if (message.from.empty()) throw std::runtime_error("mail sender not set");
    if (message.to.empty()) throw std::runtime_error("mail recipient not set");
    // libcurl puts these into MAIL FROM and RCPT TO as they are: a CR or LF
    // here would be a second SMTP command.
    if (!mailtext::IsPlainAddress(message.from)) throw std::runtime_error("bad mail sender address");
    if (!mailtext::IsPlainAddress(message.to)) throw std::runtime_error("bad mail recipient address");

    Job job;
    job.url = "smtp://" + account.host + ":" + std::to_string(account.port);
    job.user = account.user;
    job.password = account.password;
    job.caFile = account.caFile;
    job.from = message.from;
    job.to = message.to;
    job.connectTimeout = Seconds(account.connectTimeoutSeconds, 15);
    job.transferTimeout = Seconds(account.transferTimeoutSeconds, 60);
    job.responseTimeout = Seconds(account.serverResponseTimeoutSeconds, 20);
    job.subjectForLog = mailtext::CleanText(message.subject);

    std::lock_guard lock(state_->mutex);
    char tag[48];
    std::snprintf(tag, sizeof tag, "%llx.%016llx", static_cast<unsigned long long>(std::time(nullptr)),
                  static_cast<unsigned long long>(state_->tagRandom()));
    job.payload = mailtext::ComposeMessage(message, std::time(nullptr), tag);
    if (state_->stopping) throw std::runtime_error("mail client is shutting down");
    state_->queue.push_back(std::move(job));
    // Started on first use, so a run that never sends mail has no extra thread.
    if (!state_->worker.joinable()) state_->worker = std::thread([s = state_.get()] { s->Run(); });
    state_->wake.notify_one();
}

void SmtpMailClient::State::Run() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        const Job job = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        const std::string error = Transfer(job);
        if (error.empty()) {
            DebugLog("Mail sent: \"" + job.subjectForLog + "\"");
        } else if (abort) {
            DebugLog("Error sending mail: stopped, the game was closing");
        } else {
            DebugLog("Error sending mail: " + error);
        }
        lock.lock();
    }
}

std::string SmtpMailClient::State::Transfer(const Job& job) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return "could not start a transfer";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + job.to + ">").c_str());
    Upload upload{&job.payload, 0};
    char errorText[CURL_ERROR_SIZE] = {};

    bool ok = recipients != nullptr;
    const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK; };
    set(CURLOPT_ERRORBUFFER, errorText);
    set(CURLOPT_URL, job.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "smtp");
    // smtp:// on the submission port means STARTTLS; ALL refuses a server
    // that does not offer it instead of going on in clear text.
    set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) set(CURLOPT_CAINFO, job.caFile.c_str());
    set(CURLOPT_USERNAME, job.user.c_str());
    set(CURLOPT_PASSWORD, job.password.c_str());
    set(CURLOPT_MAIL_FROM, ("<" + job.from + ">").c_str());
    set(CURLOPT_MAIL_RCPT, recipients);
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_READFUNCTION, &ReadPayload);
    set(CURLOPT_READDATA, &upload);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.payload.size()));
    set(CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    set(CURLOPT_TIMEOUT, job.transferTimeout);
    // Without these two a failed wait for the reply after the message leaves
    // the connection cached, and cleanup then waits up to 120 s for QUIT.
    set(CURLOPT_SERVER_RESPONSE_TIMEOUT, job.responseTimeout);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_OPENSOCKETFUNCTION, &State::OpenSocket);
    set(CURLOPT_OPENSOCKETDATA, this);
    set(CURLOPT_CLOSESOCKETFUNCTION, &State::CloseSocket);
    set(CURLOPT_CLOSESOCKETDATA, this);
    set(CURLOPT_XFERINFOFUNCTION, &State::Progress);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_NOPROGRESS, 0L);

    std::string error;
    if (!ok) {
        error = "could not set up the transfer";
    } else if (const CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
        error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(recipients);
    return error;
}

}  // namespace platform
