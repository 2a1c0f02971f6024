/*
 * Sends a message from a web page by one of two routes: SendAsync posts JSON to the relay when a
 * relay address is set, and otherwise opens a mailto: link. The actual sending is left to the
 * callbacks given at construction. The checks run before either callback, so a refused message
 * triggers neither.
 */
#include "platform/mail/clients/browser_mail.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/mail/clients/crlf_lines.h"

namespace platform {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works on bytes, so a two-byte UTF-8 character such as C3 A9 becomes %C3%A9. The bytes are
// unsigned because a negative char would index outside kHex.
std::string PercentEncoded(std::string_view text, std::string_view alsoKept = {}) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (Unreserved(c) || alsoKept.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// substr shortens the count to what is there, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string MailtoUrl(const MailMessage& message) {
    // A '&' or '=' inside the subject or body is escaped, as in "a&b" to "a%26b", and so cannot
    // start another field.
    return "mailto:" + PercentEncoded(message.to, "@") + "?subject=" + PercentEncoded(message.subject) +
           "&body=" + PercentEncoded(WithCrLf(message.body));
}

std::string RelayRequestBody(const MailMessage& message) {
    nlohmann::json j = {{"subject", message.subject}, {"body", message.body}};
    // A review that is not valid UTF-8 still goes out, its bad bytes replaced.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool IsAcceptableRelayUrl(std::string_view url) {
    auto hostFollows = [&](std::string_view scheme) {
        if (!StartsWith(url, scheme)) return false;
        std::string_view rest = url.substr(scheme.size());
        return !rest.empty() && rest.front() != '/' && rest.find_first_of(" \t\r\n") == std::string_view::npos;
    };
    if (hostFollows("https://")) return true;
    if (!hostFollows("http://")) return false;
    std::string_view rest = url.substr(7);
    for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        if (StartsWith(rest, host)) {
            std::string_view after = rest.substr(host.size());
            if (after.empty() || after.front() == ':' || after.front() == '/') return true;
        }
    }
    return false;
}

BrowserMailClient::BrowserMailClient(std::string relayUrl, OpenUrl openUrl, PostJson post)
    : relayUrl_(std::move(relayUrl)), openUrl_(std::move(openUrl)), post_(std::move(post)) {}

// The relay takes precedence and is sent no recipient, so an empty message.to matters only for the
// mailto: link.
void BrowserMailClient::SendAsync(const MailMessage& message, const SmtpAccount&) {
    if (!relayUrl_.empty()) {
        if (!IsAcceptableRelayUrl(relayUrl_))
            throw std::runtime_error("feedback_relay_url must be an https:// address, got \"" + relayUrl_ + "\"");
        post_(relayUrl_, RelayRequestBody(message));
        return;
    }
    if (message.to.empty()) throw std::runtime_error("no feedback address to write to");
    if (message.to.find_first_of("\r\n?&") != std::string::npos)
        throw std::runtime_error("the feedback address \"" + message.to + "\" cannot go into a mail link");
    openUrl_(MailtoUrl(message));
}

}  // namespace platform
