// A desktop build with libcurl delivers analytics batches over HTTPS.
#include "platform/analytics/pipeline/collector_sink_factory.h"
#include "platform/http/https_batch_sink.h"
#include "platform/system/settings.h"

namespace platform {

std::unique_ptr<BatchSink> MakeCollectorSink(const CollectorSinkRequest& request) {
    if (!IsCollectorUrl(request.url)) throw ConfigError(request.setting + " must be an https:// address");
    CollectorAddress address;
    address.url = request.url;
    address.caFile = request.caFile;
    return std::make_unique<HttpsBatchSink>(std::move(address));
}

}  // namespace platform
