// How fast MeshCut::Cut is on rough stones from 1.3k to 1.3M triangles, fresh
// and shaved flat on four sides ("faceted", caps in submesh 1), through the
// centre and at 80% and 20% of the height. Beside it, on the same mesh and
// plane: the plain cutter from the tests, CGAL's clip of a closed mesh by the
// plane, and a copy of the corner data (the floor).
//
// The four take turns within each round (the order turning from round to
// round) and every size of a kind and plane is timed in the same round, so
// each round gives its own ratios and growth; the table shows their medians
// and quartiles, and a target is "met" only when its quartile on the losing
// side still meets it ("noise" when the quartiles straddle it).
//   bench_meshcut [--rounds N] [--largest SIZE]   (SIZE one of 1.3k ... 1.3M)

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/engine/scene/mesh_renderer.h"
#include "support/interleaved.h"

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

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A contender on one mesh and plane, ready to be timed cut by cut. Before
// every timed cut the victim's mesh is refilled with the stone inside that
// mesh's own buffers: the state of a stone in the game, whose previous mesh
// dies with each cut. A cutter may reuse the dying mesh's storage.
class Contender {
public:
    virtual ~Contender() = default;
    virtual double TimeOne() = 0;  // seconds of one cut, set-up untimed
};

template <class CutFunction>
class CutterContender final : public Contender {
public:
    CutterContender(const Mesh& source, Vector3 anchor, CutFunction cut)
        : source_(source), anchor_(anchor), cut_(cut), victim_(meshcut_testing::MakeVictim(std::make_shared<Mesh>(source))) {
        drawn_ = victim_->template GetComponent<platform::MeshComponent>();
        cut_(victim_.get(), anchor_, Vector3{0, 1, 0});  // untimed: the first timed cut finds its buffers warm
    }
    double TimeOne() override {
        Refill();
        const auto start = Clock::now();
        cut_(victim_.get(), anchor_, Vector3{0, 1, 0});
        const double s = Seconds(start);
        volatile auto keep = drawn_->mesh->Positions().data();
        (void)keep;
        return s;
    }

private:
    void Refill() {
        Mesh& mesh = *drawn_->mesh;
        mesh.TakeStorage(positions_, normals_, uvs_, submeshes_);
        positions_.assign(source_.Positions().begin(), source_.Positions().end());
        normals_.assign(source_.Normals().begin(), source_.Normals().end());
        uvs_.assign(source_.Uvs().begin(), source_.Uvs().end());
        mesh.SetPositions(std::move(positions_));
        mesh.SetNormals(std::move(normals_));
        mesh.SetUvs(std::move(uvs_));
        mesh.SetSubmeshCount(source_.SubmeshCount());
        submeshes_.resize(static_cast<std::size_t>(std::max(source_.SubmeshCount(), 1)));
        for (int s = 0; s < source_.SubmeshCount(); ++s) {
            std::vector<int>& list = submeshes_[static_cast<std::size_t>(s)];
            list.assign(source_.Submesh(s).begin(), source_.Submesh(s).end());
            mesh.SetSubmesh(s, std::move(list));
        }
    }
    const Mesh& source_;
    Vector3 anchor_;
    CutFunction cut_;
    std::unique_ptr<platform::SceneObject> victim_;
    platform::MeshComponent* drawn_ = nullptr;
    platform::VertexList<Vector3> positions_, normals_;
    platform::VertexList<Vector2> uvs_;
    std::vector<std::vector<int>> submeshes_;
};

class CgalContender final : public Contender {
public:
    CgalContender(Subject& subject, Vector3 anchor) : plane_(0, -1, 0, anchor.y) {
        if (!subject.closed) subject.closed = Welded(*subject.mesh);
        closed_ = subject.closed.get();
    }
    double TimeOne() override {
        // CGAL keeps the negative side of its plane: it is handed the flipped one.
        SurfaceMesh copy = *closed_;
        const auto start = Clock::now();
        PMP::clip(copy, plane_, CGAL::parameters::clip_volume(true));
        const double s = Seconds(start);
        volatile auto faces = copy.number_of_faces();
        (void)faces;
        return s;
    }

private:
    Kernel::Plane_3 plane_;
    const SurfaceMesh* closed_ = nullptr;
};

// The floor: every triangle's corners copied in order into lists of their
// own, the least any cutter keeping the whole mesh would write. Stretches of
// consecutive vertices (every mesh a cut made) go as one block copy each, as
// a plain copy of such data would; a mesh that shares vertices goes corner by
// corner. Both ways give the same lists; that is checked once.
class CopyContender final : public Contender {
public:
    explicit CopyContender(const Mesh& source) : source_(source) {
        const std::size_t corners = source.TriangleCount() * 3;
        positions_.resize(corners);
        normals_.resize(corners);
        uvs_.resize(corners);
        for (int s = 0; s < source.SubmeshCount(); ++s)
            for (int index : source.Submesh(s)) {
                if (!stretches_.empty() && index == stretches_.back().first + stretches_.back().count)
                    ++stretches_.back().count;
                else
                    stretches_.push_back({index, 1});
            }
        blocks_ = corners >= 8 * stretches_.size();
        if (!blocks_) return;
        CopyByCorner();
        const std::vector<Vector3> positions = positions_, normals = normals_;
        const std::vector<Vector2> uvs = uvs_;
        CopyByStretch();
        auto same = [](const auto& a, const auto& b) {
            return std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
        };
        if (!same(positions, positions_) || !same(normals, normals_) || !same(uvs, uvs_)) {
            std::fprintf(stderr, "the floor's block copy differs from its corner copy\n");
            std::exit(1);
        }
    }
    double TimeOne() override {
        const auto start = Clock::now();
        if (blocks_) CopyByStretch();
        else CopyByCorner();
        const double s = Seconds(start);
        volatile float keep = positions_[positions_.size() / 2].x;
        (void)keep;
        return s;
    }

private:
    struct Stretch {
        int first;
        int count;
    };
    void CopyByCorner() {
        std::size_t out = 0;
        const Vector3* p = source_.Positions().data();
        const Vector3* n = source_.Normals().data();
        const Vector2* u = source_.Uvs().data();
        for (int s = 0; s < source_.SubmeshCount(); ++s)
            for (int index : source_.Submesh(s)) {
                positions_[out] = p[index];
                normals_[out] = n[index];
                uvs_[out] = u[index];
                ++out;
            }
    }
    void CopyByStretch() {
        std::size_t out = 0;
        for (const Stretch& stretch : stretches_) {
            const auto first = static_cast<std::size_t>(stretch.first), count = static_cast<std::size_t>(stretch.count);
            std::memcpy(positions_.data() + out, source_.Positions().data() + first, count * sizeof(Vector3));
            std::memcpy(normals_.data() + out, source_.Normals().data() + first, count * sizeof(Vector3));
            std::memcpy(uvs_.data() + out, source_.Uvs().data() + first, count * sizeof(Vector2));
            out += count;
        }
    }
    const Mesh& source_;
    std::vector<Vector3> positions_, normals_;
    std::vector<Vector2> uvs_;
    std::vector<Stretch> stretches_;
    bool blocks_ = false;
};

// Per size and method: the mean seconds of a cut, one entry per round.
using Samples = std::vector<std::array<std::vector<double>, 4>>;

// Every size of one kind and plane, `rounds` rounds. Within a round each
// size runs its four contenders in turn, each for a batch of cuts long
// enough to time well (about 2 ms of cutter; CGAL's batch is smaller).
Samples Measure(int kind, int plane, int sizes, int rounds) {
    std::vector<std::array<std::unique_ptr<Contender>, 4>> contenders(static_cast<std::size_t>(sizes));
    std::vector<std::array<int, 4>> batch(static_cast<std::size_t>(sizes));
    for (int size = 0; size < sizes; ++size) {
        Subject& subject = SubjectFor(size, kind);
        const Mesh& source = *subject.mesh;
        const Vector3 anchor = AnchorAt(source, kPlaneHeights[plane]);
        auto& c = contenders[static_cast<std::size_t>(size)];
        c[0] = std::make_unique<CutterContender<decltype(&MeshCut::Cut)>>(source, anchor, &MeshCut::Cut);
        c[1] = std::make_unique<CutterContender<decltype(&LiteralMeshCut::Cut)>>(source, anchor, &LiteralMeshCut::Cut);
        c[2] = std::make_unique<CgalContender>(subject, anchor);
        c[3] = std::make_unique<CopyContender>(source);
        double one = 1e9;
        for (int k = 0; k < 3; ++k) one = std::min(one, c[0]->TimeOne());
        const int cuts = std::clamp(static_cast<int>(2e-3 / std::max(one, 1e-7)), 1, 400);
        batch[static_cast<std::size_t>(size)] = {cuts, std::max(1, cuts / 8), std::max(1, cuts / 60), cuts};
    }
    Samples samples(static_cast<std::size_t>(sizes));
    for (int r = 0; r < rounds; ++r)
        for (int size = 0; size < sizes; ++size)
            for (int k = 0; k < 4; ++k) {
                const int turned = (k + r + size) % 4;
                const int method = (r / 4) % 2 ? 3 - turned : turned;
                const int cuts = batch[static_cast<std::size_t>(size)][static_cast<std::size_t>(method)];
                double total = 0;
                for (int i = 0; i < cuts; ++i)
                    total += contenders[static_cast<std::size_t>(size)][static_cast<std::size_t>(method)]->TimeOne();
                samples[static_cast<std::size_t>(size)][static_cast<std::size_t>(method)].push_back(total / cuts);
            }
    return samples;
}

struct Tally {
    int met = 0, missed = 0, noise = 0;
    void Add(const char* verdict) {
        if (std::strcmp(verdict, "met") == 0) ++met;
        else if (std::strcmp(verdict, "missed") == 0) ++missed;
        else ++noise;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 11, sizes = 6;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--rounds") rounds = std::max(3, std::atoi(value.c_str()));
        else if (flag == "--largest") {
            for (int s = 0; s < 6; ++s)
                if (value == kSizeNames[s]) sizes = s + 1;
        }
    }
    std::printf("MeshCut::Cut, %d rounds; medians of the per-round figures with their quartiles [low..high].\n"
                "Ratios are other / cutter (higher is better); growth is the cutter's time over the next smaller size "
                "(4x triangles), against max(4.5, the copy floor's own growth in the same round).\n\n",
                rounds);
    std::printf("%-8s %-5s %-7s %9s %9s %9s %9s  %-22s %-22s %-20s %-20s %s\n", "kind", "size", "plane", "cut ms",
                "lit ms", "cgal ms", "copy ms", "cgal/cut (>=50)", "lit/cut (>=2|20)", "cut/copy (<=4)",
                "growth/limit (<=1)", "verdicts");
    Tally tally;
    for (int kind = 0; kind < 2; ++kind)
        for (int plane = 0; plane < 3; ++plane) {
            const Samples samples = Measure(kind, plane, sizes, rounds);
            for (int size = 0; size < sizes; ++size) {
                const auto& t = samples[static_cast<std::size_t>(size)];
                auto ms = [&](int m) { return bench::SpreadOf(t[static_cast<std::size_t>(m)]).median * 1e3; };
                const bench::Spread cgal = bench::SpreadOf(bench::Ratios(t[2], t[0]));
                const bench::Spread literal = bench::SpreadOf(bench::Ratios(t[1], t[0]));
                const bench::Spread copy = bench::SpreadOf(bench::Ratios(t[0], t[3]));
                std::string verdicts;
                auto judge = [&](const char* name, const char* verdict) {
                    tally.Add(verdict);
                    verdicts += std::string(" ") + name + ":" + verdict;
                };
                judge("cgal", bench::AtLeast(cgal, 50));
                const double literalTarget = kind == 0 ? 2 : 20;
                std::string literalText = bench::Text(literal, "%.1f"), copyText = "-", growthText = "-";
                if (kSubdivisions[size] >= 5) judge("literal", bench::AtLeast(literal, literalTarget));
                if (kSubdivisions[size] >= 6) {
                    judge("copy", bench::AtMost(copy, 4));
                    copyText = bench::Text(copy);
                }
                if (size > 0) {
                    const auto& previous = samples[static_cast<std::size_t>(size - 1)];
                    std::vector<double> excess;
                    for (std::size_t r = 0; r < t[0].size(); ++r) {
                        const double growth = t[0][r] / previous[0][r], floor = t[3][r] / previous[3][r];
                        excess.push_back(growth / std::max(4.5, floor));
                    }
                    const bench::Spread g = bench::SpreadOf(excess);
                    growthText = bench::Text(g);
                    if (kSubdivisions[size] >= 5) judge("growth", bench::AtMost(g, 1));
                }
                std::printf("%-8s %-5s %-7s %9.3f %9.3f %9.2f %9.3f  %-22s %-22s %-20s %-20s%s\n", kKinds[kind],
                            kSizeNames[size], kPlanes[plane], ms(0), ms(1), ms(2), ms(3),
                            bench::Text(cgal, "%.0f").c_str(), literalText.c_str(), copyText.c_str(),
                            growthText.c_str(), verdicts.c_str());
                std::fflush(stdout);
            }
        }
    std::printf("\ntargets: cgal/cut >= 50 everywhere; lit/cut >= 2 fresh, >= 20 faceted from 20k; cut/copy <= 4 from "
                "80k; growth <= 4.5 (or the copy floor's growth) from 20k.\nverdicts: %d met, %d missed, %d noise\n",
                tally.met, tally.missed, tally.noise);
    return 0;
}
