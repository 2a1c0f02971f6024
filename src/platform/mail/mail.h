// Sending mail: one message over SMTP submission with STARTTLS required and
// user name and password, in the background. SendAsync returns at once; the
// outcome is written to the debug log only. It throws std::runtime_error
// when the send cannot even begin (settings missing, addresses unusable).
#pragma once

#include <string>

namespace platform {

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;  // CR and LF are replaced before sending
    std::string body;     // UTF-8 text; cannot add headers
};

struct SmtpAccount {
    std::string host;       // empty: not configured
    int port = 587;
    std::string user;
    std::string password;   // never logged
    std::string caFile;     // trust anchor used instead of the system store (tests); empty: the system store
    int connectTimeoutSeconds = 15;
    int transferTimeoutSeconds = 60;
    int serverResponseTimeoutSeconds = 20;  // any one reply, including the one after the message
};

class MailClient {
public:
    virtual ~MailClient() = default;
    virtual void SendAsync(const MailMessage& message, const SmtpAccount& account) = 0;
};

// Used where no real client is linked (unit tests): logs and drops.
class NullMailClient final : public MailClient {
public:
    void SendAsync(const MailMessage& message, const SmtpAccount& account) override;
    int sent = 0;
};

}  // namespace platform
