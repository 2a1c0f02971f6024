// Mail ends its lines with CR LF, in a message sent over SMTP as in the body
// of a mailto: link, whatever the player's text used.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every CRLF, lone CR and lone LF becomes CRLF; nothing else changes.
std::string WithCrLf(std::string_view text);

}  // namespace platform
