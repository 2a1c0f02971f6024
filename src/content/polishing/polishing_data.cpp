#include "polishing_data.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/gems/gems.h"
#include "content/tunables.h"
#include "platform/settings.h"

namespace content {
namespace {

using nlohmann::json;
using platform::ConfigError;

// Reads one JSON value at a path such as `gems[1].dirtMask.width`, and says
// exactly which entry is wrong when it is.
struct Reader {
    const std::string& file;

    [[noreturn]] void Fail(const std::string& key, const std::string& why) const {
        throw ConfigError(file + ": key \"" + key + "\": " + why);
    }
    const json& Get(const json& obj, const std::string& path, const char* key) const {
        std::string where = path.empty() ? key : path + "." + key;
        if (!obj.is_object() || !obj.contains(key)) Fail(where, "is missing");
        return obj.at(key);
    }
    static std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

    int Int(const json& obj, const std::string& path, const char* key, int lo, int hi) const {
        const json& v = Get(obj, path, key);
        if (!v.is_number_integer()) Fail(Join(path, key), "expected a whole number");
        long long n = v.get<long long>();
        if (n < lo || n > hi)
            Fail(Join(path, key), std::to_string(n) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        return static_cast<int>(n);
    }
    float Number(const json& obj, const std::string& path, const char* key, float lo, float hi) const {
        const json& v = Get(obj, path, key);
        if (!v.is_number()) Fail(Join(path, key), "expected a number");
        float f = FiniteFloat(v, Join(path, key));
        if (!(f >= lo && f <= hi))
            Fail(Join(path, key), std::to_string(f) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        return f;
    }
    // Numbers past float range would read as infinity and pass every range check.
    float FiniteFloat(const json& v, const std::string& where) const {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            Fail(where, "expected a finite number in float range");
        return static_cast<float>(d);
    }
    bool Bool(const json& obj, const std::string& path, const char* key) const {
        const json& v = Get(obj, path, key);
        if (!v.is_boolean()) Fail(Join(path, key), "expected true or false");
        return v.get<bool>();
    }
    std::string String(const json& obj, const std::string& path, const char* key) const {
        const json& v = Get(obj, path, key);
        if (!v.is_string() || v.get<std::string>().empty()) Fail(Join(path, key), "expected a non-empty text");
        return v.get<std::string>();
    }
    std::vector<float> Floats(const json& obj, const std::string& path, const char* key, std::size_t n) const {
        const json& v = Get(obj, path, key);
        if (!v.is_array() || v.size() != n) Fail(Join(path, key), "expected a list of " + std::to_string(n) + " numbers");
        std::vector<float> out;
        for (const json& e : v) {
            if (!e.is_number()) Fail(Join(path, key), "expected a list of " + std::to_string(n) + " numbers");
            out.push_back(FiniteFloat(e, Join(path, key)));
        }
        return out;
    }
    platform::Vector3 Vec3(const json& obj, const std::string& path, const char* key) const {
        auto f = Floats(obj, path, key, 3);
        return {f[0], f[1], f[2]};
    }
    platform::Vector2 Vec2(const json& obj, const std::string& path, const char* key) const {
        auto f = Floats(obj, path, key, 2);
        return {f[0], f[1]};
    }
    platform::Color Colour(const json& obj, const std::string& path, const char* key) const {
        std::string s = String(obj, path, key);
        if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Fail(Join(path, key), "expected a colour \"#rrggbb\", got \"" + s + "\"");
        return platform::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
    }
    const json& List(const json& obj, const char* key, std::size_t atLeast, std::size_t atMost = 1u << 20) const {
        const json& v = Get(obj, "", key);
        if (!v.is_array()) Fail(key, "expected a list");
        if (v.size() < atLeast)
            Fail(key, std::to_string(v.size()) + " entries, but at least " + std::to_string(atLeast) + " are needed");
        if (v.size() > atMost) Fail(key, std::to_string(v.size()) + " entries, at most " + std::to_string(atMost));
        return v;
    }
    std::vector<int> Ints(const json& obj, const char* key, std::size_t atLeast, int lo, int hi) const {
        const json& v = List(obj, key, atLeast);
        std::vector<int> out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            if (!v[i].is_number_integer()) Fail(where, "expected a whole number");
            long long n = v[i].get<long long>();
            if (n < lo || n > hi)
                Fail(where, std::to_string(n) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
            out.push_back(static_cast<int>(n));
        }
        return out;
    }
};

MaskSize ReadMask(const Reader& r, const json& gem, const std::string& path, const char* key) {
    const json& m = r.Get(gem, path, key);
    std::string at = Reader::Join(path, key);
    return {r.Int(m, at, "width", 8, 4096), r.Int(m, at, "height", 8, 4096)};
}

MachineStyle ReadStyle(const Reader& r, const json& m, const std::string& path) {
    std::string s = r.String(m, path, "style");
    if (s == "buffer") return MachineStyle::Buffer;
    if (s == "orbital") return MachineStyle::Orbital;
    if (s == "drill") return MachineStyle::Drill;
    if (s == "spindle") return MachineStyle::Spindle;
    r.Fail(path + ".style", "\"" + s + "\" is none of buffer, orbital, drill, spindle");
}

}  // namespace

PolishingData PolishingData::FromJson(std::string_view text, const std::string& file, std::size_t gemCount) {
    json j;
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw ConfigError(file + ": not valid JSON: " + e.what());
    }
    if (!j.is_object()) throw ConfigError(file + ": expected a JSON object");
    Reader r{file};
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
        m.Position = r.Vec3(machines[i], at, "Position");
        m.ShopScale = r.Vec3(machines[i], at, "ShopScale");
        m.ShopPosition = r.Vec3(machines[i], at, "ShopPosition");
        m.ShopRotation = r.Vec3(machines[i], at, "ShopRotation");
        m.body = r.Colour(machines[i], at, "body");
        m.accent = r.Colour(machines[i], at, "accent");
        m.pad = r.Colour(machines[i], at, "pad");
        d.machines.push_back(m);
    }
    return d;
}

PolishingData PolishingData::Load(const std::filesystem::path& assetsDir, std::size_t gemCount) {
    std::filesystem::path path = assetsDir / "polishing.json";
    std::ifstream in(path);
    if (!in) throw ConfigError(path.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), path.string(), gemCount);
}

const PolishingData& PolishingDataFile() {
    static const PolishingData data = PolishingData::Load(DefaultAssetsDir(), GemNames().size());
    return data;
}

}  // namespace content
