// A native build without libcurl: no mail leaves the game, and analytics
// events wait in their queue for a build that can deliver them.
#include "platform/analytics/pipeline/collector_sink_factory.h"
#include "platform/mail/mail_client_factory.h"
#include "platform/system/log.h"

namespace platform {

std::unique_ptr<MailClient> MakeMailClient(MailClientNeeds) { return std::make_unique<NullMailClient>(); }

std::unique_ptr<BatchSink> MakeCollectorSink(const CollectorSinkRequest& request) {
    DebugWarning(request.setting + " is set, but this build cannot reach a collector; its events stay queued");
    return nullptr;
}

}  // namespace platform
