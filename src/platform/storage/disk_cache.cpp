#include "platform/storage/disk_cache.h"

#include <cstring>
#include <fstream>
#include <random>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

#include "platform/system/log.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'G', 'L', 'N', 'C', 'A', 'C', 'H', '1'};

bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t GetU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

std::uint64_t Hash64(const void* data, std::size_t size, std::uint64_t seed) {
    // Each word is folded in with a multiply and a shift, so any changed bit
    // spreads over the whole state.
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = seed ^ (0x9e3779b97f4a7c15ull * (size + 1));
    auto mix = [&h](std::uint64_t w) {
        h ^= w * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 31)) * 0x94d049bb133111ebull;
    };
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        mix(w);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < size; ++k) tail |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
    mix(tail);
    return h ^ (h >> 29);
}

DiskCache::DiskCache(std::filesystem::path folder, std::string buildId)
    : folder_(std::move(folder)), buildId_(std::move(buildId)) {}

std::filesystem::path DiskCache::PathOf(std::string_view name) const { return folder_ / (std::string(name) + ".cache"); }

// Layout: magic, key, build id length and bytes, blob length, blob, and a
// checksum of everything before it.
std::optional<std::vector<std::uint8_t>> DiskCache::Load(std::string_view name, std::uint64_t key) const {
    if (!PlainName(name)) return std::nullopt;
    std::ifstream in(PathOf(name), std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> file(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data()), size)) return std::nullopt;
    const std::size_t fixed = sizeof kMagic + 8 + 8 + 8 + 8;
    auto damaged = [&](const char* why) -> std::optional<std::vector<std::uint8_t>> {
        DebugWarning("cache entry " + PathOf(name).string() + " " + why + "; making it again");
        return std::nullopt;
    };
    if (file.size() < fixed) return damaged("is cut short");
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return damaged("is not a cache entry");
    std::uint64_t sum = GetU64(file.data() + file.size() - 8);
    if (Hash64(file.data(), file.size() - 8) != sum) return damaged("is damaged (checksum)");
    std::size_t at = sizeof kMagic;
    if (GetU64(file.data() + at) != key) return std::nullopt;  // made from other inputs: silently stale
    at += 8;
    std::uint64_t idLength = GetU64(file.data() + at);
    at += 8;
    if (idLength > file.size() - fixed) return damaged("has a bad length");
    if (std::string_view(reinterpret_cast<const char*>(file.data() + at), idLength) != buildId_) return std::nullopt;
    at += idLength;
    std::uint64_t blobLength = GetU64(file.data() + at);
    at += 8;
    if (blobLength != file.size() - 8 - at) return damaged("has a bad length");
    file.resize(file.size() - 8);  // the checksum
    file.erase(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

bool DiskCache::Store(std::string_view name, std::uint64_t key, const std::vector<std::uint8_t>& blob) const {
    if (!PlainName(name)) return false;
    std::vector<std::uint8_t> file(kMagic, kMagic + sizeof kMagic);
    file.reserve(blob.size() + buildId_.size() + 48);
    PutU64(file, key);
    PutU64(file, buildId_.size());
    file.insert(file.end(), buildId_.begin(), buildId_.end());
    PutU64(file, blob.size());
    file.insert(file.end(), blob.begin(), blob.end());
    PutU64(file, Hash64(file.data(), file.size()));

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // A name of its own per writer: two games starting at once never write
    // into one temporary file.
    std::filesystem::path temp =
        folder_ / (std::string(name) + ".tmp" + std::to_string(std::random_device{}()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            DebugWarning("cannot write the cache entry " + PathOf(name).string());
            return false;
        }
    }
    std::filesystem::rename(temp, PathOf(name), ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        DebugWarning("cannot write the cache entry " + PathOf(name).string());
        return false;
    }
    return true;
}

const std::string& ProgramBuildId() {
    // Never destroyed: a content worker may ask for it while the process exits.
    static const std::string& id = *new std::string([] {
        std::string found;
#if defined(__linux__)
        // The main program is the first object listed; its note segment
        // carries the id the linker hashed from the whole program.
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) -> int {
                auto& text = *static_cast<std::string*>(out);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_NOTE) continue;
                    const auto* p = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr);
                    const std::uint8_t* end = p + ph.p_memsz;
                    while (p + sizeof(ElfW(Nhdr)) <= end) {
                        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
                        const std::uint8_t* desc = p + sizeof(ElfW(Nhdr)) + ((note->n_namesz + 3) & ~3u);
                        if (note->n_type == NT_GNU_BUILD_ID && desc + note->n_descsz <= end) {
                            static const char* hex = "0123456789abcdef";
                            for (std::uint32_t k = 0; k < note->n_descsz; ++k) {
                                text += hex[desc[k] >> 4];
                                text += hex[desc[k] & 15];
                            }
                            return 1;
                        }
                        p = desc + ((note->n_descsz + 3) & ~3u);
                    }
                }
                return 1;  // only the main program counts
            },
            &found);
#endif
        if (found.empty()) found = std::string("built ") + __DATE__ + " " + __TIME__;
        return found;
    }());
    return id;
}

}  // namespace platform
