// build/glintora: reads the flags, sets up saves, settings and services
// (services.h), then makes the engine and runs it in the window or headless
// (game_run.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "app/options.h"
#include "app/services.h"
#include "platform/system/settings.h"
#include "platform/window/window_runtime.h"

namespace {

int Fail(const std::string& message) {
    std::cerr << "glintora: " << message << "\n";
    return 2;
}

// Whatever is still queued gets a last try; a run that could not save must
// not end as if it had.
int EndOfRun(app::Services& services, int code) {
    if (!services.prefs->Commit()) {
        std::cerr << "glintora: progress could not be saved: " << services.prefs->SaveProblem() << " ("
                  << services.prefs->QueuedWrites() << " values are lost)\n";
        return 3;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    app::Options opt;
    try {
        opt = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const app::UsageError& e) {
        std::cerr << "glintora: " << e.what() << "\n" << app::UsageText();
        return 2;
    }
    if (opt.help) {
        std::cout << app::UsageText();
        return 0;
    }

    try {
#ifdef __EMSCRIPTEN__
        // In a page main returns at once and the browser calls the frames;
        // the run, its services and its end outlive this function.
        auto* services = new app::Services(opt);  // kept for as long as the page lives
        app::StartGameInPage(opt, *services, [services](int code) { return EndOfRun(*services, code); });
        return 0;
#else
        app::Services services(opt);
        return EndOfRun(services, app::RunGame(opt, services));
#endif
    } catch (const app::LaunchError& e) {
        return Fail(e.what());
    } catch (const platform::ConfigError& e) {
        return Fail(e.what());
    } catch (const platform::WindowError& e) {
        return Fail(e.what());
    }
}
