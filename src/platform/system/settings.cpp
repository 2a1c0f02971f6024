#include "platform/system/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/system/log.h"

namespace platform {
namespace {

// Every key the game reads; settings.example.json lists them for the player.
constexpr std::string_view kKnownKeys[] = {
    "analytics_service",       "attribution_service",      "attribution_dev_key",      "attribution_debug",
    "analytics_collector_url", "attribution_collector_url", "collector_ca_file",       "event_queue_max_events",
    "event_queue_max_age_days", "event_log_max_bytes",      "feedback_email",           "feedback_password",
    "smtp_host",               "smtp_port",                "smtp_ca_file",             "feedback_relay_url",
    "store_url",               "privacy_policy_url",
};

// Keys naming a file that must be there: without it every delivery (or mail)
// would fail, each time with a message about a certificate instead.
constexpr std::string_view kFileKeys[] = {"collector_ca_file", "smtp_ca_file"};

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Edits (insert, delete, replace one letter) from a to b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string_view NearestKnownKey(std::string_view key) {
    const std::string lower = Lower(key);
    std::string_view best = kKnownKeys[0];
    std::size_t bestDistance = EditDistance(lower, best);
    for (std::string_view known : kKnownKeys) {
        const std::size_t d = EditDistance(lower, known);
        if (d < bestDistance) {
            best = known;
            bestDistance = d;
        }
    }
    return best;
}

// A key, quoted, as it may appear in a message: never longer than a line.
std::string Quoted(std::string_view key) {
    std::string shown;
    for (char c : key.substr(0, 60)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return "\"" + shown + (key.size() > 60 ? "...\"" : "\"");
}

// What a parse error needs to be told without showing the file's text: the
// JSON reader quotes the token it stopped in, which may be part of a password.
struct ParseTrouble : nlohmann::json_sax<nlohmann::json> {
    std::string lastKey;
    bool haveKey = false;
    std::size_t position = 0;
    std::string reason;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t& k) override {
        lastKey = k;
        haveKey = true;
        return true;
    }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string& lastToken, const nlohmann::detail::exception& e) override {
        position = at;
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while parsing
        // value - invalid string: ...; last read: '<the text>'; expected ..." keeps only its reason.
        const std::size_t start = what.find("syntax error");
        reason = start == std::string::npos ? "" : what.substr(start);
        const std::string echo = "; last read: '" + lastToken + "'";
        if (const std::size_t found = reason.find(echo); found != std::string::npos) reason.erase(found, echo.size());
        // Whatever else might quote the text is not shown either.
        if (reason.find("last read") != std::string::npos || reason.find('\'') != std::string::npos) reason.clear();
        return false;
    }
};

std::string DescribeParseError(std::string_view text, const std::string& sourceName) {
    ParseTrouble trouble;
    nlohmann::json::sax_parse(text, &trouble);
    // The reader counts the bytes it took, the one it stopped at included.
    const std::size_t stop = std::min(trouble.position > 0 ? trouble.position - 1 : 0, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    std::string message = sourceName + ":" + std::to_string(line) + ": not valid JSON (column " +
                          std::to_string(stop - lineStart + 1) + ", " +
                          (trouble.haveKey ? "at the entry " + Quoted(trouble.lastKey) : std::string("before the first entry")) +
                          ")";
    if (!trouble.reason.empty()) message += ": " + trouble.reason;
    return message;
}

}  // namespace

bool Settings::IsSecretKey(std::string_view key) {
    const std::string lower = Lower(key);
    for (const char* word : {"password", "key", "token", "secret"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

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
    // The reader's own message is never shown: it quotes the text it stopped in.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw ConfigError(DescribeParseError(text, sourceName));
    if (!j.is_object()) throw ConfigError(sourceName + ": expected a JSON object of settings");
    Settings s;
    s.source_ = sourceName;
    for (auto& [k, v] : j.items()) {
        if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), k) == std::end(kKnownKeys))
            DebugWarning(sourceName + ": unknown key " + Quoted(k) + " is ignored (did you mean \"" +
                         std::string(NearestKnownKey(k)) + "\"?)");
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
    throw ConfigError(source_ + ": key \"" + std::string(key) + "\": expected true or false, got " + Shown(key, *v));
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
    throw ConfigError(source_ + ": key \"" + std::string(key) + "\": expected a whole number, got " + Shown(key, *v));
}

std::string Settings::Shown(std::string_view key, std::string_view value) {
    if (IsSecretKey(key)) return "a value that is not shown (it is a secret)";
    return Quoted(value);
}

void Settings::CheckNamedFiles() const {
    for (std::string_view key : kFileKeys) {
        const std::string file = GetString(key);
        if (file.empty()) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            throw ConfigError(source_ + ": key \"" + std::string(key) + "\": " + Quoted(file) +
                              (std::filesystem::exists(file, ec) ? " is not a file" : " does not exist"));
    }
}

}  // namespace platform
