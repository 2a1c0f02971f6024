/*
 * Opens a SQLite connection, chooses the journal it writes through, and renames a broken database
 * out of the way. The functions share no state of their own: the handle that Open fills is what
 * UseDurableJournal expects, while SetAside works on paths alone. Close the file's connection
 * before calling SetAside, so nothing still writes to the files it renames.
 */
#include "platform/sqlite/sqlite_file.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

namespace platform::sqlitefile {

int Open(const std::filesystem::path& file, bool create, int busyWaitMs, sqlite3** db) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.string().c_str(), db, flags, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Extended codes keep the primary code in their low byte, so compare rc & 0xff with the plain
    // constants.
    sqlite3_extended_result_codes(*db, 1);
    sqlite3_busy_timeout(*db, busyWaitMs);
    return SQLITE_OK;
}

int UseDurableJournal(sqlite3* db, InPage inPage) {
    int rc = SQLITE_OK;
#ifdef __EMSCRIPTEN__
    // The exclusive lock also keeps a write-ahead log's index in the heap.
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    rc = sqlite3_exec(db, inPage == InPage::WholeFile ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL",
                      nullptr, nullptr, nullptr);
#else
    (void)inPage;
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
#endif
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return rc;
}

std::filesystem::path SetAside(const std::filesystem::path& file, std::error_code& error) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path aside = file;
    aside += ".corrupt-" + std::to_string(stamp);
    std::filesystem::rename(file, aside, error);
    if (error) return aside;
    // A journal left under the old name could be taken for part of the next database created
    // there. Errors here are dropped because the main file has already moved.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::path side = file, sideAside = aside;
        side += suffix;
        sideAside += suffix;
        std::error_code ignored;
        if (std::filesystem::exists(side, ignored)) std::filesystem::rename(side, sideAside, ignored);
    }
    return aside;
}

}  // namespace platform::sqlitefile
