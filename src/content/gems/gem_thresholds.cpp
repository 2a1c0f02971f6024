// JSON reading with one error message per way a file can be wrong.
#include "content/gems/gem_thresholds.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/system/settings.h"

namespace content {
namespace {

// Throws on every path, so the checks below can stand as plain guards: code after a failed check
// never runs, and no caller needs a return of its own.
[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw platform::ConfigError(source + ": " + what);
}

// The order of the checks matters: indexing a const json object with an absent key is undefined,
// so contains() has to come first.
float Number(const nlohmann::json& entry, const char* key, const std::string& source, std::size_t i) {
    std::string where = "gems[" + std::to_string(i) + "].\"" + key + "\"";
    if (!entry.contains(key)) Fail(source, where + " is missing");
    if (!entry[key].is_number()) Fail(source, where + " must be a number");
    double d = entry[key].get<double>();
    if (!std::isfinite(d) || d > std::numeric_limits<float>::max())
        Fail(source, where + " must be a finite number in float range");
    float v = static_cast<float>(d);
    // Tested on the float, not the double, so a tiny positive value such as 1e-60, which rounds to
    // 0 in float, is refused along with zero and negatives.
    if (!(v > 0)) Fail(source, where + " must be above 0");
    return v;
}

// Only an absent key gives the default; a present but malformed colour, null included, is an
// error.
platform::Color BodyColor(const nlohmann::json& entry, const std::string& source, std::size_t i) {
    if (!entry.contains("color")) return kDiamondWhite;
    std::string where = "gems[" + std::to_string(i) + "].\"color\"";
    const nlohmann::json& c = entry["color"];
    // A value that is not a string becomes empty text and so fails the length test below with the
    // same message.
    std::string text = c.is_string() ? c.get<std::string>() : "";
    bool hex = text.size() == 7 && text[0] == '#';
    for (std::size_t k = 1; hex && k < text.size(); ++k) hex = std::isxdigit(static_cast<unsigned char>(text[k])) != 0;
    if (!hex) Fail(source, where + " must be a colour written \"#rrggbb\"");
    // The digits are already checked, so stoul cannot throw here: "#1a2b3c" gives 0x1a2b3c.
    return platform::Color::Hex(static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16)));
}

}  // namespace

GemThresholdLists ParseGemThresholds(std::string_view json, const std::string& source,
                                     const std::vector<std::string>& templateNames) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line turns into a ConfigError.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) Fail(source, "not valid JSON");
    if (!doc.is_object() || !doc.contains("gems")) Fail(source, "the list \"gems\" is missing");
    const nlohmann::json& gems = doc["gems"];
    if (!gems.is_array()) Fail(source, "\"gems\" must be a list");
    // Only too few entries are refused. Extra ones past the templates skip the name comparison
    // below but are otherwise checked and returned like the rest.
    if (gems.size() < templateNames.size())
        Fail(source, "the list \"gems\" has " + std::to_string(gems.size()) + " entries, but there are " +
                         std::to_string(templateNames.size()) + " gem templates");

    GemThresholdLists out;
    for (std::size_t i = 0; i < gems.size(); ++i) {
        const nlohmann::json& g = gems[i];
        std::string where = "gems[" + std::to_string(i) + "]";
        if (!g.is_object()) Fail(source, where + " must be an object");
        if (!g.contains("name") || !g["name"].is_string()) Fail(source, where + ".\"name\" is missing");
        std::string name = g["name"].get<std::string>();
        if (i < templateNames.size() && name != templateNames[i])
            Fail(source, where + ".\"name\" is \"" + name + "\" but gem template " + std::to_string(i) + " is \"" +
                             templateNames[i] + "\"");
        float success = Number(g, "success_threshold", source, i);
        float fail = Number(g, "fail_threshold", source, i);
        // Equal thresholds are refused too: grinding lowers the measure, so success has to be
        // reached before failure.
        if (fail >= success)
            Fail(source, where + ".\"fail_threshold\" must be below its \"success_threshold\"");
        // The four lists grow together, so one index means the same gem in each.
        out.names.push_back(std::move(name));
        out.success.push_back(success);
        out.fail.push_back(fail);
        out.colors.push_back(BodyColor(g, source, i));
    }
    return out;
}

GemThresholdLists LoadGemThresholds(const std::filesystem::path& file, const std::vector<std::string>& templateNames) {
    std::ifstream in(file);
    if (!in) Fail(file.string(), "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // An empty file arrives here as empty text and is reported as invalid JSON.
    return ParseGemThresholds(text.str(), file.string(), templateNames);
}

std::filesystem::path DefaultGemThresholdsFile() { return std::filesystem::path(GLINTORA_ASSETS_DIR) / "gems.json"; }

}  // namespace content
