// The sink that carries analytics batches to a collector, as this build can.
// Exactly one backend defines it, and the build links that one: HTTPS
// through libcurl on a desktop (http/); the page and a build without libcurl
// cannot reach a collector (web/, offline/).
#pragma once

#include <memory>
#include <string>

#include "platform/analytics/pipeline/event_delivery.h"

namespace platform {

struct CollectorSinkRequest {
    std::string url;      // as the settings give it; never empty here
    std::string caFile;   // trust anchor instead of the system store; empty: the system store
    std::string setting;  // "SOURCE: KEY", for messages about the address
};

// Throws ConfigError for an address the sink refuses. Returns null when this
// build has no way to a collector: the events then stay queued, bounded as
// ever, and one warning says so.
std::unique_ptr<BatchSink> MakeCollectorSink(const CollectorSinkRequest& request);

}  // namespace platform
