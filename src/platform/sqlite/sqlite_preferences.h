// Preferences kept in SQLite: DATA_DIR/prefs.sqlite3, table
// prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL), write-ahead log.
// Reads come from a cache loaded at open. Writes are queued and stored in
// one transaction per Commit (at once outside a frame, once per frame inside
// one): a killed process leaves every committed transaction and never half of
// one. A failed commit keeps its values queued, says why in SaveProblem() and
// is tried again at the next commit.
//
// Opening tells damage from trouble: only a file SQLite calls "not a
// database" or malformed is moved aside as prefs.sqlite3.corrupt-TIMESTAMP
// and a fresh store started. A store another program holds so that it cannot
// even be read (a rollback journal under an exclusive lock) is waited for
// and then refused, as is one that cannot be read; under the write-ahead log
// a lock only holds the writes back, and they stay queued until it goes. A
// prefs table of an older or different shape is migrated in place (the old
// table is kept beside it).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/storage/preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The save exists but cannot be used now (locked, unreadable): nothing was
// changed, and the game must not start over it.
class SaveRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlitePreferences final : public Preferences {
public:
    struct Options {
        std::chrono::milliseconds lockWait{5000};  // how long a store locked by someone else is waited for
    };
    // Throws SaveRefused as above, std::runtime_error when no store can be
    // created at all.
    explicit SqlitePreferences(std::filesystem::path file);
    SqlitePreferences(std::filesystem::path file, Options options);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    int GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    using Preferences::SetInts;
    void SetInts(std::span<const IntEntry> entries) override;
    void HoldWrites(bool hold) override { hold_ = hold; }
    bool Commit() override;
    std::string SaveProblem() const override { return problem_; }

    // Where a broken store was moved, when one was (empty otherwise).
    const std::filesystem::path& SetAsidePath() const { return setAside_; }
    std::size_t QueuedWrites() const { return queued_.size(); }

private:
    enum class OpenResult { Ok, Damaged, Refused };
    OpenResult TryOpen(std::string& error);
    bool EnsureTable(std::string& error);
    bool MigrateTable(const std::string& keyColumn, const std::string& valueColumn, std::string& error);
    bool LoadValues(std::string& error);
    bool WriteQueued(std::string& error);
    void Close();

    std::filesystem::path file_;
    Options options_;
    std::filesystem::path setAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, int, std::less<>> cache_;
    std::map<std::string, int, std::less<>> queued_;  // written to the cache, not yet stored
    bool hold_ = false;
    std::string problem_;
};

}  // namespace platform
