/*
 * Checks addresses and hosts, cleans and encodes text, and assembles a complete mail as one
 * string. Subject text is split into whole UTF-8 characters, cleaned, then either kept as ASCII or
 * packed into base64 words; the body goes through base64 in full. ComposeMessage joins these
 * pieces but does not check the addresses itself, so IsPlainAddress has to pass first. Nothing
 * here keeps state between calls.
 */
#include "platform/smtp/mail_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/mail/clients/crlf_lines.h"

namespace platform::mailtext {
namespace {

// The dot is absent on purpose, since IsDotAtom handles it separately. Bytes from 0x80 up match
// nothing, so non-ASCII text is refused.
bool IsAtext(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    constexpr std::string_view kSpecials = "!#$%&'*+-/=?^_`{|}~";
    return kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

// Explicit ranges keep the answer independent of the locale, unlike isalnum.
bool IsLetterOrDigit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// atext runs separated by single dots, no dot at either end.
bool IsDotAtom(std::string_view s) {
    // Refusing a leading dot here also guarantees that s[i - 1] exists when the loop meets a dot.
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '.') {
            if (s[i - 1] == '.') return false;
        } else if (!IsAtext(c)) {
            return false;
        }
    }
    return true;
}

// Walks the labels between dots: each needs 1 to 63 characters and no hyphen at either end. "a..b"
// and a trailing dot both produce an empty label and fail. Dotted IPv4 addresses pass, as digits
// are ordinary label characters.
bool IsDomainName(std::string_view s) {
    if (s.empty() || s.size() > 253) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = s.find('.', start);
        const std::string_view label = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char ch : label) {
            if (!IsLetterOrDigit(static_cast<unsigned char>(ch)) && ch != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when there
// is none (stray continuation byte, overlong form, surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view s, std::size_t i, std::uint32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    // The lowest code point that needs this many bytes; anything below it is an overlong form,
    // such as C0 80 for 0.
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

// The subject split into whole characters, each already cleaned, so an
// encoded-word never ends in the middle of one.
std::vector<std::string> CleanCharacters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = SequenceLength(text, i, codePoint);
        if (length == 0) {
            characters.emplace_back("\xEF\xBF\xBD");
            // Moves on by a single byte so a valid character right after a broken one is kept. A
            // cut-off E2 82 at the end therefore yields two replacement characters.
            ++i;
            continue;
        }
        // Tests the code point, not the byte, because C1 controls take two bytes in UTF-8; such a
        // pair becomes one space.
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
        characters.emplace_back(control ? std::string(" ") : std::string(text.substr(i, length)));
        i += length;
    }
    return characters;
}

}  // namespace

bool IsPlainAddress(std::string_view address) {
    if (address.size() > 254) return false;
    const std::size_t at = address.find('@');
    // Exactly one @ is allowed. An empty part on either side is refused by the checks below.
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = address.substr(0, at);
    return local.size() <= 64 && IsDotAtom(local) && IsDomainName(address.substr(at + 1));
}

bool IsPlainHost(std::string_view host) {
    // "[]" is too short for this branch and then fails as a domain name.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string_view inside = host.substr(1, host.size() - 2);
        for (const char ch : inside) {
            const auto c = static_cast<unsigned char>(ch);
            const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex && c != ':' && c != '.') return false;
        }
        return inside.find(':') != std::string_view::npos;
    }
    return IsDomainName(host);
}

// The result can be longer than the input, since one broken byte becomes three.
std::string CleanText(std::string_view text) {
    std::string cleaned;
    for (const std::string& c : CleanCharacters(text)) cleaned += c;
    return cleaned;
}

std::string EncodeSubject(std::string_view subject) {
    const std::vector<std::string> characters = CleanCharacters(subject);
    std::string cleaned;
    bool ascii = true;
    for (const std::string& c : characters) {
        cleaned += c;
        // After cleaning, one-byte characters are exactly the ASCII ones; the replacement
        // character has three bytes.
        ascii = ascii && c.size() == 1;
    }
    // "Subject: " plus the text stays within the 78 columns mail readers like,
    // and text that merely looks like an encoded-word must not be read as one.
    if (ascii && cleaned.size() <= 69 && cleaned.find("=?") == std::string::npos) return cleaned;

    // 42 bytes give 56 base64 characters: "Subject: =?UTF-8?B?...?=" is 77 columns.
    constexpr std::size_t kBytesPerWord = 42;
    std::string encoded;
    std::string chunk;
    const auto flush = [&] {
        // Header folding: a line break followed by a space continues the header. Decoders drop
        // that gap between neighbouring encoded-words, so the text joins up again.
        if (!encoded.empty()) encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + Base64(chunk) + "?=";
        chunk.clear();
    };
    for (const std::string& c : characters) {
        // Flushes before the limit is crossed, so a word can fall short: with 41 bytes held, a
        // two-byte character starts the next one.
        if (chunk.size() + c.size() > kBytesPerWord) flush();
        chunk += c;
    }
    // The loop flushes only to make room, so the last word is still pending here.
    if (!chunk.empty()) flush();
    return encoded;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes costs four characters: 4 bytes reserve (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The unsigned char casts stop bytes from 0x80 up from being sign-extended over the other
        // bytes of the group.
        const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two leftover bytes are padded with zero bits and "=". "M" is 0x4D0000, whose top
        // two groups are 19 and 16, giving "TQ==".
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string FormatDate(std::time_t when) {
    // Fixed tables indexed by tm_wday and tm_mon, because strftime would take the names from the
    // current locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string ComposeMessage(const MailMessage& message, std::time_t when, std::string_view uniqueTag) {
    // These are views into message.from, which must outlive them. The address is copied into the
    // headers as it stands, so the caller's check is what keeps line breaks out.
    const std::string_view from = message.from;
    const std::string_view domain = from.substr(from.find('@') + 1);
    const std::string subject = EncodeSubject(message.subject);

    std::string out;
    out += "Date: " + FormatDate(when) + "\r\n";
    out += "From: " + message.from + "\r\n";
    out += "To: " + message.to + "\r\n";
    // An empty subject gets no space after the colon, which avoids trailing white space on the
    // line.
    out += subject.empty() ? std::string("Subject:\r\n") : "Subject: " + subject + "\r\n";
    // Uniqueness rests on uniqueTag alone; the sender's domain just completes the identifier.
    out += "Message-ID: <" + std::string(uniqueTag) + "@" + std::string(domain) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    // base64 keeps the review from carrying lines of its own (no header
    // continuation, no SMTP end marker, no 998-byte line limit).
    out += "Content-Transfer-Encoding: base64\r\n";
    // This blank line ends the headers and must come after the last of them.
    out += "\r\n";
    // Line endings have to be settled before encoding, as they are hidden inside the base64
    // afterwards.
    const std::string body = Base64(WithCrLf(message.body));
    // Cuts the body into lines of at most 76 characters, the MIME limit: 100 characters become 76
    // and 24. An empty body adds no line.
    for (std::size_t i = 0; i < body.size(); i += 76) out += body.substr(i, 76) + "\r\n";
    return out;
}

}  // namespace platform::mailtext
