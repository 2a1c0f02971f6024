// A build that cannot reach a collector (no libcurl) given collector
// addresses: the game still plays, says once that it cannot deliver, and
// keeps every event queued for a build that can.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Counts the rows of the events table, or gives -1 when the file can't be opened, the table is
// absent or the query yields no row. Read-only mode doesn't create a missing file, so no database
// gives -1 and not an empty queue.
long long QueuedEvents(const fs::path& file) {
    sqlite3* db = nullptr;
    long long count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        // Finalizing a null statement does nothing, so this also covers a failed prepare. The
        // handle is closed below even after a failed open, because SQLite usually hands one back
        // then too.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

TEST(NoCollectorBuild, PlaysWarnsOnceAndKeepsTheEventsQueued) {
    const testing_support::TempDir folder("glintora-nocollector");
    const fs::path& dir = folder.Path();
    std::ofstream(dir / "settings.json") << R"({"analytics_collector_url": "https://127.0.0.1:9/analytics",
                                              "attribution_collector_url": "https://127.0.0.1:9/attribution"})";
    const std::string command = std::string("\"") + GLINTORA_BINARY + "\" --headless --seed 7 --autoplay 1 --data-dir \"" +
                                (dir / "data").string() + "\" --settings \"" + (dir / "settings.json").string() +
                                "\" >/dev/null 2>\"" + (dir / "err.txt").string() + "\"";
    const int status = std::system(command.c_str());
    std::stringstream err;
    // The temporary input stream lives until the semicolon, long enough for its whole buffer to be
    // copied.
    err << std::ifstream(dir / "err.txt").rdbuf();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << err.str();
    for (const char* key : {"analytics_collector_url", "attribution_collector_url"}) {
        const std::string warning = std::string(key) + " is set, but this build cannot reach a collector";
        const std::size_t at = err.str().find(warning);
        EXPECT_NE(at, std::string::npos) << err.str();
        // If the first search found nothing, at + 1 wraps to 0 and this search covers the whole
        // text, so a missing warning isn't also reported as a repeated one.
        EXPECT_EQ(err.str().find(warning, at + 1), std::string::npos) << "said more than once";
    }
    EXPECT_FALSE(fs::exists(dir / "data" / "analytics.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "data" / "attribution.jsonl"));
    // A count of -1 from a failed read also fails here.
    EXPECT_GT(QueuedEvents(dir / "data" / "events.sqlite3"), 10);
}

}  // namespace
