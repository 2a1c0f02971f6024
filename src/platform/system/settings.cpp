#include "platform/system/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform {

Settings Settings::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Settings s;
        s.source_ = file.string() + " (not found, defaults used)";
        return s;
    }
    // A file that is there but cannot be read is a mistake to tell, not a
    // reason to play quietly with the defaults.
    if (!std::filesystem::is_regular_file(file, ec)) throw ConfigError(file.string() + ": is not a file");
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) throw ConfigError(file.string() + ": cannot be read");
    return FromJson(ss.str(), file.string());
}

Settings Settings::FromJson(std::string_view text, const std::string& sourceName) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        throw ConfigError(sourceName + ": not valid JSON: " + e.what());
    }
    if (!j.is_object()) throw ConfigError(sourceName + ": expected a JSON object of settings");
    Settings s;
    s.source_ = sourceName;
    for (auto& [k, v] : j.items()) {
        if (v.is_string())
            s.values_[k] = v.get<std::string>();
        else if (v.is_boolean())
            s.values_[k] = v.get<bool>() ? "true" : "false";
        else if (v.is_number_integer())
            s.values_[k] = std::to_string(v.get<long long>());
        else if (v.is_null())
            continue;
        else
            throw ConfigError(sourceName + ": key \"" + k + "\": expected a string, number or boolean");
    }
    return s;
}

std::optional<std::string> Settings::Raw(std::string_view key) const {
    std::string env = "GLINTORA_";
    for (char c : key) env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const char* v = std::getenv(env.c_str())) return std::string(v);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    auto v = Raw(key);
    return v ? *v : std::string(fallback);
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    auto v = Raw(key);
    if (!v) return fallback;
    std::string s = *v;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "0" || s == "no" || s == "off") return false;
    throw ConfigError(source_ + ": key \"" + std::string(key) + "\": expected true or false, got \"" + *v + "\"");
}

int Settings::GetInt(std::string_view key, int fallback) const {
    auto v = Raw(key);
    if (!v) return fallback;
    try {
        std::size_t used = 0;
        int n = std::stoi(*v, &used);
        if (used == v->size()) return n;
    } catch (const std::exception&) {
    }
    throw ConfigError(source_ + ": key \"" + std::string(key) + "\": expected a whole number, got \"" + *v + "\"");
}

}  // namespace platform
