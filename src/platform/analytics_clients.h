// The clients of the two analytics services the game reports to. The
// built-in implementations append one JSON object per line to a file in the
// data folder (analytics.jsonl, attribution.jsonl), whole lines only, rotated
// at a size bound. A failed write is logged once and never reaches the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "line_file.h"

namespace platform {

// Parameter maps of events: string keys to boxed 32-bit integers; an empty
// box is a parameter without a value.
using EventParams = std::map<std::string, std::optional<std::int32_t>>;
using TextParams = std::map<std::string, std::string>;

class EventAnalyticsClient {
public:
    virtual ~EventAnalyticsClient() = default;
    virtual void ReportEvent(std::string_view name) = 0;
    virtual void ReportEvent(std::string_view name, const EventParams& params) = 0;
};

class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    virtual void SetDevKey(std::string_view key) = 0;
    virtual void SetDebug(bool on) = 0;
    virtual void SetAppId(std::string_view appId) = 0;
    virtual void Launch(std::string_view devKey, std::string_view callbackObject) = 0;
    virtual void ReportInAppEvent(std::string_view name, const TextParams& params) = 0;
};

// One JSON object per line of a LineFile.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path, std::uint64_t maxBytes = LineFile::kDefaultMaxBytes)
        : file_(std::move(path), maxBytes) {}
    void Append(const std::string& jsonLine) { file_.Append(jsonLine); }
    const std::filesystem::path& Path() const { return file_.Path(); }

private:
    LineFile file_;
};

class JsonLinesAnalyticsClient final : public EventAnalyticsClient {
public:
    explicit JsonLinesAnalyticsClient(std::filesystem::path file,
                                      std::uint64_t maxBytes = LineFile::kDefaultMaxBytes)
        : file_(std::move(file), maxBytes) {}
    void ReportEvent(std::string_view name) override;
    void ReportEvent(std::string_view name, const EventParams& params) override;

private:
    JsonLinesFile file_;
};

class JsonLinesAttributionClient final : public AttributionClient {
public:
    explicit JsonLinesAttributionClient(std::filesystem::path file,
                                        std::uint64_t maxBytes = LineFile::kDefaultMaxBytes)
        : file_(std::move(file), maxBytes) {}
    void SetDevKey(std::string_view key) override;  // records the key's length, never the key
    void SetDebug(bool on) override;
    void SetAppId(std::string_view appId) override;
    void Launch(std::string_view devKey, std::string_view callbackObject) override;
    void ReportInAppEvent(std::string_view name, const TextParams& params) override;

private:
    JsonLinesFile file_;
};

// Milliseconds since 1970 UTC, for the time stamps of the lines.
std::int64_t WallClockMillis();

}  // namespace platform
