// Reading the designer's JSON files so that every fault names the file and
// the entry: "tunables.json: key \"grinding.movingStep\": 0 is outside 0.01 .. 100".
// Every reader throws platform::ConfigError. Paths are written as the
// designer sees them: "gems[1].dirtMask.width".
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace content {

// The whole text of a data file.
std::string ReadDataFile(const std::filesystem::path& path);
// `text` as a JSON object; `file` names it in the messages.
nlohmann::json ParseJsonObject(std::string_view text, const std::string& file);

struct JsonReader {
    using json = nlohmann::json;
    const std::string& file;

    [[noreturn]] void Fail(const std::string& key, const std::string& why) const;
    // `path.key`, or `key` at the top.
    static std::string Join(const std::string& path, const char* key);

    const json& Get(const json& obj, const std::string& path, const char* key) const;
    const json& Object(const json& obj, const std::string& path, const char* key) const;
    int Int(const json& obj, const std::string& path, const char* key, int lo, int hi) const;
    float Number(const json& obj, const std::string& path, const char* key, float lo, float hi) const;
    // [min, max] with lo <= min <= max <= hi.
    std::pair<float, float> MinMax(const json& obj, const std::string& path, const char* key, float lo,
                                   float hi) const;
    bool Bool(const json& obj, const std::string& path, const char* key) const;
    std::string String(const json& obj, const std::string& path, const char* key) const;
    std::vector<float> Floats(const json& obj, const std::string& path, const char* key, std::size_t n) const;
    platform::Vector3 Vec3(const json& obj, const std::string& path, const char* key) const;
    platform::Vector2 Vec2(const json& obj, const std::string& path, const char* key) const;
    platform::Color Colour(const json& obj, const std::string& path, const char* key) const;
    // A top-level list of atLeast .. atMost entries.
    const json& List(const json& obj, const char* key, std::size_t atLeast, std::size_t atMost = 1u << 20) const;
    std::vector<int> Ints(const json& obj, const char* key, std::size_t atLeast, int lo, int hi) const;

private:
    // Numbers past float range would read as infinity and pass every range check.
    float FiniteFloat(const json& v, const std::string& where) const;
};

}  // namespace content
