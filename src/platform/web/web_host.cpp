// The host as a web page: one thread, the data folder written back to the
// page's storage after each commit, the review through the player's mail
// app or the relay, and no way to a collector.
#include "platform/analytics/pipeline/collector_sink_factory.h"
#include "platform/mail/clients/browser_mail.h"
#include "platform/mail/mail_client_factory.h"
#include "platform/system/host.h"
#include "platform/system/log.h"
#include "platform/web/browser_services.h"

namespace platform {

const char* HostName() { return "web"; }

bool HostIsPage() { return true; }

void KeepDataFolderWithTheHost() { KeepSavedDataInBrowserStorage(); }

bool HostBetweenLevels() { return OfferPageUpdate(); }

bool HostReopenedBetweenLevels() { return PageReopenedBetweenLevels(); }

std::unique_ptr<MailClient> MakeMailClient(MailClientNeeds needs) {
    return std::make_unique<BrowserMailClient>(std::move(needs.relayUrl), std::move(needs.openUrl), PostJsonFromPage);
}

std::unique_ptr<BatchSink> MakeCollectorSink(const CollectorSinkRequest& request) {
    // The events stay queued, bounded as ever, for a build that can deliver them.
    DebugWarning(request.setting + " is set, but this build cannot reach a collector; its events stay queued");
    return nullptr;
}

}  // namespace platform
