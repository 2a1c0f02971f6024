#include "sqlite_event_queue.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "../entropy.h"
#include "../log.h"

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
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

}  // namespace

SqliteEventQueue::SqliteEventQueue(std::filesystem::path file, QueueBound bound)
    : file_(std::move(file)), bound_(bound) {
    std::string error;
    if (TryOpen(error)) return;
    Close();
    // Not a readable queue: keep the bytes aside and start afresh rather than
    // leave the game without analytics for good.
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec) throw std::runtime_error("cannot move the broken event queue " + file_.string() + " aside: " + ec.message());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file_;
        side += suffix;
        std::filesystem::remove(side, ec);
    }
    DebugWarning("the event queue " + file_.string() + " was not readable (" + error + "); it was moved to " +
                 aside.string() + " and a fresh queue was started");
    if (!TryOpen(error)) {
        Close();
        throw std::runtime_error("cannot create the event queue " + file_.string() + ": " + error);
    }
}

SqliteEventQueue::~SqliteEventQueue() { Close(); }

void SqliteEventQueue::Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteEventQueue::TryOpen(std::string& error) {
    if (sqlite3_open_v2(file_.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    try {
        Exec(db_,
             "PRAGMA journal_mode=WAL;"
             "PRAGMA synchronous=NORMAL;"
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
        t.Commit();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::string SqliteEventQueue::InstallId() {
    std::lock_guard lock(mutex_);
    return installId_;
}

void SqliteEventQueue::AddDropped(int service, std::int64_t count) {
    if (count <= 0) return;
    Statement add(db_,
                  "INSERT INTO dropped(service, count) VALUES(?1, ?2) "
                  "ON CONFLICT(service) DO UPDATE SET count = count + excluded.count");
    add.Bind(1, service).Bind(2, count).Run();
}

void SqliteEventQueue::ApplyBound(std::int64_t nowWallMs) {
    for (const EventService s : kEventServices) {
        const int service = static_cast<int>(s);
        std::int64_t dropped = 0;
        if (bound_.maxAgeDays > 0) {
            Statement old(db_, "DELETE FROM events WHERE service = ?1 AND wall_ms < ?2");
            old.Bind(1, service).Bind(2, nowWallMs - bound_.maxAgeDays * kDayMs).Run();
            dropped += sqlite3_changes(db_);
        }
        if (bound_.maxEvents > 0) {
            Statement count(db_, "SELECT COUNT(*) FROM events WHERE service = ?1");
            count.Bind(1, service);
            const std::int64_t n = count.Row() ? count.Int(0) : 0;
            if (n > bound_.maxEvents) {
                Statement cut(db_,
                              "DELETE FROM events WHERE seq IN "
                              "(SELECT seq FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2)");
                cut.Bind(1, service).Bind(2, n - bound_.maxEvents).Run();
                dropped += sqlite3_changes(db_);
            }
        }
        if (dropped > 0) {
            AddDropped(service, dropped);
            DebugWarning(std::string("event queue full or stale: dropped the ") + std::to_string(dropped) + " oldest " +
                         ServiceName(service) + " events");
        }
    }
}

void SqliteEventQueue::Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                              std::span<const std::int64_t> alreadyDropped) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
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
        }
    }
    {
        Statement write(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('next_seq', ?1)");
        write.Bind(1, std::to_string(next)).Run();
    }
    for (std::size_t s = 0; s < alreadyDropped.size() && s < std::size(kEventServices); ++s)
        AddDropped(static_cast<int>(s), alreadyDropped[s]);
    ApplyBound(nowWallMs);
    t.Commit();
}

std::vector<QueuedEvent> SqliteEventQueue::Oldest(EventService service, std::size_t max) {
    std::lock_guard lock(mutex_);
    Statement read(db_, "SELECT seq, id, wall_ms, body FROM events WHERE service = ?1 ORDER BY seq LIMIT ?2");
    read.Bind(1, static_cast<int>(service)).Bind(2, static_cast<std::int64_t>(max));
    std::vector<QueuedEvent> out;
    while (read.Row()) out.push_back({read.Int(0), read.Text(1), read.Int(2), read.Text(3)});
    return out;
}

std::int64_t SqliteEventQueue::Dropped(EventService service) {
    std::lock_guard lock(mutex_);
    Statement read(db_, "SELECT count FROM dropped WHERE service = ?1");
    read.Bind(1, static_cast<int>(service));
    return read.Row() ? read.Int(0) : 0;
}

void SqliteEventQueue::Acknowledge(EventService service, std::span<const std::int64_t> seqs,
                                   std::int64_t droppedReported) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    {
        Statement remove(db_, "DELETE FROM events WHERE seq = ?1 AND service = ?2");
        for (const std::int64_t seq : seqs) remove.Bind(1, seq).Bind(2, static_cast<int>(service)).Run();
    }
    if (droppedReported > 0) {
        // Subtracted, not cleared: more may have been dropped since the batch was made.
        Statement less(db_, "UPDATE dropped SET count = MAX(0, count - ?1) WHERE service = ?2");
        less.Bind(1, droppedReported).Bind(2, static_cast<int>(service)).Run();
    }
    t.Commit();
}

void SqliteEventQueue::DropExpired(std::int64_t nowWallMs) {
    std::lock_guard lock(mutex_);
    if (bound_.maxAgeDays <= 0) return;
    Transaction t(db_);
    ApplyBound(nowWallMs);
    t.Commit();
}

}  // namespace platform
