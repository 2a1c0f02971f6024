// The analytics event queue in SQLite (see the header for the connections
// and what happens to a file that is locked, full or damaged).
#include "platform/sqlite/sqlite_event_queue.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/sqlite/sqlite_file.h"
#include "platform/storage/saved_data.h"
#include "platform/system/entropy.h"
#include "platform/system/log.h"

namespace platform {
namespace {

const char* ServiceName(int service) { return service == 0 ? "analytics" : "attribution"; }

// A failed SQLite call, with its result code so that opening can tell a
// damaged file from a busy or full one.
class QueueFailure : public std::runtime_error {
public:
    QueueFailure(const std::string& where, sqlite3* db, int rc)
        : std::runtime_error(where + ": " + Describe(db, rc)), rc_(rc) {}
    QueueFailure(const std::string& what, int rc) : std::runtime_error(what), rc_(rc) {}
    int Code() const { return rc_; }

private:
    static std::string Describe(sqlite3* db, int rc) {
        const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        switch (rc & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return "locked by another program (" + detail + ")";
            case SQLITE_FULL: return "the disk is full (" + detail + ")";
            default: return detail;
        }
    }
    int rc_;
};

bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

// One prepared statement, finalised on every path out.
class Statement {
public:
    Statement(const std::string& where, sqlite3* db, const char* sql) : where_(where), db_(db) {
        if (const int rc = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); rc != SQLITE_OK)
            throw QueueFailure(where_, db, sqlite3_extended_errcode(db));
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
        if (rc != SQLITE_DONE) throw QueueFailure(where_, db_, sqlite3_extended_errcode(db_));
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
    const std::string& where_;
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(const std::string& where, sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw QueueFailure(where, db, sqlite3_extended_errcode(db));
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when anything throws in between.
class Transaction {
public:
    Transaction(const std::string& where, sqlite3* db) : where_(where), db_(db) { Exec(where, db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec(where_, db_, "COMMIT");
        done_ = true;
        NotifySavedDataCommitted();
    }

private:
    const std::string& where_;
    sqlite3* db_;
    bool done_ = false;
};

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// The delivery's connection may wait for a lock: it runs on its own thread
// (the frame never waits for it). The frame's connection never waits.
constexpr int kDeliveryBusyWaitMs = 2000;

// In a page the file's lock is exclusive (see the header).
#ifdef __EMSCRIPTEN__
constexpr bool kOneConnection = true;
#else
constexpr bool kOneConnection = false;
#endif

struct TableShape {
    const char* name;
    std::vector<std::string> columns;
    const char* create;
};

const TableShape kTables[] = {
    {"meta", {"key", "value"}, "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)"},
    {"events",
     {"seq", "service", "id", "wall_ms", "body"},
     "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, service INTEGER NOT NULL,"
     " id TEXT NOT NULL UNIQUE, wall_ms INTEGER NOT NULL, body TEXT NOT NULL)"},
    {"dropped", {"service", "count"}, "CREATE TABLE IF NOT EXISTS dropped(service INTEGER PRIMARY KEY, count INTEGER NOT NULL)"},
};
constexpr const char* kIndex = "CREATE INDEX IF NOT EXISTS events_by_service ON events(service, seq)";

}  // namespace

SqliteEventQueue::SqliteEventQueue(std::filesystem::path file, QueueBound bound)
    : file_(std::move(file)), where_("event queue " + file_.string()), bound_(bound) {
    std::string error;
    const OpenResult first = TryOpen(error);
    if (first == OpenResult::Ok) return;
    Close();
    // Locked, full or unwritable: the events in it are still good, so the
    // file stays as it is and the caller tries again later.
    if (first == OpenResult::Unavailable) throw std::runtime_error(error);
    // Not a readable queue: keep the bytes aside and start afresh rather than
    // leave the game without analytics for good.
    std::error_code ec;
    const std::filesystem::path aside = sqlitefile::SetAside(file_, ec);
    if (ec) throw std::runtime_error(where_ + " is damaged and cannot be moved aside: " + ec.message());
    setAside_ = true;
    DebugWarning(where_ + " was not readable (" + error + "); it was moved to " + aside.string() +
                 " and a fresh queue was started");
    if (TryOpen(error) != OpenResult::Ok) {
        Close();
        throw std::runtime_error("cannot create the " + error);
    }
}

SqliteEventQueue::~SqliteEventQueue() { Close(); }

// Also used after a half-finished TryOpen, so it closes only what is set and nulls both pointers
// for the next attempt.
void SqliteEventQueue::Close() {
    if (workDb_) sqlite3_close(workDb_);
    if (db_) sqlite3_close(db_);
    db_ = workDb_ = nullptr;
}

SqliteEventQueue::OpenResult SqliteEventQueue::TryOpen(std::string& error) {
    try {
        if (const int rc = sqlitefile::Open(file_, true, 0, &db_); rc != SQLITE_OK) throw QueueFailure(where_, db_, rc);
        // Reading first shows damage, and needs no lock another program may hold.
        Exec(where_, db_, "SELECT count(*) FROM sqlite_master");
        if (sqlitefile::UseDurableJournal(db_, sqlitefile::InPage::WriteAheadLog) != SQLITE_OK)
            throw QueueFailure(where_, db_, sqlite3_extended_errcode(db_));
        // Checkpoints (the only step that waits for the disk) are left to the
        // delivery, never to a frame's commit.
        Exec(where_, db_, "PRAGMA wal_autocheckpoint=0");

        bool missing = false;
        for (const TableShape& table : kTables) {
            std::vector<std::string> columns;
            Statement info(where_, db_, (std::string("PRAGMA table_info(") + table.name + ")").c_str());
            while (info.Row()) columns.push_back(info.Text(1));
            if (columns.empty()) {
                missing = true;
            } else if (columns != table.columns) {
                // A table of another program, or of a queue that lost a column:
                // nothing could be stored in it, run after run.
                throw QueueFailure(where_ + ": its table " + table.name + " is not this game's (" +
                                       std::to_string(columns.size()) + " columns)",
                                   SQLITE_CORRUPT);
            }
        }
        {
            Statement index(where_, db_, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'events_by_service'");
            missing = missing || (index.Row() && index.Int(0) == 0);
        }
        if (!missing) {
            Statement read(where_, db_, "SELECT value FROM meta WHERE key = 'install_id'");
            if (read.Row()) installId_ = read.Text(0);
        }
        // Writes only what is missing, so an existing queue opens under
        // another program's write lock.
        if (missing || installId_.size() != 32) {
            Transaction t(where_, db_);
            for (const TableShape& table : kTables) Exec(where_, db_, table.create);
            Exec(where_, db_, kIndex);
            {
                Statement read(where_, db_, "SELECT value FROM meta WHERE key = 'install_id'");
                if (read.Row()) installId_ = read.Text(0);
            }
            if (installId_.size() != 32) {
                installId_ = EntropyHex(16);
                Statement write(where_, db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('install_id', ?1)");
                write.Bind(1, installId_).Run();
            }
            t.Commit();
        }
        {
            Statement count(where_, db_, "SELECT service, COUNT(*) FROM events GROUP BY service");
            while (count.Row())
                if (count.Int(0) == 0 || count.Int(0) == 1) counts_[count.Int(0)] = count.Int(1);
        }
        if (!kOneConnection) {
            if (const int rc = sqlitefile::Open(file_, false, kDeliveryBusyWaitMs, &workDb_); rc != SQLITE_OK)
                throw QueueFailure(where_, workDb_, rc);
            Exec(where_, workDb_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;");
        }
    } catch (const QueueFailure& e) {
        error = e.what();
        return IsDamage(e.Code()) ? OpenResult::Damaged : OpenResult::Unavailable;
    } catch (const std::exception& e) {
        error = where_ + ": " + e.what();
        return OpenResult::Unavailable;
    }
    return OpenResult::Ok;
}

std::string SqliteEventQueue::InstallId() { return installId_; }

void SqliteEventQueue::AddDropped(sqlite3* db, int service, std::int64_t count) {
    if (count <= 0) return;
    Statement add(where_, db,
                  "INSERT INTO dropped(service, count) VALUES(?1, ?2) "
                  "ON CONFLICT(service) DO UPDATE SET count = count + excluded.count");
    add.Bind(1, service).Bind(2, count).Run();
}

void SqliteEventQueue::ApplyBound(sqlite3* db, std::int64_t nowWallMs, bool age) {
    for (const EventService s : kEventServices) {
        const int service = static_cast<int>(s);
        std::int64_t dropped = 0;
        if (age && bound_.maxAgeDays > 0) {
            Statement old(where_, db, "DELETE FROM events WHERE service = ?1 AND wall_ms < ?2");
            old.Bind(1, service).Bind(2, nowWallMs - bound_.maxAgeDays * kDayMs).Run();
            dropped += sqlite3_changes(db);
        }
        counts_[service] -= dropped;
        if (bound_.maxEvents > 0 && counts_[service] > bound_.maxEvents) {
            Statement cut(where_, db,
                          "DELETE FROM events WHERE seq IN "
                          "(SELECT seq FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2)");
            cut.Bind(1, service).Bind(2, counts_[service] - bound_.maxEvents).Run();
            const int cutOff = sqlite3_changes(db);
            counts_[service] -= cutOff;
            dropped += cutOff;
        }
        if (dropped > 0) {
            AddDropped(db, service, dropped);
            DebugWarning(where_ + " full or stale: dropped the " + std::to_string(dropped) + " oldest " +
                         ServiceName(service) + " events");
        }
    }
}

bool SqliteEventQueue::Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                              std::span<const std::int64_t> alreadyDropped) {
    // The frame never waits: a delivery writing now (or waiting for another
    // program's lock) means the events wait for a later frame.
    std::unique_lock frame(frameMutex_, std::try_to_lock);
    if (!frame.owns_lock()) return false;
    std::unique_lock write(writeMutex_, std::try_to_lock);
    if (!write.owns_lock()) return false;
    Transaction t(where_, db_);
    // Counted in memory so that a frame's commit never counts the queue;
    // rolled back with the transaction when it fails.
    const std::int64_t before[2] = {counts_[0], counts_[1]};
    std::int64_t added[2] = {0, 0};
    std::int64_t next = 1;
    {
        Statement read(where_, db_, "SELECT value FROM meta WHERE key = 'next_seq'");
        if (read.Row()) next = std::stoll(read.Text(0));
    }
    {
        Statement insert(where_, db_, "INSERT INTO events(seq, service, id, wall_ms, body) VALUES(?1, ?2, ?3, ?4, ?5)");
        for (const NewEvent& e : events) {
            insert.Bind(1, next++).Bind(2, static_cast<int>(e.service)).Bind(3, e.id).Bind(4, e.wallMs).Bind(5, e.body);
            insert.Run();
            ++added[static_cast<int>(e.service)];
        }
    }
    {
        Statement write(where_, db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('next_seq', ?1)");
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
    return true;
}

std::vector<QueuedEvent> SqliteEventQueue::Oldest(EventService service, std::size_t max) {
    std::lock_guard lock(WorkMutex());
    Statement read(where_, WorkDb(), "SELECT seq, id, wall_ms, body FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2");
    read.Bind(1, static_cast<int>(service)).Bind(2, static_cast<std::int64_t>(max));
    std::vector<QueuedEvent> out;
    while (read.Row()) out.push_back({read.Int(0), read.Text(1), read.Int(2), read.Text(3)});
    std::vector<std::int64_t>& flight = inFlight_[static_cast<int>(service)];
    flight.clear();
    for (const QueuedEvent& e : out) flight.push_back(e.seq);
    return out;
}

std::int64_t SqliteEventQueue::Dropped(EventService service) {
    std::lock_guard lock(WorkMutex());
    Statement read(where_, WorkDb(), "SELECT count FROM dropped WHERE service = ?1");
    read.Bind(1, static_cast<int>(service));
    return read.Row() ? read.Int(0) : 0;
}

void SqliteEventQueue::Acknowledge(EventService service, std::span<const std::int64_t> seqs,
                                   std::int64_t droppedReported) {
    std::lock_guard lock(WorkMutex());
    std::lock_guard write(writeMutex_);
    sqlite3* db = WorkDb();
    std::vector<std::int64_t>& flight = inFlight_[static_cast<int>(service)];
    Transaction t(where_, db);
    std::int64_t removed = 0, deliveredAfterDrop = 0;
    {
        Statement remove(where_, db, "DELETE FROM events WHERE seq = ?1 AND service = ?2");
        for (const std::int64_t seq : seqs) {
            remove.Bind(1, seq).Bind(2, static_cast<int>(service)).Run();
            if (sqlite3_changes(db) > 0) {
                ++removed;
            } else if (std::find(flight.begin(), flight.end(), seq) != flight.end()) {
                // Gone from the batch in flight: the bound dropped (and
                // counted) it while the collector was taking it.
                ++deliveredAfterDrop;
            }
        }
    }
    if (const std::int64_t less = droppedReported + deliveredAfterDrop; less > 0) {
        // Subtracted, not cleared: more may have been dropped since the batch was made.
        Statement update(where_, db, "UPDATE dropped SET count = MAX(0, count - ?1) WHERE service = ?2");
        update.Bind(1, less).Bind(2, static_cast<int>(service)).Run();
    }
    t.Commit();
    flight.clear();
    counts_[static_cast<int>(service)] -= removed;
}

void SqliteEventQueue::Discard(EventService service, std::span<const std::int64_t> seqs) {
    std::lock_guard lock(WorkMutex());
    std::lock_guard write(writeMutex_);
    sqlite3* db = WorkDb();
    Transaction t(where_, db);
    std::int64_t removed = 0;
    {
        Statement remove(where_, db, "DELETE FROM events WHERE seq = ?1 AND service = ?2");
        for (const std::int64_t seq : seqs) {
            remove.Bind(1, seq).Bind(2, static_cast<int>(service)).Run();
            removed += sqlite3_changes(db);
        }
    }
    // What the bound already dropped is counted already.
    AddDropped(db, static_cast<int>(service), removed);
    t.Commit();
    inFlight_[static_cast<int>(service)].clear();
    counts_[static_cast<int>(service)] -= removed;
}

void SqliteEventQueue::DropExpired(std::int64_t nowWallMs) {
    std::lock_guard lock(WorkMutex());
    if (bound_.maxAgeDays > 0) {
        std::lock_guard write(writeMutex_);
        const std::int64_t before[2] = {counts_[0], counts_[1]};
        try {
            Transaction t(where_, WorkDb());
            ApplyBound(WorkDb(), nowWallMs, true);
            t.Commit();
        } catch (...) {
            counts_[0] = before[0];
            counts_[1] = before[1];
            throw;
        }
    }
    // Folds the write-ahead log back into the file; readers and the frame's
    // writes go on meanwhile.
    sqlite3_wal_checkpoint_v2(WorkDb(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace platform
