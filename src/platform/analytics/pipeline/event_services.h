// The two services' names in messages, and their places in per-service
// arrays: shared by the pipeline's files.
#pragma once

#include "platform/analytics/pipeline/event_queue.h"

namespace platform {

inline const char* ServiceName(EventService s) { return s == EventService::Analytics ? "analytics" : "attribution"; }
inline int ServiceIndex(EventService s) { return static_cast<int>(s); }

}  // namespace platform
