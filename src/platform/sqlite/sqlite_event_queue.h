// The event queue kept in SQLite: DATA_DIR/events.sqlite3. Write-ahead log
// with synchronous=NORMAL: a committed Append survives the process being
// killed at any point. Safe to use from the main thread and the delivery
// worker at once: Append has a connection of its own, the delivery calls
// another, and write transactions take turns (each is short; none waits for
// the disk, since only DropExpired checkpoints the log). A
// file that is not a readable queue is moved aside as
// events.sqlite3.corrupt-TIMESTAMP and a fresh queue (and install id) starts.
#pragma once

#include <filesystem>
#include <mutex>

#include "platform/analytics/pipeline/event_queue.h"

struct sqlite3;

namespace platform {

class SqliteEventQueue final : public EventQueue {
public:
    // Throws std::runtime_error when no queue can be opened or created.
    SqliteEventQueue(std::filesystem::path file, QueueBound bound);
    ~SqliteEventQueue() override;
    SqliteEventQueue(const SqliteEventQueue&) = delete;
    SqliteEventQueue& operator=(const SqliteEventQueue&) = delete;

    std::string InstallId() override;
    void Append(std::span<const NewEvent> events, std::int64_t nowWallMs,
                std::span<const std::int64_t> alreadyDropped = {}) override;
    std::vector<QueuedEvent> Oldest(EventService service, std::size_t max) override;
    std::int64_t Dropped(EventService service) override;
    void Acknowledge(EventService service, std::span<const std::int64_t> seqs, std::int64_t droppedReported) override;
    void DropExpired(std::int64_t nowWallMs) override;

private:
    bool TryOpen(std::string& error);
    void Close();
    // Both run inside a transaction the caller holds.
    void ApplyBound(sqlite3* db, std::int64_t nowWallMs, bool age);
    void AddDropped(sqlite3* db, int service, std::int64_t count);

    std::filesystem::path file_;
    QueueBound bound_;
    std::mutex frameMutex_;  // db_
    std::mutex workMutex_;   // workDb_
    std::mutex writeMutex_;  // one write transaction at a time, on either
    sqlite3* db_ = nullptr;
    sqlite3* workDb_ = nullptr;
    std::string installId_;  // fixed once open
    std::int64_t counts_[2] = {0, 0};  // events per service; under writeMutex_
};

}  // namespace platform
