#include "content/polishing/polishing_data.h"

#include "content/gems/gems.h"
#include "content/json_reader.h"
#include "content/tunables.h"

namespace content {
namespace {

using nlohmann::json;

// The path is extended by the key before the sides are read, so a bad width is reported under its
// own mask and not just under the gem. Each side must lie in 8 to 4096.
MaskSize ReadMask(const JsonReader& r, const json& gem, const std::string& path, const char* key) {
    const json& m = r.Get(gem, path, key);
    std::string at = JsonReader::Join(path, key);
    return {r.Int(m, at, "width", 8, 4096), r.Int(m, at, "height", 8, 4096)};
}

MachineStyle ReadStyle(const JsonReader& r, const json& m, const std::string& path) {
    std::string s = r.String(m, path, "style");
    if (s == "buffer") return MachineStyle::Buffer;
    if (s == "orbital") return MachineStyle::Orbital;
    if (s == "drill") return MachineStyle::Drill;
    if (s == "spindle") return MachineStyle::Spindle;
    if (s == "pen") return MachineStyle::Pen;
    if (s == "belt") return MachineStyle::Belt;
    if (s == "twin") return MachineStyle::Twin;
    r.Fail(path + ".style", "\"" + s + "\" is none of buffer, orbital, drill, spindle, pen, belt, twin");
}

}  // namespace

PolishingData PolishingData::FromJson(std::string_view text, const std::string& file,
                                      const std::vector<std::string>& gemNames) {
    const std::size_t gemCount = gemNames.size();
    const json j = ParseJsonObject(text, file);
    JsonReader r{file};
    PolishingData d;
    d.file = file;
    // The brush belongs to the machine now; a file still giving one for all
    // would silently lose it.
    if (j.contains("eraserRadius"))
        r.Fail("eraserRadius", "each machine has its own now: move it to \"machines[i].eraserRadius\"");
    d.mouseOffset = r.Vec2(j, "", "mouseOffset");
    d.cleanOffset = r.Vec2(j, "", "cleanOffset");
    d.machineDepth = r.Number(j, "", "machineDepth", 0.f, 20.f);

    const json& gems = r.List(j, "gems", gemCount);
    for (std::size_t i = 0; i < gems.size(); ++i) {
        std::string at = "gems[" + std::to_string(i) + "]";
        GemPolishing g;
        g.name = r.String(gems[i], at, "name");
        // Entries go by position: one added in the middle of this list but at
        // the end of gems.json would give every later gem another's dirt.
        if (i < gemNames.size() && g.name != gemNames[i])
            r.Fail(at + ".name", "\"" + g.name + "\" but gem " + std::to_string(i) + " of gems.json is \"" + gemNames[i] +
                                     "\": the entries follow the order of gems.json");
        g.dirtMask = ReadMask(r, gems[i], at, "dirtMask");
        g.cleanMask = ReadMask(r, gems[i], at, "cleanMask");
        // The finish swaps the whole working array for the clean mask.
        if (g.cleanMask.width != g.dirtMask.width || g.cleanMask.height != g.dirtMask.height)
            r.Fail(at + ".cleanMask", std::to_string(g.cleanMask.width) + "x" + std::to_string(g.cleanMask.height) +
                                          " differs from the dirt mask's " + std::to_string(g.dirtMask.width) + "x" +
                                          std::to_string(g.dirtMask.height) + " (gem \"" + g.name + "\")");
        g.dirt = r.Colour(gems[i], at, "dirt");
        g.dirt2 = r.Colour(gems[i], at, "dirt2");
        g.seed = static_cast<std::uint32_t>(r.Int(gems[i], at, "seed", 0, 1 << 30));
        d.gems.push_back(g);
    }
    d.referenceCleanPercentage = r.Ints(j, "referenceCleanPercentage", gemCount, 0, 100);
    d.cleanDiffPercentage = r.Ints(j, "cleanDiffPercentage", gemCount, 1, 100);  // it divides
    // Entry i of each per-gem list belongs to gems[i]: a list longer than the
    // others holds numbers for a gem the designer meant but did not describe.
    for (const char* key : {"referenceCleanPercentage", "cleanDiffPercentage"})
        if (j[key].size() != d.gems.size())
            r.Fail(key, std::to_string(j[key].size()) + " entries for " + std::to_string(d.gems.size()) +
                            " gems: there is one per gem, in the order of \"gems\"");
    d.MachinePrices = r.Ints(j, "MachinePrices", 1, 0, 1000000000);

    // Ownership is kept in 8 bits, so at most eight machines.
    const json& machines = r.List(j, "machines", 1, 8);
    for (std::size_t i = 0; i < machines.size(); ++i) {
        std::string at = "machines[" + std::to_string(i) + "]";
        MachineSpec m;
        m.name = r.String(machines[i], at, "name");
        m.style = ReadStyle(r, machines[i], at);
        m.IsHorizontal = r.Bool(machines[i], at, "IsHorizontal");
        m.eraserRadius = r.Int(machines[i], at, "eraserRadius", 1, 64);
        if (machines[i].contains("padSpin")) m.padSpin = r.Number(machines[i], at, "padSpin", 0.f, 20.f);
        m.Position = r.Vec3(machines[i], at, "Position");
        m.ShopScale = r.Vec3(machines[i], at, "ShopScale");
        m.ShopPosition = r.Vec3(machines[i], at, "ShopPosition");
        m.ShopRotation = r.Vec3(machines[i], at, "ShopRotation");
        m.body = r.Colour(machines[i], at, "body");
        m.accent = r.Colour(machines[i], at, "accent");
        m.pad = r.Colour(machines[i], at, "pad");
        d.machines.push_back(m);
    }
    // Entry k is what the next machine costs when k are owned, the last one
    // repeating: a short list sells the remaining machines at its last price,
    // so with one entry every machine would be as cheap as the first.
    if (d.MachinePrices.size() != d.machines.size())
        r.Fail("MachinePrices", std::to_string(d.MachinePrices.size()) + " entries for " +
                                    std::to_string(d.machines.size()) +
                                    " machines: entry k is the price of the next machine when k are owned");
    // The shop sells in that order, so each machine must cost more than the one before.
    for (std::size_t k = 1; k < d.MachinePrices.size(); ++k)
        if (d.MachinePrices[k] <= d.MachinePrices[k - 1])
            r.Fail("MachinePrices[" + std::to_string(k) + "]",
                   std::to_string(d.MachinePrices[k]) + " is not above the price before it (" +
                       std::to_string(d.MachinePrices[k - 1]) + "): each further machine costs more");
    return d;
}

PolishingData PolishingData::Load(const std::filesystem::path& assetsDir, const std::vector<std::string>& gemNames) {
    std::filesystem::path path = assetsDir / "polishing.json";
    return FromJson(ReadDataFile(path), path.string(), gemNames);
}

const PolishingData& PolishingDataFile() {
    static const PolishingData data = PolishingData::Load(DefaultAssetsDir(), GemNames());
    return data;
}

}  // namespace content
