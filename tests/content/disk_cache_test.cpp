// The disk cache: an entry is used only when it is whole and was made by
// this build from the same inputs; anything else is made again and stored
// over the bad entry. The real binary's launch makes the same game from a
// cold cache and a warm one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "content/gems/gems.h"
#include "content/tunables.h"
#include "platform/storage/disk_cache.h"
#include "platform/storage/disk_cached.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

// Gives the raw bytes of the file, or an empty vector when it can't be opened, so a missing file
// and an empty one look alike to the caller.
std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so a shorter write leaves no tail of the old bytes behind.
void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One entry is stored, then asked for again with one thing changed at a time: the key, then the
// build name. Each change alone must make the load come back empty.
TEST(DiskCache, HandsBackOnlyWhatThisBuildStoredUnderTheKey) {
    TempDir dir;
    platform::DiskCache cache(dir.Path() / "cache", "build-a");
    std::vector<std::uint8_t> blob{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(cache.Load("masks", 7));  // nothing yet
    ASSERT_TRUE(cache.Store("masks", 7, blob));
    EXPECT_EQ(cache.Load("masks", 7), blob);
    EXPECT_FALSE(cache.Load("masks", 8)) << "made from other inputs";
    // A second cache on the same folder, so the entry's file is there to be found and only the
    // build name differs.
    EXPECT_FALSE(platform::DiskCache(dir.Path() / "cache", "build-b").Load("masks", 7)) << "made by another build";
    // Names never leave the folder.
    EXPECT_FALSE(cache.Store("../outside", 7, blob));
    EXPECT_FALSE(cache.Store("", 7, blob));
    // The cache's folder is one level below the temporary one, so this is where the refused name
    // would have landed.
    EXPECT_FALSE(fs::exists(dir.Path() / "outside.cache"));
}

TEST(DiskCache, DamagedEntriesReadAsAbsent) {
    TempDir dir;
    platform::DiskCache cache(dir.Path(), "build");
    std::vector<std::uint8_t> blob(1000);
    // A varied pattern instead of one repeated byte: the values run 0, 7, 14 and wrap at 256, so
    // index 37 holds 259 - 256 = 3.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(cache.Store("gems", 1, blob));
    const std::vector<std::uint8_t> good = ReadFile(cache.PathOf("gems"));
    struct Damage {
        const char* what;
        // The bytes are taken by value, so each case damages its own copy and the good bytes stay
        // intact for the next case and for the last check.
        std::vector<std::uint8_t> (*apply)(std::vector<std::uint8_t>);
    };
    const Damage cases[] = {
        {"one bit flipped in the blob", [](std::vector<std::uint8_t> f) { f[f.size() / 2] ^= 0x10; return f; }},
        {"one bit flipped in the key", [](std::vector<std::uint8_t> f) { f[9] ^= 0x01; return f; }},
        {"cut short", [](std::vector<std::uint8_t> f) { f.erase(f.end() - 100, f.end()); return f; }},
        {"cut to a few bytes", [](std::vector<std::uint8_t> f) { f.resize(5); return f; }},
        {"empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }},
        {"grown by a byte", [](std::vector<std::uint8_t> f) { f.push_back(0); return f; }},
        {"another file", [](std::vector<std::uint8_t> f) { return std::vector<std::uint8_t>(f.size(), 'x'); }},
    };
    for (const Damage& d : cases) {
        WriteFile(cache.PathOf("gems"), d.apply(good));
        EXPECT_FALSE(cache.Load("gems", 1)) << d.what;
    }
    // The undamaged bytes load again from the same path, which shows that the refusals above came
    // from the damage and not from the cache giving up on the name.
    WriteFile(cache.PathOf("gems"), good);
    EXPECT_EQ(cache.Load("gems", 1), blob);
}

// Whatever stands in an entry's place is refused at once, without following
// or waiting on it or setting memory aside for its size, and the next store
// puts a real entry there.
TEST(DiskCache, WhatIsNotAnEntryFileIsRefusedAtOnceAndReplaced) {
    TempDir dir;
    platform::DiskCache cache(dir.Path(), "build");
    const std::vector<std::uint8_t> blob{9, 8, 7, 6};
    // A whole, valid entry elsewhere, for the link to point to.
    platform::DiskCache elsewhere(dir.Path() / "elsewhere", "build");
    // Same build name, key and blob as the entry under test, so a load that followed the link
    // would succeed. Only refusing the link itself gives the expected empty result.
    ASSERT_TRUE(elsewhere.Store("gems", 1, blob));
    struct Case {
        const char* what;
        void (*make)(const fs::path& entry, const fs::path& valid);
    };
    const Case cases[] = {
        {"a folder with something in it",
         [](const fs::path& e, const fs::path&) {
             fs::create_directories(e / "inner");
             WriteFile(e / "inner" / "x", {1});
         }},
        {"a pipe nobody writes to", [](const fs::path& e, const fs::path&) { ASSERT_EQ(mkfifo(e.c_str(), 0600), 0); }},
        {"a sparse file of 1 TiB", [](const fs::path& e, const fs::path&) {
             WriteFile(e, {});
             fs::resize_file(e, 1ull << 40);
         }},
        {"a link to a valid entry", [](const fs::path& e, const fs::path& valid) { fs::create_symlink(valid, e); }},
        {"a dangling link", [](const fs::path& e, const fs::path& valid) { fs::create_symlink(valid.string() + "-gone", e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path entry = cache.PathOf("gems");
        // Clears what the previous round left, which is the regular file its store put there. A
        // link would be removed without touching its target.
        fs::remove_all(entry);
        c.make(entry, elsewhere.PathOf("gems"));
        // Opening a pipe for reading can block until a writer comes, so the load runs on its own
        // thread and a time limit turns a hang into a failure.
        auto loading = std::async(std::launch::async, [&] { return cache.Load("gems", 1); });
        // The future of an async call waits for its thread when destroyed, so returning at once
        // would hang the test on the same pipe. Opening the entry for writing first gives the
        // blocked reader its writer.
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let a waiting read go before failing.
            std::ofstream(entry) << "x";
            FAIL() << "the load waited on the entry";
        }
        EXPECT_FALSE(loading.get());
        ASSERT_TRUE(cache.Store("gems", 1, blob));
        // symlink_status doesn't follow links, so an entry that was still a link to a regular file
        // would fail here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
        EXPECT_EQ(cache.Load("gems", 1), blob);
        EXPECT_EQ(ReadFile(elsewhere.PathOf("gems")).size(), ReadFile(entry).size()) << "the link's target is left alone";
    }
    // Nothing larger than the bound is stored, so whatever is stored reads back.
    platform::DiskCache small(dir.Path() / "small", "build", 16);
    // The bound counts the blob's bytes alone: 16 bytes fit a bound of 16, and 17 don't.
    EXPECT_TRUE(small.Store("masks", 1, std::vector<std::uint8_t>(16, 3)));
    EXPECT_EQ(small.Load("masks", 1), std::vector<std::uint8_t>(16, 3));
    EXPECT_FALSE(small.Store("masks", 2, std::vector<std::uint8_t>(17, 3)));
    // The path depends on the name and not on the key, so the refused store for key 2 aimed at
    // this same file. It has to be turned down before the old content is touched.
    EXPECT_EQ(small.Load("masks", 1), std::vector<std::uint8_t>(16, 3)) << "the old entry stays";
}

struct Counted {
    std::vector<int> values;
};

// Passes the three steps DiskCached needs: build, write and read. The counter goes up only when
// the build step runs, so callers can tell a load from a rebuild by comparing it before and after.
Counted CachedCounted(int& builds, std::uint64_t key) {
    return platform::DiskCached<Counted>(
        "counted", key,
        [&builds] {
            ++builds;
            return Counted{{4, 8, 15, 16, 23, 42}};
        },
        [](platform::ByteWriter& w, const Counted& c) { w.List(c.values); },
        [](platform::ByteReader& r) -> std::optional<Counted> {
            Counted c{r.List<int>()};
            // Both tests are needed: the first catches bytes that ran out or couldn't be read, the
            // second a list that decodes well but has the wrong length. An empty result makes the
            // caller build the value again.
            if (!r.Ok() || c.values.size() != 6) return std::nullopt;
            return c;
        });
}

// The build count tells the story: 1 after two calls with one key, 2 once the designer file
// changes, 3 after the entry is damaged, and still 3 on the call after that.
TEST(DiskCached, BuildsOnceThenLoadsAndRebuildsWhenInputsChangeOrTheEntryIsDamaged) {
    TempDir dir;
    // This setting outlives the test, so it is reset at the end; otherwise later code in the
    // process would keep using a folder that is gone.
    platform::SetDiskCacheFolder(dir.Path());
    const fs::path designer = dir.Path() / "tunables.json";
    WriteFile(designer, {'{', '}'});
    int builds = 0;
    // A lambda and not a stored value, because the key has to be worked out again after the file
    // is edited.
    auto key = [&] { return platform::DesignerKey({designer}, 1); };

    EXPECT_EQ(CachedCounted(builds, key()).values.back(), 42);
    EXPECT_EQ(CachedCounted(builds, key()).values.back(), 42);
    EXPECT_EQ(builds, 1) << "the second launch should load";

    // To a JSON parser this is still an empty object, yet the key has to change, so even an edit
    // without meaning causes a rebuild.
    WriteFile(designer, {'{', ' ', '}'});  // the designer edits the file
    CachedCounted(builds, key());
    EXPECT_EQ(builds, 2);
    EXPECT_NE(platform::DesignerKey({designer}, 1), platform::DesignerKey({designer}, 2)) << "layout version";
    // A listed file that is missing still counts in the key, so it isn't the same as listing no
    // file.
    EXPECT_NE(platform::DesignerKey({dir.Path() / "missing.json"}, 1), platform::DesignerKey({}, 1));

    const fs::path entry = dir.Path() / "counted.cache";
    std::vector<std::uint8_t> bytes = ReadFile(entry);
    // Flipping all eight bits is sure to change the byte, whatever it was.
    bytes[bytes.size() - 12] ^= 0xff;
    WriteFile(entry, bytes);
    EXPECT_EQ(CachedCounted(builds, key()).values, (std::vector<int>{4, 8, 15, 16, 23, 42}));
    EXPECT_EQ(builds, 3) << "a damaged entry is made again";
    CachedCounted(builds, key());
    EXPECT_EQ(builds, 3) << "and the fresh entry is good";
    platform::SetDiskCacheFolder({});
}

TEST(ByteCodec, MeshesRoundTripAndBrokenOnesAreRefused) {
    const platform::Mesh& stone = *content::GemCatalog().front().stone;
    platform::ByteWriter w;
    platform::WriteMesh(w, stone);
    platform::ByteReader r(w.bytes);
    auto back = platform::ReadMesh(r);
    ASSERT_TRUE(back);
    // Reading has to use up exactly what was written, or a value stored after the mesh would be
    // read from the wrong place.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back->Name(), stone.Name());
    EXPECT_EQ(back->Positions().size(), stone.Positions().size());
    // Compares bits, not rounded values; 12 bytes is one position of three 4-byte floats.
    EXPECT_EQ(0, std::memcmp(back->Positions().data(), stone.Positions().data(), stone.Positions().size() * 12));
    EXPECT_EQ(back->Submesh(0), stone.Submesh(0));
    EXPECT_EQ(back->SubmeshCount(), stone.SubmeshCount());
    EXPECT_EQ(back->BoundsMeasure(), stone.BoundsMeasure());

    // An index past the vertices, or a list cut short, is never a mesh.
    platform::Mesh bad("bad");
    bad.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bad.SetNormals(platform::VertexList<platform::Vector3>(3));
    bad.SetUvs(platform::VertexList<platform::Vector2>(3));
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range. Normals and UVs
    // have the right length, which leaves the index as the only fault.
    bad.SetSubmesh(0, {0, 1, 3});
    platform::ByteWriter wb;
    platform::WriteMesh(wb, bad);
    platform::ByteReader rb(wb.bytes);
    EXPECT_FALSE(platform::ReadMesh(rb));
    w.bytes.resize(w.bytes.size() / 2);
    platform::ByteReader rs(w.bytes);
    EXPECT_FALSE(platform::ReadMesh(rs));
}

#ifdef GLINTORA_BINARY
// Plays a seeded game and returns what it printed, then deletes everything in the data folder but
// the cache. The next call thus starts from a fresh save, and the cache is all that can carry
// over. The output file lies in that folder too, so it is read before the clean-up.
std::string Play(const fs::path& data) {
    std::string out = (data / "out.txt").string();
    std::string command = std::string("\"") + GLINTORA_BINARY + "\" --headless --autoplay 2 --seed 5 --data-dir \"" +
                          data.string() + "\" > \"" + out + "\" 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(data / "prefs.sqlite3");
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename() != "cache") fs::remove_all(e.path());
    return text;
}

TEST(Launch, AWarmOrRepairedCachePlaysTheSameGameAsACold) {
    TempDir dir;
    std::string cold = Play(dir.Path());
    ASSERT_TRUE(fs::exists(dir.Path() / "cache" / "gem_shapes.cache"));
    ASSERT_TRUE(fs::exists(dir.Path() / "cache" / "gem_masks.cache"));
    auto stamp = fs::last_write_time(dir.Path() / "cache" / "gem_masks.cache");
    EXPECT_EQ(Play(dir.Path()), cold);
    // The printed game would be the same even if the masks were built again, so the unchanged
    // write time is what shows they weren't stored anew.
    EXPECT_EQ(fs::last_write_time(dir.Path() / "cache" / "gem_masks.cache"), stamp) << "a warm launch rewrote the cache";

    // A damaged entry is made again, and the game is the same.
    std::vector<std::uint8_t> masks = ReadFile(dir.Path() / "cache" / "gem_masks.cache");
    masks[masks.size() / 3] ^= 0x5a;
    WriteFile(dir.Path() / "cache" / "gem_masks.cache", masks);
    EXPECT_EQ(Play(dir.Path()), cold);
    // The file must differ from the damaged bytes, which shows that the bad entry was replaced and
    // not just passed over.
    EXPECT_NE(ReadFile(dir.Path() / "cache" / "gem_masks.cache"), masks);
}

// A finish point the dirt can never reach is a set-up error on every launch:
// the first (the masks made while the loading screen shows) and the next
// (the masks read from the cache before the first frame).
TEST(Launch, AFinishPointAboveTheDirtStopsTheFirstLaunchAndTheNext) {
    TempDir dir;
    fs::path assets = dir.Path() / "assets";
    fs::copy(content::DefaultAssetsDir(), assets, fs::copy_options::recursive);
    std::ifstream in(assets / "polishing.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same path is opened for writing below.
    in.close();
    const std::string from = "\"referenceCleanPercentage\": [40,", to = "\"referenceCleanPercentage\": [100,";
    // Stops here if the designer file no longer starts its list this way, since replacing at a
    // position that wasn't found would throw.
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), to);
    std::ofstream(assets / "polishing.json") << text;
    fs::path data = dir.Path() / "data";
    std::string err = (dir.Path() / "err.txt").string();
    std::string command = "GLINTORA_ASSETS=\"" + assets.string() + "\" \"" + GLINTORA_BINARY +
                          "\" --headless --frames 5 --data-dir \"" + data.string() + "\" > /dev/null 2> \"" + err + "\"";
    // The data folder isn't cleaned between the two launches, so the second can find the masks the
    // first one stored. The shell empties the error file each time, so each message belongs to its
    // own launch.
    for (const char* launch : {"first", "second"}) {
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << launch;
        EXPECT_EQ(WEXITSTATUS(status), 2) << launch;
        std::ifstream e(err);
        std::string message((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
        EXPECT_NE(message.find("referenceCleanPercentage[0]"), std::string::npos) << launch << ": " << message;
    }
}
#endif

}  // namespace
