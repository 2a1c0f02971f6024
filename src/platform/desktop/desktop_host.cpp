// The host as a native program: its platform's name, and a data folder that
// the file system keeps by itself.
#include "platform/system/host.h"

namespace platform {

const char* HostName() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__linux__)
    return "linux";
#else
    return "other";
#endif
}

bool HostIsPage() { return false; }

void KeepDataFolderWithTheHost() {}

bool HostBetweenLevels() { return false; }

bool HostReopenedBetweenLevels() { return false; }

}  // namespace platform
