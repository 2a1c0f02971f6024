// Content that depends only on the program and the designer's files, kept
// on disk between launches (DATA_DIR/cache/) so a launch loads it instead of
// making it. Nothing is cached on disk until the program names the folder.
//
//   auto gems = DiskCached<Catalog>("gems", DesignerKey({}), build, write, read);
//
// The entry is made again when the program was rebuilt, when a designer file
// it depends on changed, or when the stored entry is damaged or does not
// read back whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/byte_codec.h"

namespace platform {

// Where the disk cache lives; an empty path turns it off (the default).
void SetDiskCacheFolder(const std::filesystem::path& folder);
const std::filesystem::path& DiskCacheFolder();

// A key from the contents of the given files (a missing file counts as
// empty, unlike any file's contents) and a version of the entry's layout.
std::uint64_t DesignerKey(const std::vector<std::filesystem::path>& files, std::uint32_t layout);

template <class T>
T DiskCached(const std::string& name, std::uint64_t key, const std::function<T()>& build,
             const std::function<void(ByteWriter&, const T&)>& write,
             const std::function<std::optional<T>(ByteReader&)>& read);

// The untyped part: the stored bytes, or none.
std::optional<std::vector<std::uint8_t>> LoadCached(const std::string& name, std::uint64_t key);
void StoreCached(const std::string& name, std::uint64_t key, const std::vector<std::uint8_t>& bytes);

template <class T>
T DiskCached(const std::string& name, std::uint64_t key, const std::function<T()>& build,
             const std::function<void(ByteWriter&, const T&)>& write,
             const std::function<std::optional<T>(ByteReader&)>& read) {
    if (DiskCacheFolder().empty()) return build();
    if (auto bytes = LoadCached(name, key)) {
        ByteReader r(*bytes);
        std::optional<T> value = read(r);
        if (value && r.AtEnd()) return std::move(*value);
    }
    T made = build();
    ByteWriter w;
    write(w, made);
    StoreCached(name, key, w.bytes);
    return made;
}

}  // namespace platform
