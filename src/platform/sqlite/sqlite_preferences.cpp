/*
 * Keeps integers by string key in one SQLite table and answers reads from a map in memory. The
 * constructor runs TryOpen, which checks the file, sets the journal, settles the table's shape,
 * fills cache_ and prepares the upsert; a damaged file is set aside and TryOpen runs once more.
 * Setters change cache_ and queued_ together, and Commit hands queued_ to WriteQueued, emptying it
 * only on success. So cache_ can be ahead of the file, by exactly what queued_ still holds.
 */
#include "platform/sqlite/sqlite_preferences.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/sqlite/sqlite_file.h"
#include "platform/storage/saved_data.h"
#include "platform/system/log.h"

namespace platform {
namespace {

// While playing, a write that finds the store locked gives up quickly and is
// retried at the next frame's commit instead of stalling the frame.
constexpr int kPlayingBusyWaitMs = 10;

// Column and table names cannot be bound as parameters, so MigrateTable puts them into its SQL
// through this. An inner quote is doubled: a"b becomes "a""b".
std::string Quoted(const std::string& identifier) {
    std::string q = "\"";
    for (char c : identifier) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// What a failed write means to the player.
std::string Explain(sqlite3* db, int rc) {
    std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The low byte is the primary code. SQLITE_BUSY_SNAPSHOT, for one, is 517 = 2 * 256 + 5, and
    // 517 & 0xff gives 5, which is SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_FULL: return "the disk is full (" + detail + ")";
        case SQLITE_READONLY: return "the save cannot be written (" + detail + ")";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the save is locked by another program (" + detail + ")";
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return "the save cannot be opened for writing (" + detail + ")";
        case SQLITE_IOERR: return "the disk reported an error (" + detail + ")";
        default: return detail;
    }
}

// Damage lets the constructor replace the store with a fresh one, so codes for locks, permissions
// or disk errors must stay out of this test.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }
bool IsLock(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// A stored value as a 32-bit integer. Values from outside the game's own
// writes (an older build, a hand-edited file) are clamped, never wrapped.
std::optional<int> ReadValue(sqlite3_stmt* row, int column, const std::string& key) {
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    long long v = 0;
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER: v = sqlite3_column_int64(row, column); break;
        case SQLITE_FLOAT: {
            double d = sqlite3_column_double(row, column);
            if (!std::isfinite(d)) {
                DebugWarning("stored value of \"" + key + "\" is not a finite number; it is ignored");
                return std::nullopt;
            }
            const double whole = std::trunc(d);
            // Clamped before the cast, because converting a double outside the range of long long
            // is undefined. Truncation goes toward zero: 2.9 reads as 2 and -2.9 as -2.
            v = whole < static_cast<double>(lo) ? lo : whole > static_cast<double>(hi) ? hi : static_cast<long long>(whole);
            // The game only ever stores whole numbers: a real one was put
            // there by something else, and what it becomes is told.
            // The shortest text that reads back as the same number (the
            // page's library has no floating-point to_chars).
            char shown[40];
            // 0.5 stops at one digit and 0.25 at two. Seventeen significant digits are enough for
            // any double, so the last pass leaves an exact text even in the worst case.
            for (int digits = 1; digits <= 17; ++digits) {
                std::snprintf(shown, sizeof shown, "%.*g", digits, d);
                if (std::strtod(shown, nullptr) == d) break;
            }
            DebugWarning("stored value of \"" + key + "\" is a real number (" + std::string(shown) +
                         "); it reads as " + std::to_string(v));
            return static_cast<int>(v);
        }
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old error
            // would make a good value look bad.
            errno = 0;
            long long n = std::strtoll(t, &end, 10);
            // Refuses an empty text, a text with anything after the number ("12x" stops at the x)
            // and a number too large for long long.
            if (!*t || *end || errno) {
                DebugWarning("stored value of \"" + key + "\" is not a whole number; it is ignored");
                return std::nullopt;
            }
            v = n;
            break;
        }
        // NULL and blob values end up here.
        default:
            DebugWarning("stored value of \"" + key + "\" is empty; it is ignored");
            return std::nullopt;
    }
    // Integers and texts arrive unclamped: 3000000000 becomes 2147483647. Reals were already
    // clamped and returned above.
    if (v < lo || v > hi) {
        long long c = v < lo ? lo : hi;
        DebugWarning("stored value of \"" + key + "\" (" + std::to_string(v) +
                     ") is outside the 32-bit range; it reads as " + std::to_string(c));
        v = c;
    }
    return static_cast<int>(v);
}

// Finalizes its statement at the end of the scope, on early returns too. sqlite3_close refuses a
// connection that still has statements, so none of these may outlive db_. Finalizing a null
// pointer does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

SqlitePreferences::SqlitePreferences(std::filesystem::path file) : SqlitePreferences(std::move(file), Options{}) {}

SqlitePreferences::SqlitePreferences(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(options) {
    std::string error;
    OpenResult r = TryOpen(error);
    if (r == OpenResult::Ok) return;
    // Needed before either throw, since the destructor does not run for an object whose
    // constructor failed. It also releases the file before SetAside renames it.
    Close();
    if (r == OpenResult::Refused) throw SaveRefused("the save " + file_.string() + " " + error);
    // Damaged beyond reading: keep the bytes for whoever wants them, start afresh.
    std::error_code ec;
    const std::filesystem::path aside = sqlitefile::SetAside(file_, ec);
    if (ec) throw SaveRefused("the broken save " + file_.string() + " cannot be moved aside: " + ec.message());
    setAside_ = aside;
    DebugWarning("the save " + file_.string() + " was not readable (" + error + "); it was moved to " +
                 aside.string() + " and a fresh save was started");
    cache_.clear();
    if (TryOpen(error) != OpenResult::Ok) {
        Close();
        throw std::runtime_error("cannot create the save " + file_.string() + ": " + error);
    }
}

// Last chance for values still queued, whether or not hold_ is set. If this commit fails they are
// lost with the object, and the warning gives their count and the reason Commit left in problem_.
SqlitePreferences::~SqlitePreferences() {
    if (!queued_.empty() && !Commit())
        DebugWarning(std::to_string(queued_.size()) + " values were not saved to " + file_.string() + ": " + problem_);
    Close();
}

// The statement goes before the connection, which cannot be closed while it exists. Both pointers
// are nulled, so Close may be called again and the constructor's second TryOpen starts clean.
void SqlitePreferences::Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// On any result but Ok, db_ may be left open and the caller must Close it. The text in error
// continues a sentence that starts with the file's name, as in "the save FILE is not a file".
// Damaged permits replacing the file; Refused means it must stay where it is.
SqlitePreferences::OpenResult SqlitePreferences::TryOpen(std::string& error) {
    std::error_code ec;
    // A missing file passes this check and the next one, and is then created by Open.
    if (std::filesystem::exists(file_, ec) && !std::filesystem::is_regular_file(file_, ec)) {
        error = "is not a file";
        return OpenResult::Refused;
    }
    if (std::filesystem::exists(file_, ec) && ::access(file_.c_str(), R_OK) != 0) {
        error = "cannot be read: " + std::string(std::strerror(errno));
        return OpenResult::Refused;
    }
    int rc = sqlitefile::Open(file_, true, static_cast<int>(options_.lockWait.count()), &db_);
    // Sorts a failure into Damaged or Refused and words it for the player. With lockWait at 5000
    // ms, to_string gives "5.000000" and the first three characters make "5.0 s".
    auto classify = [&](int code, const std::string& what) {
        if (IsDamage(code)) {
            error = what;
            return OpenResult::Damaged;
        }
        if (IsLock(code)) {
            error = "is in use by another program (still locked after " +
                    std::to_string(options_.lockWait.count() / 1000.0).substr(0, 3) + " s): " + what;
            return OpenResult::Refused;
        }
        error = "cannot be opened: " + what;
        return OpenResult::Refused;
    };
    if (rc != SQLITE_OK) return classify(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));

    // Reading the schema first shows damage or a lock before anything is changed.
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return classify(rc, sqlite3_errmsg(db_));
    {
        Statement check;
        // The schema can be readable while other pages are broken. quick_check returns a single
        // row "ok", or rows describing problems, so the first row decides.
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check.s);
        if (rc == SQLITE_ROW) {
            std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
            if (verdict != "ok") {
                error = "malformed: " + verdict;
                return OpenResult::Damaged;
            }
        } else if (rc != SQLITE_DONE) {
            return classify(rc, sqlite3_errmsg(db_));
        }
    }
    // In a page every commit lands in the file itself, so the copy kept in
    // the browser's storage is always the whole save.
    rc = sqlitefile::UseDurableJournal(db_, sqlitefile::InPage::WholeFile);
    // A read-only result is let through, so that such a store can still be read.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) return classify(rc, sqlite3_errmsg(db_));

    // Must come before LoadValues, whose query relies on the column names key and value that this
    // step settles.
    if (!EnsureTable(error)) return OpenResult::Refused;
    if (!LoadValues(error)) return OpenResult::Refused;
    // A read-only store still opens: the game reads its progress, and every
    // write reports that it cannot be saved.
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK)
        upsert_ = nullptr;
    // Setting problem_ now lets SaveProblem tell the player before the first write is even tried.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem_ = "the save " + file_.string() + " is read-only";
        DebugWarning("progress cannot be saved: " + problem_);
    }
    // Done last, so that every step of opening, migration included, could wait the full lockWait
    // for a lock.
    sqlite3_busy_timeout(db_, kPlayingBusyWaitMs);
    return OpenResult::Ok;
}

// Makes sure prefs has the shape the upsert and LoadValues need: creates a missing table, accepts
// a matching one, and sends another shape to MigrateTable once it knows which columns hold the key
// and the value.
bool SqlitePreferences::EnsureTable(std::string& error) {
    std::vector<std::pair<std::string, bool>> columns;  // name, part of the primary key
    std::string keyCol, valueCol;
    bool shapeOk = false;
    {
        Statement info;
        if (sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &info.s, nullptr) != SQLITE_OK) {
            error = "cannot be read: " + std::string(sqlite3_errmsg(db_));
            return false;
        }
        bool keyPk = false, keyText = false, valueInt = false, valueNotNull = false;
        int pkCount = 0;
        // Fields of a table_info row used here: 1 is the name, 2 the declared type, 3 the NOT NULL
        // flag, 5 the place in the primary key (0 when not part of it). A missing table gives no
        // rows.
        while (sqlite3_step(info.s) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1));
            const unsigned char* t = sqlite3_column_text(info.s, 2);
            std::string type = t ? reinterpret_cast<const char*>(t) : "";
            bool notNull = sqlite3_column_int(info.s, 3) != 0;
            bool pk = sqlite3_column_int(info.s, 5) != 0;
            pkCount += pk;
            columns.emplace_back(name, pk);
            if (sqlite3_stricmp(name.c_str(), "key") == 0) {
                keyCol = name;
                keyPk = pk;
                keyText = sqlite3_stricmp(type.c_str(), "TEXT") == 0;
            } else if (sqlite3_stricmp(name.c_str(), "value") == 0) {
                valueCol = name;
                valueInt = sqlite3_stricmp(type.c_str(), "INTEGER") == 0;
                valueNotNull = notNull;
            }
        }
        // The key must be the whole primary key. In a key of two columns the same key text could
        // appear in several rows, and ON CONFLICT(key) would have no unique constraint to match.
        shapeOk = keyPk && pkCount == 1 && keyText && valueInt && valueNotNull;
    }
    if (columns.empty()) {
        int rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
                              nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) {
            error = "cannot be set up: " + Explain(db_, rc);
            return false;
        }
        return true;
    }
    if (shapeOk) return true;
    // An older or hand-made table: its first two columns are the key and the value unless named so.
    if (keyCol.empty() && columns.size() >= 2) keyCol = columns[0].first;
    // Takes whichever of the first two columns is not the key: (name, amount) gives amount, and so
    // does (amount, key).
    if (valueCol.empty() && columns.size() >= 2) valueCol = columns[keyCol == columns[1].first ? 0 : 1].first;
    // Equal names arise when the first column is called value and none is called key: (value,
    // name) picks value for both, so the table is refused.
    if (keyCol.empty() || valueCol.empty() || keyCol == valueCol) {
        error = "has a prefs table of an unknown shape (" + std::to_string(columns.size()) +
                " columns); it was left as it is";
        return false;
    }
    return MigrateTable(keyCol, valueCol, error);
}

// Renames the old table, creates the new one and copies the rows, all in one transaction. SQLite
// rolls back schema changes too, so a failure at any step leaves prefs as it was. Rows with a null
// key or a value ReadValue rejects are not copied, but stay in the renamed table.
bool SqlitePreferences::MigrateTable(const std::string& keyCol, const std::string& valueCol, std::string& error) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    const std::string old = "prefs_before_" + std::to_string(stamp);
    auto exec = [&](const std::string& sql) {
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) error = "cannot be brought up to date: " + Explain(db_, rc);
        return rc == SQLITE_OK;
    };
    // IMMEDIATE takes the write lock at once, so a store locked by another program fails here,
    // before anything is renamed.
    if (!exec("BEGIN IMMEDIATE")) return false;
    bool ok = exec("ALTER TABLE prefs RENAME TO " + Quoted(old)) &&
              exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    int moved = 0;
    if (ok) {
        Statement read, write;
        // The cast turns keys of other types into text, so a numeric 7 becomes "7".
        ok = sqlite3_prepare_v2(db_,
                                ("SELECT CAST(" + Quoted(keyCol) + " AS TEXT), " + Quoted(valueCol) + " FROM " +
                                 Quoted(old))
                                    .c_str(),
                                -1, &read.s, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db_,
                                "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                -1, &write.s, nullptr) == SQLITE_OK;
        // Rows in stored order: where a key was stored twice, the later row wins.
        while (ok && sqlite3_step(read.s) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(read.s, 0);
            if (!k) continue;
            std::string key = reinterpret_cast<const char*>(k);
            std::optional<int> v = ReadValue(read.s, 1, key);
            if (!v) continue;
            sqlite3_bind_text(write.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write.s, 2, *v);
            ok = sqlite3_step(write.s) == SQLITE_DONE;
            // A statement must be reset before it can be bound and run for the next row.
            sqlite3_reset(write.s);
            ++moved;
        }
        if (!ok) error = "cannot be brought up to date: " + Explain(db_, sqlite3_errcode(db_));
    }
    if (!ok || !exec("COMMIT")) {
        // A failed COMMIT can leave the transaction open, so it is rolled back as well.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    DebugWarning("the save " + file_.string() + " had an older prefs table; its " + std::to_string(moved) +
                 " values were carried over and the old table was kept as " + old);
    return true;
}

bool SqlitePreferences::LoadValues(std::string& error) {
    Statement read;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &read.s, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot be read: " + Explain(db_, rc);
        return false;
    }
    while ((rc = sqlite3_step(read.s)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(read.s, 0);
        if (!k) continue;
        std::string key = reinterpret_cast<const char*>(k);
        // A rejected value leaves its key out of the cache: HasKey says false and GetInt gives 0.
        if (std::optional<int> v = ReadValue(read.s, 1, key)) cache_[key] = *v;
    }
    // The loop also ends on an error. Only SQLITE_DONE means every row was seen; accepting less
    // would present part of the progress as the whole.
    if (rc != SQLITE_DONE) {
        error = "cannot be read: " + Explain(db_, rc);
        return false;
    }
    return true;
}

// A missing key reads as 0, just like a stored 0; HasKey tells them apart.
int SqlitePreferences::GetInt(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? 0 : it->second;
}

bool SqlitePreferences::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

// The queue keeps one value per key: setting 3 and then 5 before a commit stores only 5. A failed
// commit is not returned here; it shows in SaveProblem.
void SqlitePreferences::SetInt(std::string_view key, int value) {
    cache_[std::string(key)] = value;
    queued_[std::string(key)] = value;
    if (!hold_) Commit();
}

void SqlitePreferences::SetInts(std::span<const IntEntry> entries) {
    // Queued values are always stored in one transaction, so these stay together.
    for (const IntEntry& e : entries) {
        cache_[std::string(e.key)] = e.value;
        queued_[std::string(e.key)] = e.value;
    }
    // One Commit after the loop. Calling SetInt for each entry would open a transaction per entry
    // whenever writes are not held.
    if (!hold_) Commit();
}

// Stores all of queued_ or nothing, and leaves the map itself untouched; Commit clears it on
// success.
bool SqlitePreferences::WriteQueued(std::string& error) {
    if (!db_ || !upsert_) {
        error = problem_.empty() ? "the save " + file_.string() + " is not open for writing" : problem_;
        return false;
    }
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = queued_.begin(); rc == SQLITE_OK && it != queued_.end(); ++it) {
        sqlite3_reset(upsert_);
        // The key is bound as a parameter, never spliced into the SQL.
        sqlite3_bind_text(upsert_, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, it->second);
        rc = sqlite3_step(upsert_);
        // A finished upsert reports SQLITE_DONE, which is turned into SQLITE_OK so the loop goes
        // on. Any other code ends the loop and skips COMMIT.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(upsert_);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    // Read before the ROLLBACK, which would overwrite the connection's error message.
    error = Explain(db_, rc);
    // After a failed BEGIN there is no transaction, and some errors, such as a full disk, can make
    // SQLite roll back by itself. Autocommit is off only while one is still open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// With nothing queued this returns true without touching the file, and problem_ keeps its text.
bool SqlitePreferences::Commit() {
    if (queued_.empty()) return true;
    std::string error;
    if (WriteQueued(error)) {
        queued_.clear();
        NotifySavedDataCommitted();
        if (!problem_.empty()) {
            DebugLog("Progress is saved again to " + file_.string());
            problem_.clear();
        }
        return true;
    }
    // A lasting problem would fail again at each commit; only a reason that differs from the last
    // one is logged.
    if (error != problem_) DebugWarning("progress cannot be saved to " + file_.string() + ": " + error);
    problem_ = error;
    return false;
}

}  // namespace platform
