// A desktop build with libcurl sends the review mail over SMTP.
#include "platform/mail/mail_client_factory.h"
#include "platform/smtp/smtp_mail_client.h"

namespace platform {

std::unique_ptr<MailClient> MakeMailClient(MailClientNeeds) { return std::make_unique<SmtpMailClient>(); }

}  // namespace platform
