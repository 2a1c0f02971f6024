/*
 * Joins C++ to the hosting page: EM_JS bodies run as JavaScript against functions and a flag the
 * page may set on Emscripten's Module, and the public functions wrap them in C++ types.
 */
#include "platform/web/browser_services.h"

#include <emscripten.h>

#include "platform/storage/saved_data.h"

namespace platform {
namespace {

EM_JS(void, AskPageToStoreDataFolder, (), {
    if (Module.glintoraStoreDataFolder) Module.glintoraStoreDataFolder();
});

// A page without the hook answers 0, the same as a hook that declines.
EM_JS(int, PageBetweenLevels, (), {
    return Module.glintoraBetweenLevels && Module.glintoraBetweenLevels() ? 1 : 0;
});

EM_JS(int, PageSaysReopenedBetweenLevels, (), {
    return Module.glintoraReopenedBetweenLevels ? 1 : 0;
});

// Both strings are copied out of wasm memory before this returns, so the caller's buffers may go
// while the request runs. fetch does not reject on an HTTP error status, hence the separate check
// of r.ok.
EM_JS(void, PostFromPage, (const char* url, const char* body), {
    const target = UTF8ToString(url);
    fetch(target, {method: 'POST', headers: {'Content-Type': 'application/json'}, body: UTF8ToString(body)})
        .then((r) => { if (!r.ok) console.error('Error the review relay answered ' + r.status); })
        .catch((e) => console.error('Error the review relay cannot be reached: ' + e));
});

}  // namespace

void KeepSavedDataInBrowserStorage() { SetSavedDataListener([] { AskPageToStoreDataFolder(); }); }

bool OfferPageUpdate() { return PageBetweenLevels() != 0; }

bool PageReopenedBetweenLevels() { return PageSaysReopenedBetweenLevels() != 0; }

void PostJsonFromPage(const std::string& url, const std::string& body) { PostFromPage(url.c_str(), body.c_str()); }

}  // namespace platform
