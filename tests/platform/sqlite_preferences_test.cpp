/*
 * Checks a store's durability, its handling of junk in place of a save, and awkward keys, reading
 * back through a newly opened store. For durability a forked child opens the store, writes and
 * kills itself, and the parent waits for that death before it opens the file. Each test makes a
 * folder under /tmp and removes it in its last statement.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sqlite/sqlite_preferences.h"
#include "support/test_engine.h"

using platform::SqlitePreferences;

namespace {

std::filesystem::path TempDir() {
    // mkdtemp writes the unique name over the X's in place, so it needs a writable array; the path
    // returned is a copy made before the array goes away.
    char tmpl[] = "/tmp/glintora-prefs-XXXXXX";
    return mkdtemp(tmpl);
}

TEST(SqlitePreferences, ASetSurvivesTheProcessBeingKilledRightAfterIt) {
    auto dir = TempDir();
    auto file = dir / "prefs.sqlite3";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened after the fork, as an SQLite connection must not be carried from one process into
        // another.
        SqlitePreferences prefs(file);
        prefs.SetInt("current_level", 7);
        prefs.SetInt("PlayerMoney", 1234);
        raise(SIGKILL);  // no destructor, no flush: only what SetInt made durable
    }
    int status = 0;
    waitpid(child, &status, 0);
    // False if the child ended by itself, in which case the values below would not show what a
    // kill leaves behind.
    ASSERT_TRUE(WIFSIGNALED(status));
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.GetInt("current_level"), 7);
    EXPECT_EQ(reopened.GetInt("PlayerMoney"), 1234);
    EXPECT_FALSE(reopened.HasKey("never"));
    EXPECT_EQ(reopened.GetInt("never"), 0);
    std::filesystem::remove_all(dir);
}

TEST(SqlitePreferences, AnUnreadableFileIsSetAsideAndAFreshStoreStarts) {
    auto dir = TempDir();
    auto file = dir / "prefs.sqlite3";
    {
        std::ofstream junk(file, std::ios::binary);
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
    std::filesystem::remove_all(dir);
}

TEST(SqlitePreferences, KeysAreDataNotSql) {
    auto dir = TempDir();
    auto file = dir / "prefs.sqlite3";
    {
        SqlitePreferences prefs(file);
        // Pasted into a statement as it stands, this key would close its string and drop the
        // table; here it has to act as a plain name for the 5.
        prefs.SetInt("x'); DROP TABLE prefs; --", 5);
        prefs.SetInt("plain", 1);
    }
    SqlitePreferences again(file);
    EXPECT_EQ(again.GetInt("x'); DROP TABLE prefs; --"), 5);
    EXPECT_EQ(again.GetInt("plain"), 1);
    std::filesystem::remove_all(dir);
}

TEST(SqlitePreferences, SetIntsStoresAllOrNothing) {
    auto dir = TempDir();
    auto file = dir / "prefs.sqlite3";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqlitePreferences prefs(file);
        prefs.SetInts({{"PlayerMoney", 300}, {"current_level", 2}, {"cur_gem", 1}});
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    {
        SqlitePreferences reopened(file);
        EXPECT_EQ(reopened.GetInt("PlayerMoney"), 300);
        EXPECT_EQ(reopened.GetInt("current_level"), 2);
        EXPECT_EQ(reopened.GetInt("cur_gem"), 1);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
