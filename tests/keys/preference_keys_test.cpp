// Saved games depend on the names of the preference keys, so each name is
// written once, in keys/preference_keys.h; a literal key anywhere else is a
// second spelling waiting to drift.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PreferenceKeys, NoSourceOutsideTheKeyTableNamesAKeyAsALiteral) {
    // Preferences take one key (Settings::GetInt takes a fallback too, so
    // `GetInt("smtp_port", 587)` is not a preference).
    static const std::regex literal(
        R"re((?:GetInt|HasKey)\(\s*"[^"]*"\s*\)|SetInt\(\s*"|IntEntry\{\s*"|SetInts\(\s*\{\s*\{\s*")re");
    int scanned = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(GLINTORA_SOURCE_DIR) / "src")) {
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++scanned;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, literal))
                ADD_FAILURE() << fs::relative(e.path(), GLINTORA_SOURCE_DIR).string() << ":" << n
                              << ": a literal preference key; use keys::… from keys/preference_keys.h: " << line;
    }
    EXPECT_GT(scanned, 0);
}

}  // namespace
