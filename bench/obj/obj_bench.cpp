// The mesh tool's OBJ reader (objio::ReadObj) against a plain std::getline
// loop over the same file, in turns in one process, many rounds; and the
// reader's peak heap while reading against the bytes of the mesh it builds.
// The file is a rough stone of 320k triangles as the tool writes it (about
// 100 MB), made in the temporary folder first, untimed.
// Targets: the reader at least a third of the line reader's speed (its time
// at most 3x), its peak heap at most twice the mesh.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "mesh/obj_io.h"
#include "meshcut/stone_meshes.h"
#include "support/interleaved.h"

namespace {

std::atomic<long long> g_live{0}, g_peak{0};

void Count(long long delta) {
    long long now = g_live.fetch_add(delta) + delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

// Every heap block is counted by its usable size, so the peak is what the
// program held at its highest.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    Count(-static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("glintora-obj-" + std::to_string(std::random_device{}()) + ".obj");
    {
        auto stone = meshcut_testing::RoughStone(7);
        if (!objio::WriteObjFile(file.string(), *stone)) {
            std::fprintf(stderr, "obj_bench: cannot write %s\n", file.c_str());
            return 2;
        }
    }
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;

    std::size_t lines = 0, triangles = 0;
    auto seconds = bench::Interleave(rounds, {[&] {
                                                  std::ifstream in(file);
                                                  std::string line;
                                                  std::size_t n = 0;
                                                  while (std::getline(in, line)) n += !line.empty();
                                                  lines = n;
                                              },
                                              [&] {
                                                  platform::Mesh mesh = objio::ReadObj(file.string());
                                                  triangles = mesh.TriangleCount();
                                              }});

    // The peak, on a run of its own.
    const long long before = g_live.load();
    g_peak.store(before);
    long long meshBytes = 0;
    {
        platform::Mesh mesh = objio::ReadObj(file.string());
        meshBytes = static_cast<long long>(mesh.Positions().size() * sizeof(platform::Vector3) +
                                           mesh.Normals().size() * sizeof(platform::Vector3) +
                                           mesh.Uvs().size() * sizeof(platform::Vector2));
        for (int s = 0; s < mesh.SubmeshCount(); ++s)
            meshBytes += static_cast<long long>(mesh.Submesh(s).size() * sizeof(int));
    }
    const long long peak = g_peak.load() - before;
    std::error_code ec;
    fs::remove(file, ec);

    bench::Spread ratio = bench::SpreadOf(bench::Ratios(seconds[1], seconds[0]));
    const double lineMs = bench::SpreadOf(seconds[0]).median * 1000, readMs = bench::SpreadOf(seconds[1]).median * 1000;
    std::printf("OBJ reading, %.0f MB, %zu lines, %zu triangles, %d rounds: getline loop %.0f ms (%.0f MB/s), "
                "ReadObj %.0f ms (%.0f MB/s)\n",
                megabytes, lines, triangles, rounds, lineMs, megabytes / lineMs * 1000, readMs,
                megabytes / readMs * 1000);
    std::printf("  ReadObj / getline time %-22s target <= 3:   %s\n", bench::Text(ratio).c_str(), bench::AtMost(ratio, 3));
    std::printf("  peak heap while reading %.1f MB, mesh %.1f MB: %.2fx   target <= 2:   %s\n", peak / 1e6, meshBytes / 1e6,
                static_cast<double>(peak) / static_cast<double>(meshBytes), peak <= 2 * meshBytes ? "met" : "missed");
    return 0;
}
