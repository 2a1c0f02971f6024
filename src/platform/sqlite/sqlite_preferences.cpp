#include "sqlite_preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

#include "../log.h"
#include "../saved_data.h"

namespace platform {

SqlitePreferences::SqlitePreferences(std::filesystem::path file) : file_(std::move(file)) {
    std::string error;
    if (TryOpen(error)) return;
    Close();
    // Not a readable store: keep the bytes for whoever wants them, start afresh.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::filesystem::path aside = file_;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec) throw std::runtime_error("cannot move the broken save " + file_.string() + " aside: " + ec.message());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file_;
        side += suffix;
        std::filesystem::remove(side, ec);
    }
    setAside_ = aside;
    DebugWarning("the save " + file_.string() + " was not readable (" + error + "); it was moved to " +
                 aside.string() + " and a fresh save was started");
    cache_.clear();
    if (!TryOpen(error)) {
        Close();
        throw std::runtime_error("cannot create the save " + file_.string() + ": " + error);
    }
}

SqlitePreferences::~SqlitePreferences() { Close(); }

void SqlitePreferences::Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool SqlitePreferences::TryOpen(std::string& error) {
    if (sqlite3_open_v2(file_.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    char* msg = nullptr;
    const char* setup =
#ifdef __EMSCRIPTEN__
        // No shared memory or file locks in a page: one connection owns the file.
        "PRAGMA locking_mode=EXCLUSIVE;"
#endif
        "PRAGMA journal_mode=DELETE;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : sqlite3_errmsg(db_);
        sqlite3_free(msg);
        return false;
    }
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &read, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(read, 0);
        if (k) cache_[reinterpret_cast<const char*>(k)] = sqlite3_column_int(read, 1);
    }
    sqlite3_finalize(read);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

int SqlitePreferences::GetInt(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? 0 : it->second;
}

bool SqlitePreferences::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

bool SqlitePreferences::Upsert(std::string_view key, int value) {
    sqlite3_reset(upsert_);
    // The key is bound as a parameter, never spliced into the SQL.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
    sqlite3_reset(upsert_);
    return ok;
}

void SqlitePreferences::SetInt(std::string_view key, int value) {
    cache_[std::string(key)] = value;
    if (!upsert_) return;
    if (!Upsert(key, value))
        DebugWarning("could not save \"" + std::string(key) + "\" to " + file_.string() + ": " + sqlite3_errmsg(db_));
    else
        NotifySavedDataCommitted();
}

void SqlitePreferences::SetInts(std::span<const IntEntry> entries) {
    for (const IntEntry& e : entries) cache_[std::string(e.key)] = e.value;
    if (!upsert_) return;
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const IntEntry& e : entries) ok = ok && Upsert(e.key, e.value);
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        DebugWarning("could not save " + std::to_string(entries.size()) + " values together to " + file_.string() +
                     ": " + why);
    } else {
        NotifySavedDataCommitted();
    }
}

}  // namespace platform
