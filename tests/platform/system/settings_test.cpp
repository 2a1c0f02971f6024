// The settings file: a typo in a key is told with the key meant, a file a
// setting names must be there, and no message about a broken file or a bad
// value ever shows a secret from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/settings.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace {

using platform::ConfigError;
using platform::Settings;

// An empty result means the text was accepted; exceptions other than ConfigError pass through.
std::string ErrorOf(const std::string& text) {
    try {
        Settings::FromJson(text, "settings.json");
    } catch (const ConfigError& e) {
        return e.what();
    }
    return "";
}

TEST(Settings, EachUnknownKeyIsToldOnceWithTheNearestKnownOne) {
    testing_support::LogCapture log;
    // Unknown keys do not stop the reading: the three misspelt ones and zzz are logged, and
    // store_url still takes effect.
    const Settings s = Settings::FromJson(
        R"({"smtp_hots": "mail.example.test", "Feedback_Pasword": "x", "colector_ca_file": "", "zzz": 1,
            "store_url": "https://store.example.test"})",
        "settings.json");
    EXPECT_EQ(s.GetString("store_url"), "https://store.example.test");
    EXPECT_EQ(s.GetString("smtp_host"), "") << "a misspelt key sets nothing";
    const struct {
        const char* unknown;
        const char* meant;
    } cases[] = {{"smtp_hots", "smtp_host"},
                 {"Feedback_Pasword", "feedback_password"},
                 {"colector_ca_file", "collector_ca_file"},
                 {"zzz", ""}};
    // Four unknown keys, four lines; the good store_url adds none.
    ASSERT_EQ(log.lines.size(), 4u) << testing::PrintToString(log.lines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unknown);
        int told = 0;
        for (const std::string& line : log.lines)
            if (line.find(std::string("\"") + c.unknown + "\"") != std::string::npos) {
                ++told;
                EXPECT_NE(line.find("settings.json: unknown key"), std::string::npos) << line;
                // For zzz the key meant is empty, so this accepts any suggestion at all and just
                // checks that one is made.
                EXPECT_NE(line.find(std::string("did you mean \"") + c.meant), std::string::npos) << line;
            }
        EXPECT_EQ(told, 1);
    }
    // Every key of the example file is known.
    log.lines.clear();
    std::ifstream example(std::filesystem::path(GLINTORA_SOURCE_DIR) / "settings.example.json");
    std::string text((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    // A file that could not be opened would read as empty text, so this stops the test there and
    // then instead of judging a file it has not seen.
    ASSERT_FALSE(text.empty());
    Settings::FromJson(text, "settings.example.json");
    EXPECT_TRUE(log.lines.empty()) << testing::PrintToString(log.lines);
}

TEST(Settings, ABrokenFileNamesLineAndEntryAndNeverShowsTheSecretInIt) {
    const std::string secret = "SECRETPW-7x9Q";
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // the file, the line and the entry
    };
    // Columns count from 1. In the first case the third line has 24 characters up to the opening
    // quote and 13 of the secret, so the raw line break stands in column 38. Without quotes around
    // it, the developer key's value starts in column 25, and that is where the reader stops.
    const Case cases[] = {
        {"a raw line break in the password",
         "{\n  \"smtp_host\": \"mail.example.test\",\n  \"feedback_password\": \"" + secret + "\n-tail\"\n}",
         "settings.json:3: not valid JSON (column 38, at the entry \"feedback_password\")"},
        {"the password's closing quote missing",
         "{\"smtp_host\": \"h\",\n\"feedback_password\": \"" + secret + ",\n\"store_url\": \"x\"}",
         "settings.json:2:"},
        {"the developer key without quotes", "{\"attribution_dev_key\": " + secret + "}",
         "settings.json:1: not valid JSON (column 25, at the entry \"attribution_dev_key\")"},
        {"a stray character after the token", "{\"api_token\": \"" + secret + "\" x}", "at the entry \"api_token\""},
        {"the file cut off in the secret", "{\"my_secret\": \"" + secret, "at the entry \"my_secret\""},
        {"a key left open before the secret", "{\"feedback_password: \"" + secret + "\"}", "settings.json:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The secret is kept out in pieces as well: 13 characters give ten overlapping runs of
        // four, and none may appear.
        const std::string message = ErrorOf(c.text);
        ASSERT_FALSE(message.empty());
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // No piece of it either: the reader's message quotes the token it stopped in.
        for (std::size_t i = 0; i + 4 <= secret.size(); ++i)
            EXPECT_EQ(message.find(secret.substr(i, 4)), std::string::npos) << message;
    }
    // A value of the wrong kind is named by its key; a secret's is not shown.
    const Settings s = Settings::FromJson(R"({"smtp_port": "58x7", "attribution_debug": "SECRETPW-7x9Q"})", "s.json");
    // Makes sure that something is thrown, as the try below would pass silently if nothing were.
    EXPECT_THROW(s.GetInt("smtp_port", 587), ConfigError);
    try {
        s.GetInt("smtp_port", 587);
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("s.json: key \"smtp_port\": expected a whole number, got \"58x7\""),
                  std::string::npos)
            << e.what();
    }
    const Settings secretValue = Settings::FromJson(R"({"feedback_password": "SECRETPW-7x9Q"})", "s.json");
    try {
        // Here the key decides what may be told: unlike the port's 58x7, the password's value must
        // be left out while the key is still named.
        secretValue.GetBool("feedback_password", false);
        ADD_FAILURE() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_EQ(std::string(e.what()).find("7x9Q"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"feedback_password\""), std::string::npos) << e.what();
    }
}

// FromJson accepts the paths as they are; CheckNamedFiles looks at the disk and throws for a path
// that is missing or is a folder. An empty path counts as no file named.
TEST(Settings, AFileASettingNamesMustBeThere) {
    testing_support::TempDir d("glintora-settings");
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(d.Path() / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    std::filesystem::create_directory(d.Path() / "folder");
    const struct {
        std::string key, file, expected;  // expected empty: accepted
    } cases[] = {
        {"collector_ca_file", (d.Path() / "ca.pem").string(), ""},
        {"collector_ca_file", "", ""},
        {"collector_ca_file", (d.Path() / "missing.pem").string(), "missing.pem\" does not exist"},
        {"collector_ca_file", (d.Path() / "folder").string(), "folder\" is not a file"},
        {"smtp_ca_file", (d.Path() / "missing.pem").string(), "missing.pem\" does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + c.file);
        // The path is pasted into the JSON unescaped, so it must hold no quote or backslash.
        const Settings s = Settings::FromJson("{\"" + c.key + "\": \"" + c.file + "\"}", "settings.json");
        // Stays empty unless CheckNamedFiles throws, which is how the accepted cases are told from
        // the refused ones.
        std::string message;
        try {
            s.CheckNamedFiles();
        } catch (const ConfigError& e) {
            message = e.what();
        }
        if (c.expected.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find("settings.json: key \"" + c.key + "\": \""), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

}  // namespace
