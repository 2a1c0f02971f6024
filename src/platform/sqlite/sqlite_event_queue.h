// The event queue kept in SQLite: DATA_DIR/events.sqlite3. Write-ahead log
// with synchronous=NORMAL: a committed Append survives the process being
// killed at any point. Safe to use from the main thread and the delivery
// worker at once (one connection behind a mutex; every call is short). A
// file that is not a readable queue is moved aside as
// events.sqlite3.corrupt-TIMESTAMP and a fresh queue (and install id) starts.
#pragma once

#include <filesystem>
#include <mutex>

#include "../event_queue.h"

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
    void ApplyBound(std::int64_t nowWallMs);
    void AddDropped(int service, std::int64_t count);

    std::filesystem::path file_;
    QueueBound bound_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string installId_;
};

}  // namespace platform
