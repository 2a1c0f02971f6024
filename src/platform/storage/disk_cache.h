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
// Only a regular file of at most the size of the largest entry the game
// writes is ever read; whatever else stands in an entry's place (a folder,
// a pipe, a link, a huge file) reads as absent and is replaced by the next
// store, and is never followed or waited on.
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
    // The largest blob the game stores. The biggest entry is the gems' dirt
    // masks: one per gem of the code's catalogue (six), each at most
    // 4096 x 4096 pixels of 4 bytes by the polishing file's limits, and packing
    // adds at most one byte in 64: 390 MiB at worst (0.4 MiB as shipped). The
    // gem shapes come from code alone (1.1 MiB). A blob larger than this is
    // not stored, so every entry written can be read back.
    static constexpr std::uint64_t kMaxBlobBytes = 512ull << 20;

    DiskCache(std::filesystem::path folder, std::string buildId, std::uint64_t maxBlobBytes = kMaxBlobBytes);

    // Names are plain words ([A-Za-z0-9_-]); anything else is refused.
    std::optional<std::vector<std::uint8_t>> Load(std::string_view name, std::uint64_t key) const;
    bool Store(std::string_view name, std::uint64_t key, const std::vector<std::uint8_t>& blob) const;

    std::filesystem::path PathOf(std::string_view name) const;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::uint64_t Overhead() const;  // the bytes of an entry that are not its blob

    std::filesystem::path folder_;
    std::string buildId_;
    std::uint64_t maxBlobBytes_;
};

// A 64-bit hash of bytes, eight at a time; `seed` chains several inputs.
std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed = 0);
inline std::uint64_t Hash64(std::string_view s, std::uint64_t seed = 0) { return Hash64(s.data(), s.size(), seed); }

// The running program's build id (the linker's note), so that a rebuilt
// program never trusts what an older one cached; the build's date and time
// where the linker wrote none.
const std::string& ProgramBuildId();

}  // namespace platform
