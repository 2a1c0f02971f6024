// The mail client this build carries. Exactly one backend defines it, and
// the build links that one: SMTP on a desktop with libcurl (smtp/), the
// player's mail app or the relay in a page (web/), the null client where
// neither exists (offline/).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/mail/mail.h"

namespace platform {

// What a mail client may need from whoever runs the game.
struct MailClientNeeds {
    std::string relayUrl;                           // a page's review relay; empty: the player's mail app
    std::function<void(const std::string&)> openUrl;  // opens a mailto: link with the device
};

std::unique_ptr<MailClient> MakeMailClient(MailClientNeeds needs);

}  // namespace platform
