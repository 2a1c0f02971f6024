// The analytics event queue in SQLite on its own: sequence numbers across
// reopening, acknowledgements that arrive twice, drops counted once, a file
// locked by another program or on a full disk (kept), and a damaged one
// (set aside).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/sqlite/sqlite_event_queue.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using platform::EventService;
using platform::NewEvent;
using platform::SqliteEventQueue;

struct QueueFolder {
    testing_support::TempDir folder{"glintora-queue"};
    const fs::path& dir = folder.Path();
    fs::path File() const { return dir / "events.sqlite3"; }
};

int SetAsideCount(const fs::path& dir) {
    int asides = 0;
    for (const auto& e : fs::directory_iterator(dir))
        asides += e.path().filename().string().find(".corrupt-") != std::string::npos;
    return asides;
}

// Another program's connection holding the write lock (BEGIN IMMEDIATE), as
// the sqlite3 shell or a database browser does.
class OutsideLock {
public:
    explicit OutsideLock(const fs::path& file, const char* sql = nullptr) {
        sqlite3_open(file.string().c_str(), &db_);
        if (sql) sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OutsideLock() { sqlite3_close(db_); }
    void Release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    bool Held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

std::vector<NewEvent> Events(std::initializer_list<const char*> ids, EventService s = EventService::Analytics) {
    std::vector<NewEvent> out;
    for (const char* id : ids) out.push_back({s, id, 1000, "{}"});
    return out;
}

TEST(EventQueue, SequenceNumbersKeepGrowingAndASecondAcknowledgementChangesNothing) {
    QueueFolder folder;
    std::string install;
    {
        SqliteEventQueue q(folder.File(), {});
        install = q.InstallId();
        EXPECT_TRUE(q.Append(Events({"a", "b"}), 1000));
        EXPECT_TRUE(q.Append(Events({"c"}, EventService::Attribution), 1000));
        const auto batch = q.Oldest(EventService::Analytics, 10);
        ASSERT_EQ(batch.size(), 2u);
        EXPECT_EQ(batch[0].seq, 1);
        EXPECT_EQ(batch[1].seq, 2);
        const std::int64_t seqs[] = {1, 2};
        q.Acknowledge(EventService::Analytics, seqs, 0);
        q.Acknowledge(EventService::Analytics, seqs, 0);
        EXPECT_TRUE(q.Oldest(EventService::Analytics, 10).empty());
        // Another service's event is not removed by a sequence number it does not own.
        const std::int64_t other[] = {3};
        q.Acknowledge(EventService::Analytics, other, 0);
        EXPECT_EQ(q.Oldest(EventService::Attribution, 10).size(), 1u);
    }
    SqliteEventQueue again(folder.File(), {});
    EXPECT_EQ(again.InstallId(), install);
    EXPECT_TRUE(again.Append(Events({"d"}), 1000));
    EXPECT_EQ(again.Oldest(EventService::Analytics, 10).at(0).seq, 4);
}

TEST(EventQueue, DropsReportedInABatchAreTakenOffAndLaterOnesStay) {
    QueueFolder folder;
    SqliteEventQueue q(folder.File(), {2, 0});
    EXPECT_TRUE(q.Append(Events({"a", "b", "c"}), 1000));
    EXPECT_EQ(q.Dropped(EventService::Analytics), 1);
    EXPECT_TRUE(q.Append(Events({"d"}), 1000));
    EXPECT_EQ(q.Dropped(EventService::Analytics), 2);
    q.Acknowledge(EventService::Analytics, {}, 1);  // a batch made when one had been dropped
    EXPECT_EQ(q.Dropped(EventService::Analytics), 1);
    EXPECT_EQ(q.Dropped(EventService::Attribution), 0);
}

TEST(EventQueue, ADamagedFileOrTablesNotOursAreSetAsideAndNamedAndAFreshQueueStarts) {
    const struct {
        const char* what;
        const char* sql;  // null: bytes that are no database
    } cases[] = {
        {"not a database", nullptr},
        {"events without its body column",
         "CREATE TABLE events(seq INTEGER PRIMARY KEY, service INTEGER, id TEXT, wall_ms INTEGER)"},
        {"another program's meta table", "CREATE TABLE meta(name TEXT, value TEXT, changed INTEGER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QueueFolder folder;
        if (c.sql) {
            sqlite3* db = nullptr;
            sqlite3_open(folder.File().string().c_str(), &db);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            std::ofstream(folder.File()) << "this is not a database, just some bytes that are long enough to matter";
        }
        testing_support::LogCapture log;
        SqliteEventQueue q(folder.File(), {});
        EXPECT_TRUE(q.WasSetAside());
        EXPECT_TRUE(log.Contains(folder.File().string())) << "the warning names the file";
        EXPECT_EQ(q.InstallId().size(), 32u);
        EXPECT_TRUE(q.Append(Events({"a"}), 1000));
        EXPECT_EQ(q.Oldest(EventService::Analytics, 10).size(), 1u);
        EXPECT_EQ(SetAsideCount(folder.dir), 1);
    }
}

// Locked or full is no damage: the file, its events, install id and
// sequence numbers stay, and what failed can be tried again.
TEST(EventQueue, AnotherProgramsLockKeepsTheQueueAndFailsAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in a page no other program can lock the file";
#endif
    QueueFolder folder;
    std::string install;
    {
        SqliteEventQueue q(folder.File(), {});
        install = q.InstallId();
        ASSERT_TRUE(q.Append(Events({"a", "b"}), 1000));
    }
    OutsideLock lock(folder.File());
    ASSERT_TRUE(lock.Held());
    // An existing queue opens under the lock (it only reads), and a write
    // fails without waiting and names the file.
    SqliteEventQueue q(folder.File(), {});
    EXPECT_FALSE(q.WasSetAside());
    EXPECT_EQ(q.InstallId(), install);
    try {
        q.Append(Events({"c"}), 1000);
        ADD_FAILURE() << "stored under another program's lock";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder.File().string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    EXPECT_EQ(q.Oldest(EventService::Analytics, 10).size(), 2u);
    lock.Release();
    ASSERT_TRUE(q.Append(Events({"c"}), 1000));
    EXPECT_EQ(q.Oldest(EventService::Analytics, 10).back().seq, 3);
    EXPECT_EQ(SetAsideCount(folder.dir), 0);
}

TEST(EventQueue, AQueueThatCannotBeSetUpUnderALockIsLeftAsItIs) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "in a page no other program can lock the file";
#endif
    QueueFolder folder;
    // Another program's empty database, locked: the tables cannot be made.
    OutsideLock lock(folder.File(), "CREATE TABLE notes(text TEXT)");
    ASSERT_TRUE(lock.Held());
    EXPECT_THROW(SqliteEventQueue(folder.File(), {}), std::runtime_error);
    EXPECT_EQ(SetAsideCount(folder.dir), 0);
    lock.Release();
    SqliteEventQueue q(folder.File(), {});
    EXPECT_FALSE(q.WasSetAside());
}

TEST(EventQueue, AFullDiskKeepsTheQueueAndItsSequence) {
    testing_support::SmallDisk disk(256);
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    const fs::path file = disk.Dir() / "events.sqlite3";
    SqliteEventQueue q(file, {});
    ASSERT_TRUE(q.Append(Events({"a"}), 1000));
    {
        std::ofstream filler(disk.Dir() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    std::vector<NewEvent> many;
    for (int i = 0; i < 300; ++i) many.push_back({EventService::Analytics, "big" + std::to_string(i), 1000, std::string(400, 'x')});
    EXPECT_THROW(q.Append(many, 1000), std::runtime_error);
    fs::remove(disk.Dir() / "filler");
    ASSERT_TRUE(q.Append(Events({"b"}), 1000));
    const auto left = q.Oldest(EventService::Analytics, 10);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].seq, 2) << "the failed append used no sequence numbers";
    EXPECT_EQ(SetAsideCount(disk.Dir()), 0);
}

// An event leaves exactly once: one the bound drops while it is out in a
// batch that is then acknowledged counts as delivered, not dropped too; one
// the collector refuses counts as dropped once.
TEST(EventQueue, EachEventIsEitherDeliveredOrDroppedNeverBoth) {
    QueueFolder folder;
    SqliteEventQueue q(folder.File(), {3, 0});
    ASSERT_TRUE(q.Append(Events({"a", "b", "c"}), 1000));
    const auto batch = q.Oldest(EventService::Analytics, 10);
    ASSERT_EQ(batch.size(), 3u);
    ASSERT_TRUE(q.Append(Events({"d", "e"}), 1000));  // the bound drops a and b, both in the batch
    EXPECT_EQ(q.Dropped(EventService::Analytics), 2);
    const std::int64_t seqs[] = {batch[0].seq, batch[1].seq, batch[2].seq};
    q.Acknowledge(EventService::Analytics, seqs, 0);
    EXPECT_EQ(q.Dropped(EventService::Analytics), 0);
    q.Acknowledge(EventService::Analytics, seqs, 0);  // again: nothing changes
    EXPECT_EQ(q.Dropped(EventService::Analytics), 0);

    const auto rest = q.Oldest(EventService::Analytics, 10);
    ASSERT_EQ(rest.size(), 2u);
    const std::int64_t refused[] = {rest[0].seq};
    q.Discard(EventService::Analytics, refused);
    q.Discard(EventService::Analytics, refused);
    EXPECT_EQ(q.Dropped(EventService::Analytics), 1);
    EXPECT_EQ(q.Oldest(EventService::Analytics, 10).size(), 1u);
}

}  // namespace
