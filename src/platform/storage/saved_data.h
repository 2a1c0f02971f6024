// A notice that something was committed to the data folder. Natively the
// file system already keeps what was written; in the browser the data folder
// is a copy in memory that must be written back to the page's storage, and
// this notice is what tells it to. The store and the logs raise it after each
// committed write; whoever runs the game may listen (one listener).
#pragma once

#include <functional>

namespace platform {

void SetSavedDataListener(std::function<void()> listener);
void NotifySavedDataCommitted();

}  // namespace platform
