// Preferences kept in SQLite: DATA_DIR/prefs.sqlite3, table
// prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL). Every SetInt is its
// own committed transaction (synchronous=FULL), so a process killed right
// after it returns loses nothing. Reads come from a cache loaded at open.
// A file that is not a readable database is moved aside as
// prefs.sqlite3.corrupt-TIMESTAMP and a fresh store is started.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "../preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqlitePreferences final : public Preferences {
public:
    // Throws std::runtime_error when no store can be opened or created at all.
    explicit SqlitePreferences(std::filesystem::path file);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    int GetInt(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    bool HasKey(std::string_view key) const override;
    using Preferences::SetInts;
    void SetInts(std::span<const IntEntry> entries) override;

    // Where a broken store was moved, when one was (empty otherwise).
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

private:
    bool TryOpen(std::string& error);
    bool Upsert(std::string_view key, int value);
    void Close();

    std::filesystem::path file_;
    std::filesystem::path setAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, int, std::less<>> cache_;
};

}  // namespace platform
