// libcurl's SMTP transfer blocks while it waits for server replies, even under
// its multi interface, so each transfer runs on a worker thread. To stop it at
// once the client shuts down the sockets its transfers opened
// (curl/curl_transfer.h).
#include "platform/smtp/smtp_mail_client.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "platform/curl/curl_transfer.h"
#include "platform/smtp/mail_text.h"
#include "platform/system/log.h"

namespace platform {
namespace {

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

// Whether the session logged in, followed in libcurl's own record of the
// dialogue. With a user name and password set, libcurl skips the login when
// the server offers none (no AUTH line after STARTTLS) and goes on to send
// the mail as if it had logged in; nothing in its options forbids that.
struct LoginWatch {
    bool startedTls = false;
    bool askedAfterTls = false;  // EHLO sent over TLS
    bool knownAfterTls = false;  // and fully answered
    bool offered = false;        // an AUTH line in that answer
    bool loggedIn = false;       // the server answered 235 to our AUTH
    bool heldBack = false;       // the message was kept from the server

    static bool Starts(std::string_view line, std::string_view word) {
        if (line.size() < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
        return true;
    }
    // Only the first words of a line are looked at; what follows AUTH (the
    // credentials) is never kept.
    void Line(curl_infotype type, std::string_view line) {
        if (type == CURLINFO_HEADER_OUT) {
            if (Starts(line, "STARTTLS")) startedTls = true;
            if (Starts(line, "EHLO") && startedTls) {
                askedAfterTls = true;
                offered = false;
            }
        } else if (type == CURLINFO_HEADER_IN) {
            if (askedAfterTls && !knownAfterTls) {
                if (Starts(line, "250-AUTH") || Starts(line, "250 AUTH")) offered = true;
                if (Starts(line, "250 ")) knownAfterTls = true;
            }
            if (Starts(line, "235")) loggedIn = true;
        }
    }
    bool NoLoginOffered() const { return knownAfterTls && !offered && !loggedIn; }
    static int Seen(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
        std::string_view text(data, size);
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            static_cast<LoginWatch*>(self)->Line(type, text.substr(0, end));
            text.remove_prefix(std::min(end + 1, text.size()));
        }
        return 0;
    }
};

struct Upload {
    const std::string* payload = nullptr;
    std::size_t sent = 0;
    LoginWatch* login = nullptr;
};

size_t ReadPayload(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    // Asked for the message only once the server said to send it: without a
    // login, not a byte of it goes (the server gets no end of data and
    // keeps nothing).
    if (!upload->login->loggedIn) {
        upload->login->heldBack = true;
        return CURL_READFUNC_ABORT;
    }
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

    // Aborted once, by the destructor.
    CurlSockets sockets;

    std::mt19937_64 tagRandom{std::random_device{}()};

    void Run();
    std::string Transfer(const Job& job);  // empty on success, else the reason
};

SmtpMailClient::SmtpMailClient() : state_(std::make_unique<State>()) { CurlReady(); }

SmtpMailClient::~SmtpMailClient() {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped = state_->queue.size();
        state_->queue.clear();
    }
    state_->sockets.Abort();
    state_->wake.notify_all();
    if (state_->worker.joinable()) state_->worker.join();
    for (std::size_t i = 0; i < dropped; ++i) DebugLog("Error sending mail: not sent, the game was closing");
}

void SmtpMailClient::SendAsync(const MailMessage& message, const SmtpAccount& account) {
    if (!CurlReady()) throw std::runtime_error("mail is unavailable: libcurl failed to initialise");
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
        } else if (sockets.Aborted()) {
            DebugLog("Error sending mail: stopped, the game was closing");
        } else {
            DebugLog("Error sending mail: " + error);
        }
        lock.lock();
    }
}

std::string SmtpMailClient::State::Transfer(const Job& job) {
    CurlLimits limits;
    limits.protocol = "smtp";
    limits.caFile = job.caFile;
    limits.connectTimeoutSeconds = job.connectTimeout;
    limits.transferTimeoutSeconds = job.transferTimeout;
    LoginWatch login;
    Upload upload{&job.payload, 0, &login};
    CurlTransfer send(sockets, limits);
    send.Set(CURLOPT_VERBOSE, 1L);  // to the watch only: nothing is printed
    send.Set(CURLOPT_DEBUGFUNCTION, &LoginWatch::Seen);
    send.Set(CURLOPT_DEBUGDATA, &login);
    send.Set(CURLOPT_URL, job.url.c_str());
    // smtp:// on the submission port means STARTTLS; ALL refuses a server
    // that does not offer it instead of going on in clear text.
    send.Set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    send.Set(CURLOPT_USERNAME, job.user.c_str());
    send.Set(CURLOPT_PASSWORD, job.password.c_str());
    send.Set(CURLOPT_MAIL_FROM, ("<" + job.from + ">").c_str());
    send.SetList(CURLOPT_MAIL_RCPT, {"<" + job.to + ">"});
    send.Set(CURLOPT_UPLOAD, 1L);
    send.Set(CURLOPT_READFUNCTION, &ReadPayload);
    send.Set(CURLOPT_READDATA, &upload);
    send.Set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.payload.size()));
    // Without this (and the shared FORBID_REUSE) a failed wait for the reply
    // after the message leaves the connection cached, and cleanup then waits
    // up to 120 s for QUIT.
    send.Set(CURLOPT_SERVER_RESPONSE_TIMEOUT, job.responseTimeout);
    const std::string error = send.Perform();
    if (login.NoLoginOffered()) {
        if (login.heldBack || error.empty())
            return "not sent: the server offered no login after STARTTLS, though a user name and password are set";
        // The server's own refusal follows from the missing login and is told as such.
        return "the server offered no login after STARTTLS, so none was made, and it refused the mail: " + error;
    }
    return error;
}

}  // namespace platform
