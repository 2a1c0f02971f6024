// `glintora-mesh gems [--file gems.json]`: one JSON line per gem template
// with its rock's size and the thresholds grinding judges it by, each line
// saying whether grinding can meet them (exit 1 when one cannot).
// `glintora-mesh export-gem I DIR`: the rock, the finished cut and the inner
// part of template I as OBJ files for a 3D editor. Neither changes any data.
#include <cctype>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "content/gems/gem_thresholds.h"
#include "content/gems/gems.h"
#include "content/tunables.h"
#include "mesh/obj_io.h"
#include "platform/system/settings.h"

namespace {

// Returns the text wrapped in double quotes, with a backslash put before each quote or backslash
// in it, so a"b comes out as "a\"b".
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Keeps catalogue order, because Gems uses one index for both the catalogue and the threshold
// lists loaded with these names.
std::vector<std::string> TemplateNames() {
    std::vector<std::string> names;
    for (const auto& g : content::GemCatalog()) names.push_back(g.name);
    return names;
}

int Gems(const std::vector<std::string>& args) {
    std::filesystem::path file = content::DefaultAssetsDir() / "gems.json";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing --file with no value fails this test and ends as a usage error; if the flag
        // is repeated, the last path wins.
        if (args[i] == "--file" && i + 1 < args.size())
            file = args[++i];
        else
            return meshtool::UsageError("gems: unexpected argument '" + args[i] + "'");
    }
    content::GemThresholdLists lists;
    try {
        lists = content::LoadGemThresholds(file, TemplateNames());
    } catch (const platform::ConfigError& e) {
        // Exit code 2 means the thresholds could not be loaded, which keeps it apart from 1, where
        // they loaded but some gem fails its check.
        std::cerr << "glintora-mesh: " << e.what() << '\n';
        return 2;
    }
    const auto& gems = content::GemCatalog();
    int faults = 0;
    for (std::size_t i = 0; i < gems.size(); ++i) {
        const content::GemShapes& g = gems[i];
        const float stone = g.stone->BoundsMeasure(), clean = g.clean->BoundsMeasure();
        // The grinder's planes all run along the stone's depth, so the best a
        // stone can be ground to keeps its full depth round the cut's outline.
        const platform::Vector3 cs = g.clean->GetBounds().Size(), ss = g.stone->GetBounds().Size();
        // Squared diagonal of a box with the cut's width and height but the rock's depth: a 3 by 4
        // cut in a rock 5 deep gives 9 + 16 + 25 = 50.
        const float floor = cs.x * cs.x + cs.y * cs.y + ss.z * ss.z;
        std::string problem;
        // The first failing test names the problem, so a gem reports at most one. Equality fails
        // as well: with a floor of 50 and a rock measure of 60, a success threshold of 51 passes
        // but 50 and 60 do not. Writing each test as a negated "less" or "greater" makes a NaN
        // count as a problem too.
        if (!(lists.fail[i] < clean)) problem = "fail_threshold is not below the cut's own measure: the first touch fails";
        else if (!(lists.success[i] > floor)) problem = "success_threshold is not above the least the rock can be ground to";
        else if (!(lists.success[i] < stone)) problem = "success_threshold is not below the rock's measure: nothing to grind";
        faults += problem.empty() ? 0 : 1;
        std::cout << "{\"index\": " << i << ", \"name\": " << JsonString(g.name)
                  << ", \"stone_triangles\": " << g.stone->TriangleCount()
                  << ", \"stone_measure\": " << meshtool::JsonNumber(stone)
                  << ", \"clean_measure\": " << meshtool::JsonNumber(clean)
                  << ", \"least_ground_measure\": " << meshtool::JsonNumber(floor)
                  << ", \"success_threshold\": " << meshtool::JsonNumber(lists.success[i])
                  << ", \"fail_threshold\": " << meshtool::JsonNumber(lists.fail[i])
                  << ", \"check\": " << JsonString(problem.empty() ? "ok" : problem) << "}\n";
    }
    if (faults > 0) std::cerr << "glintora-mesh: " << faults << " gem(s) with thresholds grinding cannot meet\n";
    return faults > 0 ? 1 : 0;
}

std::string Slug(const std::string& name) {
    std::string s;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold. "Red Star" becomes "red_star".
    for (char c : name) s += (c == ' ') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int ExportGem(const std::vector<std::string>& args) {
    if (args.size() != 2) return meshtool::UsageError("export-gem takes a template index and a folder");
    const auto& gems = content::GemCatalog();
    std::size_t index = 0;
    try {
        std::size_t used = 0;
        long v = std::stol(args[0], &used);
        // stol stops at the first character it cannot use, so "3x" yields 3 with used at 1;
        // comparing used with the length rejects it. The throw joins stol's own exceptions in the
        // handler below, giving one message for every bad index.
        if (used != args[0].size() || v < 0 || static_cast<std::size_t>(v) >= gems.size()) throw std::out_of_range("");
        index = static_cast<std::size_t>(v);
    } catch (const std::exception&) {
        return meshtool::UsageError("export-gem: the index must be 0 to " + std::to_string(gems.size() - 1));
    }
    std::filesystem::path dir = args[1];
    std::error_code ec;
    // With the error code this overload does not throw on a file system error; a folder that could
    // not be made shows up when the first write fails.
    std::filesystem::create_directories(dir, ec);
    const content::GemShapes& g = gems[index];
    std::string base = std::to_string(index) + "_" + Slug(g.name);
    // Each path is printed only after its file is written, and a failure stops the loop, leaving
    // the parts already written in place.
    for (auto [part, mesh] : {std::pair{"stone", g.stone}, std::pair{"clean", g.clean}, std::pair{"inner", g.inner}}) {
        std::filesystem::path out = dir / (base + "_" + part + ".obj");
        if (!objio::WriteObjFile(out.string(), *mesh)) {
            std::cerr << "glintora-mesh: cannot write " << out.string() << '\n';
            return 1;
        }
        std::cout << out.string() << '\n';
    }
    return 0;
}

// Constructing these objects is what makes the commands available to main, which looks them up by
// the name given here.
const meshtool::CommandRegistration gemsRegistration({"gems", "[--file gems.json]", &Gems});
const meshtool::CommandRegistration exportRegistration({"export-gem", "INDEX DIR", &ExportGem});

}  // namespace
