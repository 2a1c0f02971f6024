// Persistent integer key-value store; values survive scene loads and launches.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual int GetInt(std::string_view key) const = 0;        // a key never written reads 0
    virtual void SetInt(std::string_view key, int value) = 0;  // durable when it returns
    virtual bool HasKey(std::string_view key) const = 0;
};

// In-memory store for unit tests and tools.
class MemoryPreferences final : public Preferences {
public:
    int GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    const std::map<std::string, int, std::less<>>& Values() const { return values_; }

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace platform
