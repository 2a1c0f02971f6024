// The game's hooks into the page that hosts it (web/shell.html): writing the
// data folder back to the browser's storage, and sending a request.
#pragma once

#include <string>

namespace platform {

// Every commit to the data folder asks the page to write the folder back to
// IndexedDB (the page runs one write at a time and repeats it when more came
// in meanwhile), so a reload or a closed tab keeps what was committed.
void KeepSavedDataInBrowserStorage();

// Tells the page a level starts: a new version of the page waiting in its
// service worker takes over now (the page reloads once the saves are
// stored). True when it does.
bool OfferPageUpdate();
// Whether the page was loaded by that takeover (it says so once per load).
bool PageReopenedBetweenLevels();

// POSTs `body` as application/json to `url` in the background, without a
// thread: the browser carries the request; its outcome goes to the console.
void PostJsonFromPage(const std::string& url, const std::string& body);

}  // namespace platform
