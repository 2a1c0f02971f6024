/*
 * Holds one folder path for the whole process and passes loads and stores to a DiskCache built
 * afresh for each call from that folder and the program's build id. An empty folder is not tested
 * here: DiskCached checks for it before it calls LoadCached or StoreCached.
 */
#include "platform/storage/disk_cached.h"

#include <fstream>
#include <iterator>

#include "platform/storage/disk_cache.h"
#include "platform/system/log.h"

namespace platform {
namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

void SetDiskCacheFolder(const std::filesystem::path& folder) { Folder() = folder; }
const std::filesystem::path& DiskCacheFolder() { return Folder(); }

std::uint64_t DesignerKey(const std::vector<std::filesystem::path>& files, std::uint32_t layout) {
    std::uint64_t h = platform::Hash64(&layout, sizeof layout);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::uint8_t present = in ? 1 : 0;
        // Each hash seeds the next, so file order counts. A missing file adds only the byte 0; an
        // empty one adds 1, then a hash of no bytes.
        h = platform::Hash64(&present, 1, h);
        if (in) h = platform::Hash64(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), h);
    }
    return h;
}

std::optional<std::vector<std::uint8_t>> LoadCached(const std::string& name, std::uint64_t key) {
    return platform::DiskCache(DiskCacheFolder(), platform::ProgramBuildId()).Load(name, key);
}

void StoreCached(const std::string& name, std::uint64_t key, const std::vector<std::uint8_t>& bytes) {
    platform::DiskCache(DiskCacheFolder(), platform::ProgramBuildId()).Store(name, key, bytes);
}

}  // namespace platform
