// The text of a feedback mail: address and host checks, the header block and
// the base64 body. Pure functions, no network and no libcurl, so the rules that
// keep a player's text from turning into headers or SMTP commands are testable
// on their own. Does not dot-stuff: the transfer does that.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "platform/mail/mail.h"

namespace platform::mailtext {

// A plain addr-spec, local@domain, nothing around it: a dot-atom local part and
// a domain of letters, digits and hyphens. Quoted local parts, domain literals,
// display names, non-ASCII and every control byte are refused.
bool IsPlainAddress(std::string_view address);

// A host name or IPv4 address as above, or a bracketed IPv6 literal; nothing
// that could change the meaning of the URL it is put into.
bool IsPlainHost(std::string_view host);

// Text fit for one header line or log line: control bytes (C0, DEL, C1)
// become spaces and broken UTF-8 becomes U+FFFD.
std::string CleanText(std::string_view text);

// The subject header's value: control bytes become spaces, broken UTF-8 becomes
// U+FFFD, and anything that is not short plain ASCII is sent as folded UTF-8
// encoded-words. The result never holds a CR or LF except the folds it adds.
std::string EncodeSubject(std::string_view subject);

std::string Base64(std::string_view bytes);

// "Tue, 22 Dec 2026 20:11:33 +0000", always in UTC and English.
std::string FormatDate(std::time_t when);

// The whole message with CRLF line endings, headers Date, From, To, Subject,
// Message-ID, MIME-Version, Content-Type and Content-Transfer-Encoding, then
// the body in base64. Expects from and to to pass IsPlainAddress; uniqueTag
// must be made of atext characters (it becomes the left part of Message-ID).
std::string ComposeMessage(const MailMessage& message, std::time_t when, std::string_view uniqueTag);

}  // namespace platform::mailtext
