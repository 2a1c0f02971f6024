#include "platform/storage/built_once.h"

namespace platform {

BuiltOnce::Store& BuiltOnce::Instance() {
    // Never destroyed: the content workers may still be painting into it
    // while the process exits.
    static Store& store = *new Store;
    return store;
}

std::size_t BuiltOnce::Builds() {
    Store& s = Instance();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.builds;
}

std::size_t BuiltOnce::Size() {
    Store& s = Instance();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return s.entries.size();
}

void BuiltOnce::Clear() {
    Store& s = Instance();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.entries.clear();
    s.builds = 0;
}

}  // namespace platform
