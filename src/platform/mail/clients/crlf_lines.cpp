/*
 * Copies the text in one pass, looking one character past each CR so that an existing pair is not
 * doubled.
 */
#include "platform/mail/clients/crlf_lines.h"

namespace platform {

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // "\r\n" gives one break, "\n\r" two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
