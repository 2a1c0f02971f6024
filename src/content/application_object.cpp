/*
 * Builds two objects in the engine's application scene: one carrying the statistics component, set
 * up from the settings, and one carrying the banner for save problems. The banner component gets
 * pointers to the strip and label it works with, and the strip starts hidden.
 */
#include "content/scenes.h"
#include "content/ui/ui_kit.h"
#include "game/save_problem_banner.h"
#include "platform/system/log.h"
#include "statistics/statistic.h"

namespace content {
namespace {

// Above every screen, at the top edge; it lets touches through to what is beneath.
void AddSaveProblemBanner(platform::SceneObject& root) {
    auto& banner = root.AddComponent<SaveProblemBanner>();
    platform::SceneObject& canvas = Canvas(root, "SaveProblemCanvas", 100);
    platform::SceneObject& strip = Panel(canvas, "Strip", Top(0, {540, 56}), platform::Color::Hex(0xb3261e, 0.95f), 0);
    if (auto* img = strip.GetComponent<platform::UiImage>()) img->raycastTarget = false;
    banner.message = &Label(strip, "Message", Center({0, 0}, {520, 50}), "", 20);
    banner.strip = &strip;
    // Only the strip is hidden; the banner component sits on the root, outside it, so hiding the
    // strip leaves the component's own object active.
    strip.Hide();
}

}  // namespace

void CreateApplicationObject(platform::Engine& engine, const platform::Settings& settings) {
    engine.Build([&] {
    platform::SceneObject& app = engine.AppScene().CreateObject("Statistics");
    auto& hub = app.AddComponent<Statistics::Statistic>();
    hub.analyticsService = settings.GetBool("analytics_service", true);
    hub.attributionService = settings.GetBool("attribution_service", true);
    hub.attributionDevKey = settings.GetString("attribution_dev_key");
    // Logs the key's length and not the key itself, enough to tell a missing key from a set one.
    platform::DebugLog("Analytics: event service " + std::string(hub.analyticsService ? "on" : "off") +
                       ", attribution service " + (hub.attributionService ? "on" : "off") +
                       " (developer key of " + std::to_string(hub.attributionDevKey.size()) + " characters)");
    AddSaveProblemBanner(engine.AppScene().CreateObject("SaveProblemBanner"));
    });
}

}  // namespace content
