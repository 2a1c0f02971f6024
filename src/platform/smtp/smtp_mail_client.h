// The real mail client: SMTP submission through libcurl on one background
// worker thread, messages sent one after another in the order given. STARTTLS
// is required before authentication and the server certificate is checked;
// a server that offers no login after STARTTLS never gets the message; there
// is no fallback to clear text, no retry and no storage of unsent mail.
// Keep one instance for the whole run (the popup's scene is reloaded as soon
// as it hides); destroying it stops a send under way at once.
#pragma once

#include <memory>

#include "platform/mail/mail.h"

namespace platform {

class SmtpMailClient final : public MailClient {
public:
    // The first construction in the process initialises libcurl's global state
    // (once, guarded); construct it on the main thread before other threads
    // use libcurl. libcurl's global state is never torn down.
    SmtpMailClient();
    // Aborts the send under way (its sockets are shut down) and drops queued
    // messages, logging each as an error; returns in well under a second.
    ~SmtpMailClient() override;
    SmtpMailClient(const SmtpMailClient&) = delete;
    SmtpMailClient& operator=(const SmtpMailClient&) = delete;

    // Checks the settings and addresses and builds the message on the caller's
    // thread (std::runtime_error with a short message when unusable), then
    // queues it and returns. The worker logs "Mail sent: ..." or "Error sending
    // mail: ..."; the password never appears in the log.
    void SendAsync(const MailMessage& message, const SmtpAccount& account) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
