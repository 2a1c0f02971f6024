// The event queue kept in SQLite: DATA_DIR/events.sqlite3. Write-ahead log
// with synchronous=NORMAL: a committed Append survives the process being
// killed at any point.
//
// The frame and the delivery worker: natively Append has a connection of its
// own that never waits for a lock (a busy file makes it fail at once, and the
// pipeline keeps the events for a later frame), the delivery calls share
// another that may wait. Write transactions take turns; the frame's never
// waits for the delivery's. In a page the file is held under an exclusive
// lock (there is no shared memory for the log's index), so a second
// connection could never read it: there one connection serves both.
//
// Only a damaged file is moved aside (as events.sqlite3.corrupt-TIMESTAMP,
// and a fresh queue and install id start): one that is not a database, or
// whose tables are not this queue's. A file that is locked, or that cannot
// be written for want of space, is kept as it is and the constructor throws;
// the caller tries again later.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/analytics/pipeline/event_queue.h"

struct sqlite3;

namespace platform {

class SqliteEventQueue final : public EventQueue {
public:
    // Throws std::runtime_error (naming the file) when no queue can be opened
    // or created now; the file is then left as it was unless it was damaged.
    SqliteEventQueue(std::filesystem::path file, QueueBound bound);
    ~SqliteEventQueue() override;
    SqliteEventQueue(const SqliteEventQueue&) = delete;
    SqliteEventQueue& operator=(const SqliteEventQueue&) = delete;

    std::string InstallId() override;
    bool Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                std::span<const std::int64_t> alreadyDropped = {}) override;
    std::vector<QueuedEvent> Oldest(EventService service, std::size_t max) override;
    std::int64_t Dropped(EventService service) override;
    void Acknowledge(EventService service, std::span<const std::int64_t> seqs, std::int64_t droppedReported) override;
    void Discard(EventService service, std::span<const std::int64_t> seqs) override;
    void DropExpired(std::int64_t nowWallMs) override;

    // Whether the constructor had to set a damaged file aside.
    bool WasSetAside() const { return setAside_; }

private:
    enum class OpenResult { Ok, Damaged, Unavailable };
    OpenResult TryOpen(std::string& error);
    void Close();
    sqlite3* WorkDb() const { return workDb_ ? workDb_ : db_; }
    std::mutex& WorkMutex() { return workDb_ ? workMutex_ : frameMutex_; }
    // Both run inside a transaction the caller holds.
    void ApplyBound(sqlite3* db, std::int64_t nowWallMs, bool age);
    void AddDropped(sqlite3* db, int service, std::int64_t count);

    std::filesystem::path file_;
    std::string where_;  // "event queue FILE", the start of every message
    QueueBound bound_;
    std::mutex frameMutex_;  // db_
    std::mutex workMutex_;   // workDb_, inFlight_
    std::mutex writeMutex_;  // one write transaction at a time, on either
    sqlite3* db_ = nullptr;
    sqlite3* workDb_ = nullptr;  // null in a page: db_ serves both
    std::string installId_;      // fixed once open
    std::int64_t counts_[2] = {0, 0};  // events per service; under writeMutex_
    std::vector<std::int64_t> inFlight_[2];  // the last Oldest of each service
    bool setAside_ = false;
};

}  // namespace platform
