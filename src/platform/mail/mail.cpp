/*
 * Counts and logs each message instead of sending it; only the subject is logged.
 */
#include "platform/mail/mail.h"

#include "platform/system/log.h"

namespace platform {

void NullMailClient::SendAsync(const MailMessage& message, const SmtpAccount&) {
    ++sent;
    DebugLog("Mail not sent (no mail client in this build): \"" + message.subject + "\"");
}

}  // namespace platform
