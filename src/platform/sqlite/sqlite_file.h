// What the save and the event queue do alike with their SQLite files:
// opening a connection, the journal they write through, and keeping the
// bytes of a file that is not a readable database.
#pragma once

#include <filesystem>
#include <system_error>

struct sqlite3;

namespace platform::sqlitefile {

// Opens `file` for reading and writing (creating it when `create`), with
// extended result codes and a wait of `busyWaitMs` on a lock. Returns the
// SQLite result; *db is set even on failure and must be closed.
int Open(const std::filesystem::path& file, bool create, int busyWaitMs, sqlite3** db);

// How a store's file is written in a page, which has no shared memory and no
// file locks: one connection owns the file either way.
enum class InPage {
    WriteAheadLog,  // commits append to the -wal file, as everywhere else
    WholeFile,      // a rollback journal: every commit lands in the file itself
};

// Write-ahead log with synchronous=NORMAL: a commit is one append, so a killed
// process never loses or splits one (a power cut may lose the last commits).
// Returns the result of setting the journal mode.
int UseDurableJournal(sqlite3* db, InPage inPage);

// Moves a file that is not a readable database, and its -wal, -shm and
// -journal files, to FILE.corrupt-SECONDS, so a fresh store can start without
// losing the bytes. Returns where the file went; sets `error` when it could
// not be moved.
std::filesystem::path SetAside(const std::filesystem::path& file, std::error_code& error);

}  // namespace platform::sqlitefile
