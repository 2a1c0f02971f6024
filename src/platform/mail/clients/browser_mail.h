// Mail from inside a web page. A page has no sockets for SMTP, and any
// password in it would ship to every player, so the review leaves either
// through the player's own mail app (a mailto: link opened with the device's
// URL service) or, when a relay is configured, as a JSON POST of
// {"subject", "body"} to that address; the relay holds the credentials.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/mail/mail.h"

namespace platform {

// mailto:TO?subject=...&body=... with every byte outside the unreserved set
// percent-encoded (UTF-8 kept as its bytes, line breaks as %0D%0A).
std::string MailtoUrl(const MailMessage& message);

// {"subject": ..., "body": ...} as JSON text.
std::string RelayRequestBody(const MailMessage& message);

// Only https:// relays, or http:// on this machine's loopback (for tests):
// the review must not cross a network in the clear.
bool IsAcceptableRelayUrl(std::string_view url);

class BrowserMailClient final : public MailClient {
public:
    using OpenUrl = std::function<void(const std::string& url)>;
    // Sends `body` to `url` in the background; 2xx counts as sent.
    using PostJson = std::function<void(const std::string& url, const std::string& body)>;

    BrowserMailClient(std::string relayUrl, OpenUrl openUrl, PostJson post);

    // Throws std::runtime_error when the message cannot go out at all (no
    // recipient for a mailto: link, a relay address that is not acceptable).
    // The SMTP account is not used: no password ever reaches a page.
    void SendAsync(const MailMessage& message, const SmtpAccount& account) override;

private:
    std::string relayUrl_;
    OpenUrl openUrl_;
    PostJson post_;
};

}  // namespace platform
