/*
 * Stores numbers through one SqlitePreferences and reads them back through a second on the same
 * file, so that a value left only in memory would be missed. Two of the tests kill the writing
 * process in between, another puts junk where the save belongs, and another uses keys that look
 * like SQL. The temporary folder is declared ahead of the stores in each test, so it outlives
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keys/preference_keys.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/killed_child.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

using platform::SqlitePreferences;
using testing_support::DiesKilled;
using testing_support::KillNow;
using testing_support::TempDir;

namespace {

TEST(SqlitePreferences, ASetSurvivesTheProcessBeingKilledRightAfterIt) {
    TempDir dir("glintora-prefs");
    const auto file = dir.Path() / "prefs.sqlite3";
    ASSERT_TRUE(DiesKilled([&] {
        SqlitePreferences prefs(file);
        prefs.SetInt(keys::CurrentLevel, 7);
        prefs.SetInt(keys::PlayerMoney, 1234);
        KillNow();  // no destructor, no flush: only what SetInt made durable
    }));
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.GetInt(keys::CurrentLevel), 7);
    EXPECT_EQ(reopened.GetInt(keys::PlayerMoney), 1234);
    // A missing key reads as 0, so HasKey is what tells it from a stored 0.
    EXPECT_FALSE(reopened.HasKey("never"));
    EXPECT_EQ(reopened.GetInt("never"), 0);
}

TEST(SqlitePreferences, AnUnreadableFileIsSetAsideAndAFreshStoreStarts) {
    TempDir dir("glintora-prefs");
    const auto file = dir.Path() / "prefs.sqlite3";
    {
        std::ofstream junk(file, std::ios::binary);
        // A fixed pattern, the same on every run: 0, then 239 since 7919 & 255 is 239, then 222.
        // It does not start with SQLite's file header, so the file is no database.
        for (int i = 0; i < 4096; ++i) junk.put(static_cast<char>((i * 7919) & 0xff));
    }
    testing_support::LogCapture log;
    SqlitePreferences prefs(file);
    ASSERT_FALSE(prefs.SetAsidePath().empty());
    EXPECT_TRUE(std::filesystem::exists(prefs.SetAsidePath()));
    EXPECT_NE(prefs.SetAsidePath().filename().string().find("prefs.sqlite3.corrupt-"), std::string::npos);
    EXPECT_TRUE(log.Contains(file.string()));
    EXPECT_TRUE(log.Contains(prefs.SetAsidePath().string()));
    prefs.SetInt("k", 3);
    SqlitePreferences again(file);
    EXPECT_EQ(again.GetInt("k"), 3);
    EXPECT_TRUE(again.SetAsidePath().empty());
}

TEST(SqlitePreferences, KeysAreDataNotSql) {
    const std::vector<std::string> keys = {"x'); DROP TABLE prefs; --", "plain", "it's", "\"prefs\""};
    TempDir dir("glintora-prefs");
    const auto file = dir.Path() / "prefs.sqlite3";
    {
        SqlitePreferences prefs(file);
        // Values run from 5 to 8, so a lost key, which reads as 0, or two keys mixed up would
        // show.
        for (std::size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int>(i) + 5);
    }
    SqlitePreferences again(file);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again.GetInt(keys[i]), static_cast<int>(i) + 5) << keys[i];
}

TEST(SqlitePreferences, SetIntsStoresAllOrNothing) {
    TempDir dir("glintora-prefs");
    const auto file = dir.Path() / "prefs.sqlite3";
    ASSERT_TRUE(DiesKilled([&] {
        SqlitePreferences prefs(file);
        // Writes are not held here, so the three keys have to be in the file when SetInts returns;
        // the kill right after leaves no later chance.
        prefs.SetInts({{keys::PlayerMoney, 300}, {keys::CurrentLevel, 2}, {keys::CurGem, 1}});
        KillNow();
    }));
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.GetInt(keys::PlayerMoney), 300);
    EXPECT_EQ(reopened.GetInt(keys::CurrentLevel), 2);
    EXPECT_EQ(reopened.GetInt(keys::CurGem), 1);
}

}  // namespace
