#include "platform/sqlite/sqlite_event_queue.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "platform/sqlite/sqlite_file.h"
#include "platform/storage/saved_data.h"
#include "platform/system/entropy.h"
#include "platform/system/log.h"

namespace platform {
namespace {

const char* ServiceName(int service) { return service == 0 ? "analytics" : "attribution"; }

// One prepared statement, finalised on every path out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("event queue: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Row() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string("event queue: ") + sqlite3_errmsg(db_));
        return false;
    }
    void Run() {
        Row();
        sqlite3_reset(s_);
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(s_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
                 : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        throw std::runtime_error("event queue: " + why);
    }
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when anything throws in between.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec(db_, "COMMIT");
        done_ = true;
        NotifySavedDataCommitted();
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// The frame's connection and the delivery worker's take turns at writing.
constexpr int kBusyWaitMs = 2000;

}  // namespace

SqliteEventQueue::SqliteEventQueue(std::filesystem::path file, QueueBound bound)
    : file_(std::move(file)), bound_(bound) {
    std::string error;
    if (TryOpen(error)) return;
    Close();
    // Not a readable queue: keep the bytes aside and start afresh rather than
    // leave the game without analytics for good.
    std::error_code ec;
    const std::filesystem::path aside = sqlitefile::SetAside(file_, ec);
    if (ec) throw std::runtime_error("cannot move the broken event queue " + file_.string() + " aside: " + ec.message());
    DebugWarning("the event queue " + file_.string() + " was not readable (" + error + "); it was moved to " +
                 aside.string() + " and a fresh queue was started");
    if (!TryOpen(error)) {
        Close();
        throw std::runtime_error("cannot create the event queue " + file_.string() + ": " + error);
    }
}

SqliteEventQueue::~SqliteEventQueue() { Close(); }

void SqliteEventQueue::Close() {
    if (workDb_) sqlite3_close(workDb_);
    if (db_) sqlite3_close(db_);
    db_ = workDb_ = nullptr;
}

bool SqliteEventQueue::TryOpen(std::string& error) {
    if (sqlitefile::Open(file_, true, kBusyWaitMs, &db_) != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    try {
        if (sqlitefile::UseDurableJournal(db_, sqlitefile::InPage::WriteAheadLog) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // Checkpoints (the only step that waits for the disk) are left to the
        // delivery connection, never to a frame's commit.
        Exec(db_,
             "PRAGMA wal_autocheckpoint=0;"
             "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
             "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, service INTEGER NOT NULL,"
             " id TEXT NOT NULL UNIQUE, wall_ms INTEGER NOT NULL, body TEXT NOT NULL);"
             "CREATE INDEX IF NOT EXISTS events_by_service ON events(service, seq);"
             "CREATE TABLE IF NOT EXISTS dropped(service INTEGER PRIMARY KEY, count INTEGER NOT NULL);");
        Transaction t(db_);
        {
            Statement read(db_, "SELECT value FROM meta WHERE key = 'install_id'");
            if (read.Row()) installId_ = read.Text(0);
        }
        if (installId_.size() != 32) {
            installId_ = EntropyHex(16);
            Statement write(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('install_id', ?1)");
            write.Bind(1, installId_).Run();
        }
        {
            Statement count(db_, "SELECT service, COUNT(*) FROM events GROUP BY service");
            while (count.Row())
                if (count.Int(0) == 0 || count.Int(0) == 1) counts_[count.Int(0)] = count.Int(1);
        }
        t.Commit();
        if (sqlitefile::Open(file_, false, kBusyWaitMs, &workDb_) != SQLITE_OK)
            throw std::runtime_error(workDb_ ? sqlite3_errmsg(workDb_) : "out of memory");
        Exec(workDb_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;");
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::string SqliteEventQueue::InstallId() { return installId_; }

void SqliteEventQueue::AddDropped(sqlite3* db, int service, std::int64_t count) {
    if (count <= 0) return;
    Statement add(db,
                  "INSERT INTO dropped(service, count) VALUES(?1, ?2) "
                  "ON CONFLICT(service) DO UPDATE SET count = count + excluded.count");
    add.Bind(1, service).Bind(2, count).Run();
}

void SqliteEventQueue::ApplyBound(sqlite3* db, std::int64_t nowWallMs, bool age) {
    for (const EventService s : kEventServices) {
        const int service = static_cast<int>(s);
        std::int64_t dropped = 0;
        if (age && bound_.maxAgeDays > 0) {
            Statement old(db, "DELETE FROM events WHERE service = ?1 AND wall_ms < ?2");
            old.Bind(1, service).Bind(2, nowWallMs - bound_.maxAgeDays * kDayMs).Run();
            dropped += sqlite3_changes(db);
        }
        counts_[service] -= dropped;
        if (bound_.maxEvents > 0 && counts_[service] > bound_.maxEvents) {
            Statement cut(db,
                          "DELETE FROM events WHERE seq IN "
                          "(SELECT seq FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2)");
            cut.Bind(1, service).Bind(2, counts_[service] - bound_.maxEvents).Run();
            const int cutOff = sqlite3_changes(db);
            counts_[service] -= cutOff;
            dropped += cutOff;
        }
        if (dropped > 0) {
            AddDropped(db, service, dropped);
            DebugWarning(std::string("event queue full or stale: dropped the ") + std::to_string(dropped) + " oldest " +
                         ServiceName(service) + " events");
        }
    }
}

void SqliteEventQueue::Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                              std::span<const std::int64_t> alreadyDropped) {
    std::lock_guard frame(frameMutex_);
    std::lock_guard write(writeMutex_);
    Transaction t(db_);
    // Counted in memory so that a frame's commit never counts the queue;
    // rolled back with the transaction when it fails.
    const std::int64_t before[2] = {counts_[0], counts_[1]};
    std::int64_t added[2] = {0, 0};
    std::int64_t next = 1;
    {
        Statement read(db_, "SELECT value FROM meta WHERE key = 'next_seq'");
        if (read.Row()) next = std::stoll(read.Text(0));
    }
    {
        Statement insert(db_, "INSERT INTO events(seq, service, id, wall_ms, body) VALUES(?1, ?2, ?3, ?4, ?5)");
        for (const NewEvent& e : events) {
            insert.Bind(1, next++).Bind(2, static_cast<int>(e.service)).Bind(3, e.id).Bind(4, e.wallMs).Bind(5, e.body);
            insert.Run();
            ++added[static_cast<int>(e.service)];
        }
    }
    {
        Statement write(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('next_seq', ?1)");
        write.Bind(1, std::to_string(next)).Run();
    }
    for (std::size_t s = 0; s < alreadyDropped.size() && s < std::size(kEventServices); ++s)
        AddDropped(db_, static_cast<int>(s), alreadyDropped[s]);
    counts_[0] += added[0];
    counts_[1] += added[1];
    try {
        ApplyBound(db_, nowWallMs, false);
        t.Commit();
    } catch (...) {
        counts_[0] = before[0];
        counts_[1] = before[1];
        throw;
    }
}

std::vector<QueuedEvent> SqliteEventQueue::Oldest(EventService service, std::size_t max) {
    std::lock_guard lock(workMutex_);
    Statement read(workDb_, "SELECT seq, id, wall_ms, body FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2");
    read.Bind(1, static_cast<int>(service)).Bind(2, static_cast<std::int64_t>(max));
    std::vector<QueuedEvent> out;
    while (read.Row()) out.push_back({read.Int(0), read.Text(1), read.Int(2), read.Text(3)});
    return out;
}

std::int64_t SqliteEventQueue::Dropped(EventService service) {
    std::lock_guard lock(workMutex_);
    Statement read(workDb_, "SELECT count FROM dropped WHERE service = ?1");
    read.Bind(1, static_cast<int>(service));
    return read.Row() ? read.Int(0) : 0;
}

void SqliteEventQueue::Acknowledge(EventService service, std::span<const std::int64_t> seqs,
                                   std::int64_t droppedReported) {
    std::lock_guard lock(workMutex_);
    std::lock_guard write(writeMutex_);
    Transaction t(workDb_);
    std::int64_t removed = 0;
    {
        Statement remove(workDb_, "DELETE FROM events WHERE seq = ?1 AND service = ?2");
        for (const std::int64_t seq : seqs) {
            remove.Bind(1, seq).Bind(2, static_cast<int>(service)).Run();
            removed += sqlite3_changes(workDb_);
        }
    }
    if (droppedReported > 0) {
        // Subtracted, not cleared: more may have been dropped since the batch was made.
        Statement less(workDb_, "UPDATE dropped SET count = MAX(0, count - ?1) WHERE service = ?2");
        less.Bind(1, droppedReported).Bind(2, static_cast<int>(service)).Run();
    }
    t.Commit();
    counts_[static_cast<int>(service)] -= removed;
}

void SqliteEventQueue::DropExpired(std::int64_t nowWallMs) {
    std::lock_guard lock(workMutex_);
    if (bound_.maxAgeDays > 0) {
        std::lock_guard write(writeMutex_);
        const std::int64_t before[2] = {counts_[0], counts_[1]};
        try {
            Transaction t(workDb_);
            ApplyBound(workDb_, nowWallMs, true);
            t.Commit();
        } catch (...) {
            counts_[0] = before[0];
            counts_[1] = before[1];
            throw;
        }
    }
    // Folds the write-ahead log back into the file; readers and the frame's
    // writes go on meanwhile.
    sqlite3_wal_checkpoint_v2(workDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace platform
