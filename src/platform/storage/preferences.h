// Persistent integer key-value store; values survive scene loads and launches.
#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct IntEntry {
    std::string_view key;
    int value;
};

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual int GetInt(std::string_view key) const = 0;        // a key never written reads 0
    // Reads see the new value at once. Outside a frame the value is stored
    // when this returns; inside one, when the frame ends (see HoldWrites).
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    // Several values in one transaction: after a crash either all of them or
    // none of them are stored, so values that belong together never part.
    virtual void SetInts(std::span<const IntEntry> entries) = 0;
    void SetInts(std::initializer_list<IntEntry> entries) {
        SetInts(std::span<const IntEntry>(entries.begin(), entries.size()));
    }

    // The engine holds writes while a frame runs and stores all of them in
    // one transaction when it ends, so a frame that changes several values
    // costs one commit and a kill never splits them.
    virtual void HoldWrites(bool hold) { (void)hold; }
    // Stores every write not yet stored; false when some could not be (they
    // stay queued and the next call tries again).
    virtual bool Commit() { return true; }
    // Why progress cannot be saved right now; empty while saves work.
    virtual std::string SaveProblem() const { return {}; }
};

// In-memory store for unit tests and tools.
class MemoryPreferences final : public Preferences {
public:
    int GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    using Preferences::SetInts;
    void SetInts(std::span<const IntEntry> entries) override {
        for (const IntEntry& e : entries) values_[std::string(e.key)] = e.value;
    }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    const std::map<std::string, int, std::less<>>& Values() const { return values_; }

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace platform
