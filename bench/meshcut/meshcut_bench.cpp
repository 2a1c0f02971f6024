// How fast MeshCut::Cut is on rough stones from 1.3k to 1.3M triangles, fresh
// and shaved flat on four sides ("faceted", caps in submesh 1), through the
// centre and at 80% and 20% of the height. Beside it, in the same run on the
// same mesh and plane: the plain cutter from the tests, CGAL's clip of a
// closed mesh by the plane, and a copy of the corner data (the floor).
// Prints a summary of medians, ratios and growth with the targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include "meshcut/literal_mesh_cut.h"
#include "meshcut/mesh_cut.h"
#include "meshcut/stone_meshes.h"
#include "platform/mesh_renderer.h"

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

const int kSubdivisions[] = {3, 4, 5, 6, 7, 8};
const char* kSizeNames[] = {"1.3k", "5k", "20k", "80k", "320k", "1.3M"};
const char* kKinds[] = {"fresh", "faceted"};
const char* kPlanes[] = {"centre", "80%", "20%"};
const float kPlaneHeights[] = {0.5f, 0.8f, 0.2f};
const char* kMethods[] = {"cutter", "literal", "cgal", "copy"};

struct Subject {
    std::shared_ptr<Mesh> mesh;
    std::unique_ptr<SurfaceMesh> closed;  // the same surface welded, for CGAL
};

// A closed surface for CGAL: equal positions welded into one vertex, faces
// that collapse under welding left out.
std::unique_ptr<SurfaceMesh> Welded(const Mesh& mesh) {
    auto out = std::make_unique<SurfaceMesh>();
    struct Hash {
        std::size_t operator()(const Vector3& p) const {
            std::uint32_t b[3];
            std::memcpy(b, &p, sizeof b);
            return (std::size_t{b[0]} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{b[1]} * 0xC2B2AE3D27D4EB4Full) ^ b[2];
        }
    };
    std::unordered_map<Vector3, SurfaceMesh::Vertex_index, Hash> welded;
    std::vector<SurfaceMesh::Vertex_index> ids;
    ids.reserve(mesh.Positions().size());
    for (const Vector3& p : mesh.Positions()) {
        auto [it, added] = welded.try_emplace(p);
        if (added) it->second = out->add_vertex({p.x, p.y, p.z});
        ids.push_back(it->second);
    }
    std::size_t rejected = 0;
    for (int s = 0; s < mesh.SubmeshCount(); ++s) {
        const std::vector<int>& list = mesh.Submesh(s);
        for (std::size_t t = 0; t < list.size(); t += 3) {
            auto a = ids[static_cast<std::size_t>(list[t])], b = ids[static_cast<std::size_t>(list[t + 1])],
                 c = ids[static_cast<std::size_t>(list[t + 2])];
            if (a == b || b == c || a == c) continue;
            if (out->add_face(a, b, c) == SurfaceMesh::null_face()) ++rejected;
        }
    }
    if (rejected) std::fprintf(stderr, "welding for CGAL: %zu faces would not join\n", rejected);
    PMP::remove_degenerate_faces(*out);
    out->collect_garbage();
    return out;
}

Subject& SubjectFor(int size, int kind) {
    static std::map<std::pair<int, int>, Subject> cache;
    auto key = std::make_pair(size, kind);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto stone = meshcut_testing::RoughStone(kSubdivisions[size]);
    Subject subject;
    subject.mesh = kind == 0 ? stone : meshcut_testing::Faceted(*stone);
    return cache.emplace(key, std::move(subject)).first->second;
}

Vector3 AnchorAt(const Mesh& mesh, float height) {
    const platform::Bounds& b = mesh.GetBounds();
    return {b.Center().x, b.min.y + (b.max.y - b.min.y) * height, b.Center().z};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

using Clock = std::chrono::steady_clock;

// Before every timed cut the victim's mesh is refilled with the stone inside
// that mesh's own buffers: the state of a stone in the game, whose previous
// mesh dies with each cut. A cutter may reuse the dying mesh's storage.
template <class CutFunction>
void TimeCutter(benchmark::State& state, const Mesh& source, Vector3 anchor, CutFunction cut, std::vector<double>& times) {
    auto victim = meshcut_testing::MakeVictim(std::make_shared<Mesh>(source));
    auto* drawn = victim->GetComponent<platform::MeshComponent>();
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<std::vector<int>> submeshes;
    auto refill = [&] {
        Mesh& mesh = *drawn->mesh;
        mesh.TakeStorage(positions, normals, uvs, submeshes);
        positions.assign(source.Positions().begin(), source.Positions().end());
        normals.assign(source.Normals().begin(), source.Normals().end());
        uvs.assign(source.Uvs().begin(), source.Uvs().end());
        mesh.SetPositions(std::move(positions));
        mesh.SetNormals(std::move(normals));
        mesh.SetUvs(std::move(uvs));
        mesh.SetSubmeshCount(source.SubmeshCount());
        submeshes.resize(static_cast<std::size_t>(std::max(source.SubmeshCount(), 1)));
        for (int s = 0; s < source.SubmeshCount(); ++s) {
            std::vector<int>& list = submeshes[static_cast<std::size_t>(s)];
            list.assign(source.Submesh(s).begin(), source.Submesh(s).end());
            mesh.SetSubmesh(s, std::move(list));
        }
    };
    cut(victim.get(), anchor, Vector3{0, 1, 0});  // untimed, so the first timed cut finds its buffers warm
    for (auto _ : state) {
        refill();
        const auto start = Clock::now();
        cut(victim.get(), anchor, Vector3{0, 1, 0});
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        benchmark::DoNotOptimize(drawn->mesh->Positions().data());
    }
}

void Run(benchmark::State& state, int size, int kind, int plane, int method) {
    Subject& subject = SubjectFor(size, kind);
    const Mesh& source = *subject.mesh;
    const Vector3 anchor = AnchorAt(source, kPlaneHeights[plane]);
    std::vector<double> times;
    if (method == 0) {
        TimeCutter(state, source, anchor, MeshCut::Cut, times);
    } else if (method == 1) {
        TimeCutter(state, source, anchor, LiteralMeshCut::Cut, times);
    } else if (method == 2) {
        if (!subject.closed) subject.closed = Welded(source);
        // CGAL keeps the negative side of its plane: hand it the flipped one.
        const Kernel::Plane_3 cgalPlane(0, -1, 0, anchor.y);
        for (auto _ : state) {
            SurfaceMesh copy = *subject.closed;
            const auto start = Clock::now();
            PMP::clip(copy, cgalPlane, CGAL::parameters::clip_volume(true));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            times.push_back(seconds);
            benchmark::DoNotOptimize(copy.number_of_faces());
        }
    } else {
        std::vector<Vector3> positions, normals;
        std::vector<Vector2> uvs;
        const std::size_t corners = source.TriangleCount() * 3;
        positions.resize(corners);
        normals.resize(corners);
        uvs.resize(corners);
        for (auto _ : state) {
            const auto start = Clock::now();
            std::size_t out = 0;
            const Vector3* p = source.Positions().data();
            const Vector3* n = source.Normals().data();
            const Vector2* u = source.Uvs().data();
            for (int s = 0; s < source.SubmeshCount(); ++s)
                for (int index : source.Submesh(s)) {
                    positions[out] = p[index];
                    normals[out] = n[index];
                    uvs[out] = u[index];
                    ++out;
                }
            benchmark::ClobberMemory();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(seconds);
            times.push_back(seconds);
        }
    }
    state.counters["median_ms"] = Median(times) * 1e3;
    state.counters["triangles"] = static_cast<double>(source.TriangleCount());
}

std::string Name(int size, int kind, int plane, int method) {
    return std::string(kKinds[kind]) + "/" + kSizeNames[size] + "/" + kPlanes[plane] + "/" + kMethods[method];
}

// Keeps every run's median for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions, only the median of the per-run medians counts:
            // the mean, stddev and cv rows carry the same name and would
            // overwrite it with figures that are not times.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            auto it = run.counters.find("median_ms");
            if (it != run.counters.end()) medians[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

void PrintSummary(const std::map<std::string, double>& medians) {
    auto get = [&](int size, int kind, int plane, int method) {
        auto it = medians.find(Name(size, kind, plane, method));
        return it == medians.end() ? -1.0 : it->second;
    };
    std::printf("\nMeshCut::Cut, medians in ms; ratios are other / cutter (higher is better), growth is cutter time "
                "over the next smaller size (4x triangles)\n");
    std::printf("%-8s %-5s %-7s %10s %10s %10s %10s %9s %9s %9s %7s  %s\n", "kind", "size", "plane", "cutter",
                "literal", "cgal", "copy", "cgal/cut", "lit/cut", "cut/copy", "growth", "targets");
    int failures = 0;
    for (int kind = 0; kind < 2; ++kind)
        for (int plane = 0; plane < 3; ++plane)
            for (int size = 0; size < 6; ++size) {
                const double cutter = get(size, kind, plane, 0), literal = get(size, kind, plane, 1),
                             cgal = get(size, kind, plane, 2), copy = get(size, kind, plane, 3);
                if (cutter < 0) continue;
                const double previous = size > 0 ? get(size - 1, kind, plane, 0) : -1;
                const double growth = previous > 0 ? cutter / previous : 0;
                // A target whose baseline did not run is not met: it is unknown.
                std::string misses;
                if (cgal <= 0) misses += " cgal?";
                else if (cgal / cutter < 50) misses += " cgal<50x";
                const double literalTarget = kind == 0 ? 2 : 20;
                if (kSubdivisions[size] >= 5) {
                    if (literal <= 0) misses += " literal?";
                    else if (literal / cutter < literalTarget) misses += kind == 0 ? " literal<2x" : " literal<20x";
                }
                if (kSubdivisions[size] >= 6) {
                    if (copy <= 0) misses += " copy?";
                    else if (cutter / copy > 4) misses += " copy>4x";
                }
                if (kSubdivisions[size] >= 5) {
                    if (growth <= 0) misses += " growth?";
                    else if (growth > 4.5) misses += " growth>4.5";
                }
                failures += !misses.empty();
                char growthText[16] = "-";
                if (growth > 0) std::snprintf(growthText, sizeof growthText, "%.2f", growth);
                std::printf("%-8s %-5s %-7s %10.3f %10.3f %10.3f %10.3f %9.1f %9.1f %9.2f %7s  %s\n", kKinds[kind],
                            kSizeNames[size], kPlanes[plane], cutter, literal, cgal, copy, cgal / cutter,
                            literal / cutter, cutter / copy, growthText, misses.empty() ? "met" : misses.c_str());
            }
    std::printf("targets: cgal/cut >= 50 everywhere; lit/cut >= 2 fresh, >= 20 faceted from 20k; cut/copy <= 4 "
                "from 80k; growth <= 4.5 from 20k. Rows missing a target: %d\n",
                failures);
}

}  // namespace

int main(int argc, char** argv) {
    for (int kind = 0; kind < 2; ++kind)
        for (int size = 0; size < 6; ++size)
            for (int plane = 0; plane < 3; ++plane)
                for (int method = 0; method < 4; ++method) {
                    auto* b = benchmark::RegisterBenchmark(Name(size, kind, plane, method).c_str(),
                                                           [=](benchmark::State& s) { Run(s, size, kind, plane, method); });
                    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);
                }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter.medians);
    benchmark::Shutdown();
    return 0;
}
