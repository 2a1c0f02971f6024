// A folder of cached blobs: things that take long to make and depend only on
// the program and a few input files. Each entry is one file holding a key
// (a hash of whatever the blob was made from), the program's build id, the
// blob and a checksum over all of it. An entry is handed back only when the
// key and build match and the checksum holds; anything else (missing, made
// by another build or from other inputs, cut short, flipped bits) reads as
// absent, and the caller makes the blob again and stores it over the old.
// Writes go to a temporary file first and are renamed into place, so a
// crash mid-write leaves the old entry or none, never half of one.
// A cache that cannot be written is not an error: the game runs without it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DiskCache {
public:
    DiskCache(std::filesystem::path folder, std::string buildId);

    // Names are plain words ([A-Za-z0-9_-]); anything else is refused.
    std::optional<std::vector<std::uint8_t>> Load(std::string_view name, std::uint64_t key) const;
    bool Store(std::string_view name, std::uint64_t key, const std::vector<std::uint8_t>& blob) const;

    std::filesystem::path PathOf(std::string_view name) const;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::string buildId_;
};

// A 64-bit hash of bytes, eight at a time; `seed` chains several inputs.
std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed = 0);
inline std::uint64_t Hash64(std::string_view s, std::uint64_t seed = 0) { return Hash64(s.data(), s.size(), seed); }

// The running program's build id (the linker's note), so that a rebuilt
// program never trusts what an older one cached; the build's date and time
// where the linker wrote none.
const std::string& ProgramBuildId();

}  // namespace platform
