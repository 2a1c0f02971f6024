// Settings that are not designer tunables: addresses, switches and secrets.
// Read from a JSON object file; an environment variable GLINTORA_<KEY> (the
// key in upper case) overrides a single entry. Secrets are only ever handed
// to the code that needs them, never logged.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A malformed or incomplete file; the message names the file and the key.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Settings {
public:
    Settings() = default;
    // A missing file is no error (every entry has a default); a file that is
    // not a JSON object of strings, numbers and booleans is. A key the game
    // does not read is told once, with the known key nearest to it. No
    // message ever shows the file's text: a parse error names the file, the
    // line and the entry it was in.
    static Settings Load(const std::filesystem::path& file);
    static Settings FromJson(std::string_view json, const std::string& sourceName);

    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    bool GetBool(std::string_view key, bool fallback) const;
    int GetInt(std::string_view key, int fallback) const;
    void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    const std::string& Source() const { return source_; }
    // Refuses (ConfigError naming the key) a setting that names a file which
    // is not there.
    void CheckNamedFiles() const;

    // A key whose value is never shown: its name holds "password", "key",
    // "token" or "secret".
    static bool IsSecretKey(std::string_view key);

private:
    std::optional<std::string> Raw(std::string_view key) const;
    // A value as a message may show it.
    static std::string Shown(std::string_view key, std::string_view value);
    std::map<std::string, std::string, std::less<>> values_;
    std::string source_ = "(defaults)";
};

}  // namespace platform
