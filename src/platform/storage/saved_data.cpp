/*
 * Keeps one process-wide callback in a function-local static, built on first use; notifying while
 * none is set does nothing.
 */
#include "platform/storage/saved_data.h"

#include <utility>

namespace platform {
namespace {
std::function<void()>& Listener() {
    static std::function<void()> listener;
    return listener;
}
}  // namespace

void SetSavedDataListener(std::function<void()> listener) { Listener() = std::move(listener); }

void NotifySavedDataCommitted() {
    if (Listener()) Listener()();
}

}  // namespace platform
