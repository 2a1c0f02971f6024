// The analytics event queue in SQLite on its own: sequence numbers across
// reopening, acknowledgements that arrive twice, and a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sqlite/sqlite_event_queue.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::EventService;
using platform::NewEvent;
using platform::SqliteEventQueue;

struct QueueFolder {
    testing_support::TempDir folder{"glintora-queue"};
    const fs::path& dir = folder.Path();
    fs::path File() const { return dir / "events.sqlite3"; }
};

std::vector<NewEvent> Events(std::initializer_list<const char*> ids, EventService s = EventService::Analytics) {
    std::vector<NewEvent> out;
    for (const char* id : ids) out.push_back({s, id, 1000, "{}"});
    return out;
}

TEST(EventQueue, SequenceNumbersKeepGrowingAndASecondAcknowledgementChangesNothing) {
    QueueFolder folder;
    std::string install;
    {
        SqliteEventQueue q(folder.File(), {});
        install = q.InstallId();
        q.Append(Events({"a", "b"}), 1000);
        q.Append(Events({"c"}, EventService::Attribution), 1000);
        const auto batch = q.Oldest(EventService::Analytics, 10);
        ASSERT_EQ(batch.size(), 2u);
        EXPECT_EQ(batch[0].seq, 1);
        EXPECT_EQ(batch[1].seq, 2);
        const std::int64_t seqs[] = {1, 2};
        q.Acknowledge(EventService::Analytics, seqs, 0);
        q.Acknowledge(EventService::Analytics, seqs, 0);
        EXPECT_TRUE(q.Oldest(EventService::Analytics, 10).empty());
        // Another service's event is not removed by a sequence number it does not own.
        const std::int64_t other[] = {3};
        q.Acknowledge(EventService::Analytics, other, 0);
        EXPECT_EQ(q.Oldest(EventService::Attribution, 10).size(), 1u);
    }
    SqliteEventQueue again(folder.File(), {});
    EXPECT_EQ(again.InstallId(), install);
    again.Append(Events({"d"}), 1000);
    EXPECT_EQ(again.Oldest(EventService::Analytics, 10).at(0).seq, 4);
}

TEST(EventQueue, DropsReportedInABatchAreTakenOffAndLaterOnesStay) {
    QueueFolder folder;
    SqliteEventQueue q(folder.File(), {2, 0});
    q.Append(Events({"a", "b", "c"}), 1000);
    EXPECT_EQ(q.Dropped(EventService::Analytics), 1);
    q.Append(Events({"d"}), 1000);
    EXPECT_EQ(q.Dropped(EventService::Analytics), 2);
    q.Acknowledge(EventService::Analytics, {}, 1);  // a batch made when one had been dropped
    EXPECT_EQ(q.Dropped(EventService::Analytics), 1);
    EXPECT_EQ(q.Dropped(EventService::Attribution), 0);
}

TEST(EventQueue, ADamagedFileIsSetAsideAndAFreshQueueStarts) {
    QueueFolder folder;
    std::ofstream(folder.File()) << "this is not a database, just some bytes that are long enough to matter";
    SqliteEventQueue q(folder.File(), {});
    EXPECT_EQ(q.InstallId().size(), 32u);
    q.Append(Events({"a"}), 1000);
    EXPECT_EQ(q.Oldest(EventService::Analytics, 10).size(), 1u);
    int asides = 0;
    for (const auto& e : fs::directory_iterator(folder.dir))
        asides += e.path().filename().string().rfind("events.sqlite3.corrupt-", 0) == 0;
    EXPECT_EQ(asides, 1);
}

}  // namespace
