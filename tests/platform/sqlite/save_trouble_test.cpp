// What the save does when its file is locked, unreadable, of an older shape,
// read-only or on a full disk: never a fresh game over a healthy save, and
// never a write reported as stored that is not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "keys/preference_keys.h"
#include "platform/sqlite/sqlite_preferences.h"
#include "support/killed_child.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace fs = std::filesystem;
using platform::SaveRefused;
using platform::SqlitePreferences;

namespace {

using testing_support::TempDir;

// A save as an older build left it: rollback journal, plain statements.
void WriteRawSave(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // The ASSERT macros return without a value, so this helper has to be void; a failing one ends
    // the helper and not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

// Another program holds the save under an exclusive lock: for `seconds`, or,
// when that is negative, until a byte arrives on `releasePipe`.
pid_t HoldExclusiveLock(const fs::path& file, double seconds, int readyPipe, int releasePipe) {
    // SQLite's file locks on POSIX belong to a process, so the other program is a forked child
    // with a connection of its own. The parent gets the child's pid back at once and has to reap
    // it.
    pid_t child = fork();
    if (child != 0) return child;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // BEGIN EXCLUSIVE takes the lock straight away instead of at the first write, and setting each
    // value to itself makes this a real write that leaves the stored numbers as they were.
    sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE prefs SET value = value;", nullptr, nullptr, nullptr);
    // Sent only after the lock statement has run, so a parent that has read the byte cannot open
    // the save ahead of the lock.
    char ok = 1;
    (void)!write(readyPipe, &ok, 1);
    if (seconds < 0) {
        (void)!read(releasePipe, &ok, 1);
    } else {
        usleep(static_cast<useconds_t>(seconds * 1e6));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Leaves without exit handlers or stdio flushing, so the forked copy of the test program
    // neither runs on into the tests nor prints buffered output a second time.
    _exit(0);
}

// Opens the same save twice against a lock. With the lock held past a 300 ms wait the constructor
// throws SaveRefused; with the lock gone after one second, inside a wait of five, it opens and
// reads 4 and 827. Either way the file stays where it is.
TEST(SaveTrouble, ALockedSaveIsWaitedForAndThenRefusedNeverThrownAway) {
    TempDir d("glintora-save");
    fs::path file = d.Path() / "prefs.sqlite3";
    WriteRawSave(file,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES('current_level', 4), ('PlayerMoney', 827);");
    struct Case {
        double lockSeconds;
        int waitMs;
        bool opens;
    } cases[] = {
        {-1.0, 300, false},  // held until the refusal is seen, however slow the machine
        {1.0, 5000, true},  // let go while the opening waits
    };  // refused first: opening turns on the write-ahead log
    for (const Case& c : cases) {
        int fds[2], release[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t holder = HoldExclusiveLock(file, c.lockSeconds, fds[1], release[0]);
        char ready = 0;
        // Blocks until the child has the lock; without this the opening could come first and the
        // refusal would depend on timing.
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        if (c.opens) {
            SqlitePreferences prefs(file, {std::chrono::milliseconds(c.waitMs)});
            EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 4);
            EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), 827);
        } else {
            try {
                SqlitePreferences prefs(file, {std::chrono::milliseconds(c.waitMs)});
                ADD_FAILURE() << "a locked save was opened";
            } catch (const SaveRefused& e) {
                EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos) << e.what();
            }
        }
        (void)!write(release[1], &ready, 1);
        waitpid(holder, nullptr, 0);
        // The parent keeps the read end of the release pipe open until here. In the timed case the
        // child may have gone without reading its byte, and writing to a pipe with no reader would
        // raise SIGPIPE.
        for (int fd : {fds[0], fds[1], release[0], release[1]}) close(fd);
    }
    for (auto& entry : fs::directory_iterator(d.Path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    SqlitePreferences after(file);
    EXPECT_EQ(after.GetInt(keys::PlayerMoney), 827);
}

// A save the game has written (write-ahead log) stays readable under another
// program's lock: the game plays on, says why nothing is saved, and saves
// what it kept once the lock goes.
TEST(SaveTrouble, ASaveLockedWhilePlayingKeepsItsWritesUntilTheLockGoes) {
    TempDir d("glintora-save");
    // The temporary is destroyed at the semicolon: the save exists in write-ahead form and no open
    // store is carried through the fork below.
    const fs::path file = d.Path() / "prefs.sqlite3";
    { SqlitePreferences(file).SetInt(keys::CurrentLevel, 4); }
    int fds[2], release[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t holder = HoldExclusiveLock(file, -1.0, fds[1], release[0]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    {
        testing_support::LogCapture log;
        SqlitePreferences prefs(file, {std::chrono::milliseconds(100)});
        EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 4);
        // SetInt returns nothing, so a write that the lock blocks shows up in SaveProblem and
        // QueuedWrites; GetInt already answers with the new 5 while the file still has 4.
        prefs.SetInt(keys::CurrentLevel, 5);
        EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 5);
        EXPECT_NE(prefs.SaveProblem().find("locked by another program"), std::string::npos) << prefs.SaveProblem();
        EXPECT_EQ(prefs.QueuedWrites(), 1u);
        EXPECT_TRUE(log.Contains("progress cannot be saved")) << testing::PrintToString(log.lines);
        (void)!write(release[1], &ready, 1);
        waitpid(holder, nullptr, 0);
        // The blocked write is still queued, so a later Commit on the same store puts it in the
        // file and clears the problem text.
        EXPECT_TRUE(prefs.Commit()) << prefs.SaveProblem();
        EXPECT_EQ(prefs.SaveProblem(), "");
    }
    for (int fd : {fds[0], fds[1], release[0], release[1]}) close(fd);
    EXPECT_EQ(SqlitePreferences(file).GetInt(keys::CurrentLevel), 5);
}

TEST(SaveTrouble, AFolderInPlaceOfTheSaveIsRefused) {
    TempDir d("glintora-save");
    fs::create_directory(d.Path() / "prefs.sqlite3");
    EXPECT_THROW(SqlitePreferences(d.Path() / "prefs.sqlite3"), SaveRefused);
    EXPECT_TRUE(fs::is_directory(d.Path() / "prefs.sqlite3"));
}

// A repeated key takes its last row, so level 3 and then 4 reads as 4. An untyped column keeps
// text as text and 12.9 as a real, which read as 6 and 12. Money of 9000000000 is above 2147483647
// and is clamped to INT_MAX.
TEST(SaveTrouble, OlderOrOddTablesAreCarriedOverNotThrownAway) {
    struct Case {
        const char* name;
        const char* sql;
        int level, money;
    } cases[] = {
        {"no primary key, a key stored twice",
         "CREATE TABLE prefs(key TEXT, value INTEGER);"
         "INSERT INTO prefs VALUES('current_level', 3), ('PlayerMoney', 500), ('current_level', 4);",
         4, 500},
        {"other column names, text and real values",
         "CREATE TABLE prefs(name TEXT, amount);"
         "INSERT INTO prefs VALUES('current_level', '6'), ('PlayerMoney', 12.9);",
         6, 12},
        {"values beyond 32 bits",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
         "INSERT INTO prefs VALUES('current_level', 2), ('PlayerMoney', 9000000000);",
         2, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d("glintora-save");
        fs::path file = d.Path() / "prefs.sqlite3";
        WriteRawSave(file, c.sql);
        testing_support::LogCapture log;
        {
            SqlitePreferences prefs(file);
            EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), c.level);
            EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), c.money);
            EXPECT_TRUE(prefs.SetAsidePath().empty());
            prefs.SetInt(keys::CurrentLevel, c.level + 1);
        }
        EXPECT_FALSE(log.lines.empty()) << "a carried-over or clamped value is told";
        SqlitePreferences again(file);
        EXPECT_EQ(again.GetInt(keys::CurrentLevel), c.level + 1);
        EXPECT_EQ(again.GetInt(keys::PlayerMoney), c.money);
    }
}

// The game stores whole numbers only; a real one (a hand edit, another tool;
// the column keeps only those that are not whole as real) is read as its
// whole part, clamped, and told with its key.
TEST(SaveTrouble, ARealNumberInTheSaveIsReadAsAWholeOneAndToldWithItsKey) {
    // The fraction is cut toward zero, so -3.7 gives -3 and not -4. 2147483647.5 loses its half
    // and just fits an int; 1e300 is far outside, and converting it without a clamp first would be
    // undefined behaviour in C++.
    const struct {
        const char* stored;
        int reads;
        const char* told;
    } cases[] = {
        {"12.9", 12, "stored value of \"PlayerMoney\" is a real number (12.9); it reads as 12"},
        {"-3.7", -3, "(-3.7); it reads as -3"},
        {"2147483647.5", INT_MAX, "(2147483647.5); it reads as 2147483647"},
        {"1e300", INT_MAX, "(1e+300); it reads as 2147483647"},
        {"-1e300", INT_MIN, "(-1e+300); it reads as -2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir d("glintora-save");
        const fs::path file = d.Path() / "prefs.sqlite3";
        WriteRawSave(file, std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                                       "INSERT INTO prefs VALUES('current_level', 3), ('PlayerMoney', ") +
                               c.stored + ");");
        testing_support::LogCapture log;
        SqlitePreferences prefs(file);
        EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), c.reads);
        EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 3);
        // One line for the one real value: the whole-numbered level adds none. ASSERT, because
        // lines[0] is read next.
        ASSERT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.lines);
        EXPECT_NE(log.lines[0].find(c.told), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("\"PlayerMoney\""), std::string::npos) << log.lines[0];
    }
}

TEST(SaveTrouble, WritesHeldForAFrameGoOutInOneCommitAndSurviveAKill) {
    TempDir d("glintora-save");
    fs::path file = d.Path() / "prefs.sqlite3";
    ASSERT_TRUE(testing_support::DiesKilled([&] {
        SqlitePreferences prefs(file);
        // From here SetInt and SetInts only queue. The Commit writes 300, 2 and 1 together; the
        // 999 set after it is still queued when the process dies, so 300 is what the file must
        // show.
        prefs.HoldWrites(true);
        prefs.SetInt(keys::PlayerMoney, 300);
        prefs.SetInts({{keys::CurrentLevel, 2}, {keys::CurGem, 1}});
        prefs.Commit();
        prefs.SetInt(keys::PlayerMoney, 999);  // held, never committed
        testing_support::KillNow();
    }));
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.GetInt(keys::PlayerMoney), 300);
    EXPECT_EQ(reopened.GetInt(keys::CurrentLevel), 2);
    EXPECT_EQ(reopened.GetInt(keys::CurGem), 1);
}

TEST(SaveTrouble, AFullDiskIsReportedKeptQueuedAndWrittenOnceThereIsRoom) {
    testing_support::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    fs::path file = disk.Dir() / "prefs.sqlite3";
    SqlitePreferences prefs(file);
    prefs.SetInt(keys::PlayerMoney, 100);
    ASSERT_TRUE(prefs.SaveProblem().empty());
    {
        std::ofstream filler(disk.Dir() / "filler", std::ios::binary);
        std::string block(4096, 'f');
        // Flushing after each block makes the stream notice the full disk at once; otherwise bytes
        // could sit in its buffer and the failure would show later.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    // Held, so the 200 long keys and the two below wait for a single commit. The long keys alone
    // come to more than 40000 bytes.
    prefs.HoldWrites(true);
    // Enough new keys that the log needs pages the disk no longer has.
    for (int i = 0; i < 200; ++i) prefs.SetInt("key" + std::to_string(i) + std::string(200, 'k'), i);
    prefs.SetInts({{keys::PlayerMoney, 400}, {keys::CurrentLevel, 2}});
    EXPECT_FALSE(prefs.Commit());
    EXPECT_NE(prefs.SaveProblem().find("disk is full"), std::string::npos) << prefs.SaveProblem();
    EXPECT_EQ(prefs.GetInt(keys::PlayerMoney), 400);  // the game plays on with what it has
    // A failed commit must leave its writes in the queue, as the Commit after the filler is gone
    // has nothing else to write from.
    EXPECT_GT(prefs.QueuedWrites(), 0u);

    fs::remove(disk.Dir() / "filler");
    EXPECT_TRUE(prefs.Commit());
    EXPECT_TRUE(prefs.SaveProblem().empty());
    prefs.HoldWrites(false);
    // Opened beside the first store, so it sees just what has been committed. The last of the 200
    // keys is looked up to show that the commit went through to its end.
    SqlitePreferences again(file);
    EXPECT_EQ(again.GetInt(keys::PlayerMoney), 400);
    EXPECT_EQ(again.GetInt(keys::CurrentLevel), 2);
    EXPECT_EQ(again.GetInt("key199" + std::string(200, 'k')), 199);
}

TEST(SaveTrouble, AReadOnlySaveOpensButEveryWriteSaysItCannotBeSaved) {
    testing_support::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    fs::path file = disk.Dir() / "prefs.sqlite3";
    WriteRawSave(file,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES('current_level', 5);");
    ASSERT_TRUE(disk.SetReadOnly(true));
    {
        SqlitePreferences prefs(file);
        EXPECT_EQ(prefs.GetInt(keys::CurrentLevel), 5);
        prefs.SetInts({{keys::CurrentLevel, 6}, {keys::PlayerMoney, 200}});
        EXPECT_FALSE(prefs.Commit());
        EXPECT_FALSE(prefs.SaveProblem().empty());
        EXPECT_EQ(prefs.QueuedWrites(), 2u);
    }
    // The store is gone by now, so its two queued writes cannot reach the disk once it is writable
    // again, and the level is still 5.
    ASSERT_TRUE(disk.SetReadOnly(false));
    SqlitePreferences after(file);
    EXPECT_EQ(after.GetInt(keys::CurrentLevel), 5) << "nothing half-written";
}

}  // namespace
