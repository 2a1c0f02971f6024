// The fourteen cuts. Each is an outline and a ring profile: brilliant-like
// profiles have turned rings and a pointed culet, step cuts parallel rings
// and a ridge, the rose cut a dome of triangles on a flat back, the
// briolette a small table over a long drop. A gem entry of the data file
// picks one and gives its size and rock.
#include "content/gems/gem_cuts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "content/json_reader.h"

namespace content {
namespace {

using platform::Vector2;

constexpr float kPi = 3.14159265358979f;

// Polygon outline walked at constant speed, so rings sample it evenly.
Outline PolygonOutline(std::vector<Vector2> corners) {
    // Entry i is the distance along the outline to corner i, with one more entry than there are
    // corners: the last is the whole perimeter, the closing edge included.
    std::vector<float> cum{0};
    for (std::size_t i = 0; i < corners.size(); ++i)
        cum.push_back(cum.back() + (corners[(i + 1) % corners.size()] - corners[i]).Length());
    return [corners, cum](float t) {
        // Any t wraps to one lap, so 1.25 reads as 0.25. On the 1.6-wide princess square t = 0.375
        // gives s = 2.4, which falls on edge 1 at f = 0.5: the point (-0.8, 0).
        float s = (t - std::floor(t)) * cum.back();
        std::size_t i = 0;
        while (i + 1 < corners.size() && cum[i + 1] < s) ++i;
        // The first two corners must differ, since t = 0 divides by the length of the first edge.
        float f = (s - cum[i]) / (cum[i + 1] - cum[i]);
        return Vector2::Lerp(corners[i], corners[(i + 1) % corners.size()], f);
    };
}

// Equal steps of t are equal angles here, not equal distances as in PolygonOutline. t is not
// wrapped, so r has to repeat every full turn for the outline to close.
Outline PolarOutline(std::function<float(float theta)> r) {
    return [r](float t) {
        float th = 2 * kPi * t;
        float rr = r(th);
        return Vector2{rr * std::cos(th), rr * std::sin(th)};
    };
}

// A rectangle of half sizes a, b whose corners are cut off by c.
std::vector<Vector2> CutCorners(float a, float b, float c) {
    // Counter-clockwise from the upper end of the right side. c has to stay below both a and b, or
    // opposite cuts would cross; 1, 0.65, 0.2 starts at (1, 0.45) and then (0.8, 0.65).
    return {{a, b - c}, {a - c, b}, {-a + c, b}, {-a, b - c}, {-a, -b + c}, {-a + c, -b}, {a - c, -b}, {a, -b + c}};
}

// Two circular arcs meeting in points at x = +-1, h high in the middle.
std::vector<Vector2> Lens(float h, int perArc) {
    // The circle through (-1, 0), (0, h) and (1, 0). For h = 0.58, R is about 1.152 and cy about
    // -0.572. h must be above 0 and at most 1, or the arcs no longer meet at the tips.
    const float R = (1 + h * h) / (2 * h), cy = h - R;
    std::vector<Vector2> p;
    for (int i = 0; i < perArc; ++i) {
        float x = 1 - 2 * static_cast<float>(i) / static_cast<float>(perArc);
        p.push_back({x, cy + std::sqrt(R * R - x * x)});
    }
    // Each arc leaves out its own end point because the other one starts there; a tip is therefore
    // never listed twice.
    for (int i = 0; i < perArc; ++i) {
        float x = -1 + 2 * static_cast<float>(i) / static_cast<float>(perArc);
        p.push_back({x, -(cy + std::sqrt(R * R - x * x))});
    }
    return p;
}

// A triangle with gently bowed sides, a corner towards +x.
std::vector<Vector2> BowedTriangle(float bow, int perSide) {
    std::vector<Vector2> p;
    for (int s = 0; s < 3; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / 3, a1 = 2 * kPi * static_cast<float>(s + 1) / 3;
        Vector2 c0{std::cos(a0), std::sin(a0)}, c1{std::cos(a1), std::sin(a1)};
        Vector2 mid = (c0 + c1) * 0.5f;
        for (int i = 0; i < perSide; ++i) {
            float f = static_cast<float>(i) / static_cast<float>(perSide);
            Vector2 q = Vector2::Lerp(c0, c1, f);
            // The factor 4f(1 - f) is 0 at the corners and 1 halfway. mid has length 0.5, so a bow
            // of 0.12 moves the middle of a side from 0.5 out to 0.56.
            q = q + mid * (bow * 4 * f * (1 - f));  // pushed outward, most in the middle
            p.push_back(q);
        }
    }
    return p;
}

// The power term acts on the right half alone and draws the tip out to 1 + point, while the blunt
// end stays at 0.44. shift then centres the shape: 0.18 and 0.37 make it run from about -0.81 to
// 0.81 in x.
Outline Teardrop(float point, float shift) {
    Outline drop = PolarOutline([point](float th) {
        float c = std::cos(th);
        return 0.72f + 0.28f * c + point * std::pow(std::max(0.f, c), 6.f);
    });
    return [drop, shift](float t) { return drop(t) - Vector2{shift, 0}; };
}

// One table entry, shared by every gem that names the cut. Rings are listed from the top down, and
// culetY lies below the last of them.
struct Cut {
    Outline outline;
    int points;
    std::vector<Ring> rings;
    float culetY;
};

const std::map<std::string, Cut>& Cuts() {
    // Built on the first call and kept until the program ends, so the returned reference and
    // iterators into it stay valid.
    static const std::map<std::string, Cut> cuts = [] {
        // Brilliant-like profile: table, star ring, girdle pair, pavilion ring.
        std::vector<Ring> brilliant{{0.30f, 0.56f, 0}, {0.20f, 0.82f, 0.5f}, {0.08f, 1.f, 0}, {0.03f, 1.f, 0}, {-0.25f, 0.58f, 0.5f}};
        std::vector<Ring> step{{0.26f, 0.62f, 0}, {0.18f, 0.8f, 0}, {0.06f, 1.f, 0}, {0.02f, 1.f, 0}, {-0.18f, 0.72f, 0}, {-0.36f, 0.4f, 0}};
        std::vector<Ring> princess{{0.28f, 0.66f, 0}, {0.06f, 1.f, 0}, {0.02f, 1.f, 0}, {-0.22f, 0.62f, 0.5f}};
        std::vector<Ring> rose{{0.5f, 0.3f, 0}, {0.4f, 0.66f, 0.5f}, {0.2f, 0.92f, 0}, {0.05f, 1.f, 0.5f}, {0.f, 1.f, 0.5f}};
        std::vector<Ring> briolette{{0.34f, 0.34f, 0}, {0.24f, 0.72f, 0.5f}, {0.08f, 1.f, 0}, {0.03f, 1.f, 0}, {-0.3f, 0.74f, 0.5f}, {-0.56f, 0.36f, 0}};
        std::map<std::string, Cut> c;
        c["round"] = {PolarOutline([](float) { return 1.f; }), 16, brilliant, -0.62f};
        c["oval"] = {PolarOutline([](float th) {
                         float a = 1.f, b = 0.7f;
                         // The radius of an ellipse at angle th: 1 along x, 0.7 along y.
                         return a * b / std::sqrt(std::pow(b * std::cos(th), 2.f) + std::pow(a * std::sin(th), 2.f));
                     }),
                     16, brilliant, -0.6f};
        c["emerald"] = {PolygonOutline(CutCorners(1, 0.65f, 0.2f)), 16, step, -0.42f};
        c["pear"] = {Teardrop(0.18f, 0.37f), 18, brilliant, -0.6f};
        // Starts at the notch, (0, 0.47), and has its tip at about (0, -0.91) half a lap later.
        // Dividing by 16 brings x into -1 .. 1.
        c["heart"] = {[](float t) {
                          float th = 2 * kPi * t;
                          float x = 16 * std::pow(std::sin(th), 3.f);
                          float y = 13 * std::cos(th) - 5 * std::cos(2 * th) - 2 * std::cos(3 * th) - std::cos(4 * th);
                          return Vector2{x / 16.f, (y + 2.5f) / 16.f};
                      },
                      24, brilliant, -0.6f};
        c["princess"] = {PolygonOutline({{0.8f, 0.8f}, {-0.8f, 0.8f}, {-0.8f, -0.8f}, {0.8f, -0.8f}}), 16, princess, -0.62f};
        // A square with softly swelling sides and round corners.
        c["cushion"] = {PolarOutline([](float th) {
                            // The absolute values are needed: a negative base with the power 3.2
                            // gives NaN. The radius is 0.9 along the axes and about 1.025 on the
                            // diagonals.
                            float cs = std::fabs(std::cos(th)), sn = std::fabs(std::sin(th));
                            return 0.9f / std::pow(std::pow(cs, 3.2f) + std::pow(sn, 3.2f), 1.f / 3.2f);
                        }),
                        16, brilliant, -0.6f};
        c["marquise"] = {PolygonOutline(Lens(0.58f, 12)), 20, brilliant, -0.58f};
        c["trillion"] = {PolygonOutline(BowedTriangle(0.12f, 6)), 18, princess, -0.56f};
        c["baguette"] = {PolygonOutline({{1, 0.52f}, {-1, 0.52f}, {-1, -0.52f}, {1, -0.52f}}), 16, step, -0.4f};
        c["asscher"] = {PolygonOutline(CutCorners(0.8f, 0.8f, 0.24f)), 16, step, -0.44f};
        c["radiant"] = {PolygonOutline(CutCorners(1, 0.72f, 0.18f)), 16, brilliant, -0.58f};
        c["briolette"] = {Teardrop(0.34f, 0.42f), 18, briolette, -0.82f};
        c["rose"] = {PolarOutline([](float) { return 1.f; }), 12, rose, -0.24f};
        return c;
    }();
    return cuts;
}

}  // namespace

// Alphabetical, because the map is ordered by key.
std::vector<std::string> CutNames() {
    std::vector<std::string> names;
    for (const auto& [name, cut] : Cuts()) names.push_back(name);
    return names;
}

// Turns the data file's text into designs, in the order of its list. file serves the error
// messages. The code counts on Fail not returning: an unknown cut would otherwise be read through
// the end iterator.
std::vector<CutDesign> ParseCutDesigns(std::string_view text, const std::string& file) {
    const nlohmann::json j = ParseJsonObject(text, file);
    const JsonReader r{file};
    const nlohmann::json& gems = r.List(j, "gems", 1);
    std::vector<CutDesign> out;
    std::set<std::string> names;
    std::set<std::uint32_t> seeds;
    for (std::size_t i = 0; i < gems.size(); ++i) {
        const std::string at = "gems[" + std::to_string(i) + "]";
        const nlohmann::json& g = gems[i];
        if (!g.is_object()) r.Fail(at, "expected an object");
        CutDesign d;
        d.name = r.String(g, at, "name");
        // Names key the templates and their meshes; seeds make the rocks.
        if (!names.insert(d.name).second) r.Fail(at + ".name", "\"" + d.name + "\" is the name of an earlier gem too");
        const std::string cut = r.String(g, at, "cut");
        auto found = Cuts().find(cut);
        if (found == Cuts().end()) {
            std::string known;
            for (const std::string& n : CutNames()) known += (known.empty() ? "" : ", ") + n;
            r.Fail(at + ".cut", "\"" + cut + "\" is none of " + known);
        }
        // The design takes the cut's shape from the table, so several gems may use one cut and
        // differ in size, colour and rock.
        d.outline = found->second.outline;
        d.points = found->second.points;
        d.rings = found->second.rings;
        d.culetY = found->second.culetY;
        d.size = r.Number(g, at, "size", 0.3f, 0.8f);
        // Colour is optional, unlike the rock's tint; a gem without one gets this pale blue.
        d.color = g.contains("color") ? r.Colour(g, at, "color") : platform::Color::Hex(0xeaf6ff);
        const nlohmann::json& rock = r.Object(g, at, "rock");
        const std::string rat = JsonReader::Join(at, "rock");
        auto radii = r.Floats(rock, rat, "radii", 3);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        for (float v : radii)
            if (!(v >= 0.6f && v <= 1.3f)) r.Fail(JsonReader::Join(rat, "radii"), "each half size is 0.6 .. 1.3");
        d.rockRadii = {radii[0], radii[1], radii[2]};
        // The range starts at 1, so the cast to unsigned never changes the value.
        d.seed = static_cast<std::uint32_t>(r.Int(rock, rat, "seed", 1, 1 << 30));
        if (!seeds.insert(d.seed).second) r.Fail(JsonReader::Join(rat, "seed"), "the seed of an earlier rock: each rock has its own");
        d.rockTint = r.Colour(rock, rat, "tint");
        out.push_back(std::move(d));
    }
    return out;
}

// The path doubles as the name shown in parse errors.
std::vector<CutDesign> LoadCutDesigns(const std::filesystem::path& file) {
    return ParseCutDesigns(ReadDataFile(file), file.string());
}

}  // namespace content
