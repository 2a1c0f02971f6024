/*
 * Turns a data file's text into a parsed JSON tree, then takes typed, checked values out of it.
 * ReadDataFile feeds ParseJsonObject, whose result is handed to JsonReader's methods together with
 * the dotted path of the object being read. Typed readers look a key up through Get, check the
 * type before converting, then check the range or length, and report through Fail. The reader
 * keeps only a reference to the file name, so that string must outlive it.
 */
#include "content/json_reader.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/system/settings.h"

namespace content {

using platform::ConfigError;
using json = nlohmann::json;

namespace {

// A bound as the designer wrote it: "0.01", not "0.010000".
std::string Bound(float f) {
    // Default stream formatting keeps six significant digits, so a bound of 1048576 prints as
    // 1.04858e+06.
    std::ostringstream out;
    out << f;
    return out.str();
}

}  // namespace

std::string ReadDataFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw ConfigError(path.string() + ": cannot be read");
    std::stringstream text;
    // An empty file gives an empty string here, which ParseJsonObject then rejects as invalid
    // JSON.
    text << in.rdbuf();
    return text.str();
}

json ParseJsonObject(std::string_view text, const std::string& file) {
    json j;
    // The library's own exception knows nothing of the file, so it is rethrown as a ConfigError
    // with the file name in front and the parser's detail kept.
    try {
        j = json::parse(text);
    } catch (const std::exception& e) {
        throw ConfigError(file + ": not valid JSON: " + e.what());
    }
    // Valid JSON can still be a list or a bare number; the keyed lookups that follow need an
    // object at the top.
    if (!j.is_object()) throw ConfigError(file + ": expected a JSON object");
    return j;
}

// Takes the full joined path, not the bare key. It never returns, so callers use the value right
// after their check without an else branch.
void JsonReader::Fail(const std::string& key, const std::string& why) const {
    throw ConfigError(file + ": key \"" + key + "\": " + why);
}

std::string JsonReader::Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// The result refers into obj and lives only as long as that tree. A key holding null counts as
// present and is left to the caller's type check.
const json& JsonReader::Get(const json& obj, const std::string& path, const char* key) const {
    if (!obj.is_object() || !obj.contains(key)) throw ConfigError(file + ": key \"" + Join(path, key) + "\" is missing");
    return obj.at(key);
}

const json& JsonReader::Object(const json& obj, const std::string& path, const char* key) const {
    if (!obj.is_object() || !obj.contains(key) || !obj.at(key).is_object())
        throw ConfigError(file + ": key \"" + Join(path, key) + "\" is missing or not an object");
    return obj.at(key);
}

int JsonReader::Int(const json& obj, const std::string& path, const char* key, int lo, int hi) const {
    const json& v = Get(obj, path, key);
    // A value written as 3.0 is stored as floating point and is refused, even though it is whole.
    if (!v.is_number_integer()) Fail(Join(path, key), "expected a whole number");
    // Read wide and narrowed only after the range check: 4294967296 cut to 32 bits first would
    // become 0 and could pass.
    long long n = v.get<long long>();
    if (n < lo || n > hi)
        Fail(Join(path, key), std::to_string(n) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    return static_cast<int>(n);
}

float JsonReader::Number(const json& obj, const std::string& path, const char* key, float lo, float hi) const {
    const json& v = Get(obj, path, key);
    if (!v.is_number()) Fail(Join(path, key), "expected a number");
    // Narrowed before comparing, so a limit typed in the file equals the float bound. As a double,
    // 0.1 is slightly below 0.1f and would fail a lower bound of 0.1f.
    float f = FiniteFloat(v, Join(path, key));
    if (!(f >= lo && f <= hi)) Fail(Join(path, key), std::to_string(f) + " is outside " + Bound(lo) + " .. " + Bound(hi));
    return f;
}

std::pair<float, float> JsonReader::MinMax(const json& obj, const std::string& path, const char* key, float lo,
                                           float hi) const {
    const json& v = Get(obj, path, key);
    // The size test must come before v[0] and v[1], since indexing a const JSON array past its end
    // is undefined.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(Join(path, key), "expected [min, max]");
    const float min = FiniteFloat(v[0], Join(path, key)), max = FiniteFloat(v[1], Join(path, key));
    // Equal ends are allowed: with bounds 0 and 5, [2, 2] passes and [3, 2] fails.
    if (!(min >= lo && max <= hi && min <= max))
        Fail(Join(path, key), "expected " + Bound(lo) + " <= min <= max <= " + Bound(hi));
    return {min, max};
}

float JsonReader::FiniteFloat(const json& v, const std::string& where) const {
    double d = v.get<double>();
    // Tested while still a double, because converting an out-of-range double to float is
    // undefined; 1e39 stops here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Fail(where, "expected a finite number in float range");
    return static_cast<float>(d);
}

bool JsonReader::Bool(const json& obj, const std::string& path, const char* key) const {
    const json& v = Get(obj, path, key);
    if (!v.is_boolean()) Fail(Join(path, key), "expected true or false");
    return v.get<bool>();
}

std::string JsonReader::String(const json& obj, const std::string& path, const char* key) const {
    const json& v = Get(obj, path, key);
    if (!v.is_string() || v.get<std::string>().empty()) Fail(Join(path, key), "expected a non-empty text");
    return v.get<std::string>();
}

std::vector<float> JsonReader::Floats(const json& obj, const std::string& path, const char* key, std::size_t n) const {
    const json& v = Get(obj, path, key);
    // Shared by the wrong-length and wrong-type failures below.
    const std::string expected = "expected a list of " + std::to_string(n) + " numbers";
    if (!v.is_array() || v.size() != n) Fail(Join(path, key), expected);
    std::vector<float> out;
    for (const json& e : v) {
        if (!e.is_number()) Fail(Join(path, key), expected);
        out.push_back(FiniteFloat(e, Join(path, key)));
    }
    return out;
}

platform::Vector3 JsonReader::Vec3(const json& obj, const std::string& path, const char* key) const {
    // Floats throws unless there are exactly three entries, so the indexes below exist.
    auto f = Floats(obj, path, key, 3);
    return {f[0], f[1], f[2]};
}

platform::Vector2 JsonReader::Vec2(const json& obj, const std::string& path, const char* key) const {
    auto f = Floats(obj, path, key, 2);
    return {f[0], f[1]};
}

platform::Color JsonReader::Colour(const json& obj, const std::string& path, const char* key) const {
    std::string s = String(obj, path, key);
    // The length test comes first so s[0] exists. The digits are checked here because stoul alone
    // would accept a sign or a 0x prefix and stop quietly at the first bad character.
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        Fail(Join(path, key), "expected a colour \"#rrggbb\", got \"" + s + "\"");
    // "#ff8000" drops its '#' and is read in base 16 as 0xff8000; six digits always fit 32 bits.
    return platform::Color::Hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}

const json& JsonReader::List(const json& obj, const char* key, std::size_t atLeast, std::size_t atMost) const {
    // The empty path marks the top level, so key alone is already the full name used in messages.
    const json& v = Get(obj, "", key);
    if (!v.is_array()) Fail(key, "expected a list");
    if (v.size() < atLeast)
        Fail(key, std::to_string(v.size()) + " entries, but at least " + std::to_string(atLeast) + " are needed");
    if (v.size() > atMost) Fail(key, std::to_string(v.size()) + " entries, at most " + std::to_string(atMost));
    return v;
}

std::vector<int> JsonReader::Ints(const json& obj, const char* key, std::size_t atLeast, int lo, int hi) const {
    // No upper limit is passed, so List's default cap applies.
    const json& v = List(obj, key, atLeast);
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Names the faulty entry by its zero-based index, so the third one reads as key[2].
        std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!v[i].is_number_integer()) Fail(where, "expected a whole number");
        long long n = v[i].get<long long>();
        if (n < lo || n > hi)
            Fail(where, std::to_string(n) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        out.push_back(static_cast<int>(n));
    }
    return out;
}

}  // namespace content
