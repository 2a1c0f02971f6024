// SharpStone on stones of 5,000 and 50,000 triangles (three cuts, the
// collider swap and two measures; "+step" adds the next physics step, which
// rebuilds the new collider's hierarchy and tests the contact), beside a
// plain copy of the stone's mesh; and a ray cast and a contact test against
// a 50,000-triangle collider, beside the same queries done triangle by
// triangle. Compare each row with its baseline from the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

#include "content/shapes.h"
#include "game/game_controller.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/physics/physics_bvh.h"
#include "platform/engine/scene/mesh_renderer.h"
#include "support/test_engine.h"

using namespace platform;

namespace {

// A lumpy sphere of 2 * rings * segments triangles with normals and UVs.
std::shared_ptr<Mesh> Lumpy(int rings, int segments, float radius, const std::string& name) {
    platform::VertexList<Vector3> p, n;
    platform::VertexList<Vector2> uv;
    // Both loops run one past the end, so the mesh has (rings + 1) * (segments + 1) vertices. The
    // first and last column share positions but carry u = 0 and u = 1, which lets the texture wrap
    // without a backward stretch.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float th = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
            float ph = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 d{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            // The lumps move the surface by at most 5% of the radius and vanish at the poles. The
            // factor 3 on ph is whole, so the lumps meet at the seam; a fractional one would tear
            // the surface open there. Normals stay those of the plain sphere.
            float k = radius * (1.f + 0.05f * std::sin(5 * th) * std::cos(3 * ph));
            p.push_back(d * k);
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
        }
    std::vector<int> idx;
    auto at = [&](int r, int s) { return r * (segments + 1) + s; };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            idx.insert(idx.end(), {at(r, s), at(r, s + 1), at(r + 1, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    return content::MeshOfLists(name, std::move(p), std::move(n), std::move(uv), std::move(idx), 2);
}

struct Level {
    testing_support::TestEngine te;
    GameController* gc = nullptr;
    std::shared_ptr<Mesh> stone, clean, inner;
    LogSink previous;

    Level(int rings, int segments) {
        // The old sink is kept for the destructor to put back; otherwise later benchmarks in this
        // process would stay silent too. Dropping the messages also keeps log output out of the
        // timings.
        previous = SetLogSink([](std::string_view) {});
        stone = Lumpy(rings, segments, 0.9f, "stone");
        clean = Lumpy(12, 16, 0.5f, "clean");
        inner = Lumpy(8, 8, 0.25f, "inner");
        // The lambda fills gc through the captured this, so gc stays null until the scene is
        // loaded below.
        te->RegisterScene("Bench", [this](Scene& s) {
            SceneObject& tpl = s.CreateObject("Gem");
            tpl.AddComponent<MeshComponent>(stone);
            auto mats = std::vector<std::shared_ptr<Material>>{std::make_shared<Material>(), std::make_shared<Material>()};
            tpl.AddComponent<MeshRenderer>(mats);
            tpl.AddComponent<MeshCollider>();
            SceneObject& c = tpl.AddChild("Clean");
            c.AddComponent<MeshComponent>(clean);
            c.AddComponent<MeshRenderer>(mats);
            c.AddComponent<MeshCollider>().followsDrawnMesh = true;
            SceneObject& i = c.AddChild("Inner");
            i.AddComponent<MeshComponent>(inner);
            i.AddComponent<MeshRenderer>(std::vector<std::shared_ptr<Material>>{mats[0]});
            tpl.Hide();
            SceneObject& root = s.CreateObject("Controller");
            gc = &root.AddComponent<GameController>();
            gc->stoneTemplates = {&tpl};
            gc->tableWrapper = &s.CreateObject("Table");
            gc->tableWrapper->SetLocalPosition({0, 0.5f, 0});
            gc->volumeDiffPercentageList = {0.f};
            gc->volumeDiffFailPercentageList = {0.f};
            SceneObject& trigger = s.CreateObject("Trigger");
            // With a height of 0.36 the trigger spans y from 0.985 to 1.345.
            trigger.SetLocalPosition({0, 1.165f, 0});
            auto& box = trigger.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {3.4f, 0.36f, 3.4f};
        });
        te->LoadScene("Bench");
        // Reset needs the controller's stone and reference objects, which nothing here assigns, so
        // the controller must have had its first frame before Reset is called.
        te.Frames(1, 1.f / 64.f);
    }
    ~Level() { SetLogSink(std::move(previous)); }

    // A fresh, uncut stone hanging 0.15 into the cutting plane.
    void Reset() {
        // Fresh copies keep the three master meshes uncut, so an iteration starts from the same
        // triangles however much the previous one ground away.
        gc->stone->GetComponent<MeshComponent>()->mesh = std::make_shared<Mesh>(*stone);
        gc->stoneReference->GetComponent<MeshComponent>()->mesh = std::make_shared<Mesh>(*clean);
        gc->stoneReferenceInside->GetComponent<MeshComponent>()->mesh = std::make_shared<Mesh>(*inner);
        // The centre lands at y = 2.1, which puts the bottom pole, 0.9 lower, at 1.2: that is 0.15
        // under the plane at 1.35.
        gc->stone->SetLocalPosition({0, 1.35f + 0.9f - 0.15f, 0});
    }
};

void SharpStone(benchmark::State& state, int rings, int segments, bool withStep) {
    Level level(rings, segments);
    for (auto _ : state) {
        // Copying three meshes would otherwise swamp the cuts being measured. Pausing has a small
        // cost of its own, which weighs more on the 5k rows.
        state.PauseTiming();
        level.Reset();
        state.ResumeTiming();
        level.gc->SharpStone();
        if (withStep) level.te->GetPhysics().StepContacts(*level.te->ActiveScene());
    }
    // Counts the uncut master, not the ground stone, so the figure doesn't depend on how much was
    // cut away.
    state.counters["triangles"] = static_cast<double>(level.stone->TriangleCount());
}

void CopyBaseline(benchmark::State& state, int rings, int segments) {
    auto stone = Lumpy(rings, segments, 0.9f, "stone");
    for (auto _ : state) {
        // The copy is made and destroyed inside the timed loop, so allocating and freeing are part
        // of the baseline.
        Mesh copy(*stone);
        benchmark::DoNotOptimize(copy.Positions().data());
    }
}

// --- queries against one 50,000-triangle collider ---

struct BigCollider {
    testing_support::TestEngine te;
    SceneObject* rock = nullptr;
    SceneObject* probe = nullptr;
    // This initializer runs before the constructor body, so the mesh exists by the time the scene
    // lambda uses it.
    std::shared_ptr<Mesh> mesh = Lumpy(125, 200, 0.9f, "big");
    BigCollider() {
        te->RegisterScene("Q", [this](Scene& s) {
            rock = &s.CreateObject("rock");
            rock->AddComponent<MeshComponent>(mesh);
            rock->AddComponent<MeshCollider>();
            rock->SetLocalPosition({0, 2, 0});
            probe = &s.CreateObject("probe");
            auto& box = probe->AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {3.4f, 0.36f, 3.4f};
            probe->SetLocalPosition({0, 1.2f, 0});  // crosses the rock's bottom
        });
        te->LoadScene("Q");
        te->GetPhysics().StepContacts(*te->ActiveScene());  // builds the hierarchy once
    }
};

void Raycast(benchmark::State& state) {
    BigCollider b;
    // Near z = 0 the ray has drifted to about (0.23, 1.9), close to the rock's centre at (0, 2),
    // so it hits well inside the 0.9 radius.
    Ray ray{{0.13f, 2.1f, -10}, Vector3{0.01f, -0.02f, 1}.Normalized()};
    RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(b.te->Raycast(ray, 100, hit));
}

void RaycastBruteForce(benchmark::State& state) {
    BigCollider b;
    // The same ray in the rock's own space: the rock is only shifted by 2 in y, so 2.1 becomes 0.1
    // and the direction stays. Move the rock and this origin must follow.
    Ray ray{{0.13f, 0.1f, -10}, Vector3{0.01f, -0.02f, 1}.Normalized()};
    const auto& p = b.mesh->Positions();
    const auto& idx = b.mesh->Submesh(0);
    for (auto _ : state) {
        float best = 1e30f;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vector3 a = p[static_cast<std::size_t>(idx[i])], e1 = p[static_cast<std::size_t>(idx[i + 1])] - a,
                    e2 = p[static_cast<std::size_t>(idx[i + 2])] - a;
            Vector3 q = Vector3::Cross(ray.direction, e2);
            float det = Vector3::Dot(e1, q);
            // Skips triangles parallel to the ray and the collapsed ones at the poles, where
            // dividing by det would blow up. The sign of det is ignored, so front and back faces
            // both count.
            if (std::fabs(det) < 1e-12f) continue;
            Vector3 s = ray.origin - a;
            float u = Vector3::Dot(s, q) / det;
            if (u < 0 || u > 1) continue;
            Vector3 r = Vector3::Cross(s, e1);
            float v = Vector3::Dot(ray.direction, r) / det;
            if (v < 0 || u + v > 1) continue;
            float t = Vector3::Dot(e2, r) / det;
            // The direction has unit length, so t is a distance; negative values lie behind the
            // origin. Keeping the smallest picks the near side of the rock over the far one.
            if (t >= 0 && t < best) best = t;
        }
        benchmark::DoNotOptimize(best);
    }
}

void ContactStep(benchmark::State& state) {
    BigCollider b;
    for (auto _ : state) b.te->GetPhysics().StepContacts(*b.te->ActiveScene());
    // Read after the loop, this shows whether the steps really had a contact to work on.
    state.counters["pairs"] = static_cast<double>(b.te->GetPhysics().ContactCount());
}

void ContactBruteForce(benchmark::State& state) {
    BigCollider b;
    Matrix4 toLocal = b.rock->WorldToLocal();
    // Carrying the box into the rock's space once spares transforming the vertices. The half
    // extents are half the probe's size, and the centre becomes (0, -0.8, 0).
    Parallelepiped box{toLocal.MultiplyPoint3x4({0, 1.2f, 0}),
                       {toLocal.MultiplyVector({1.7f, 0, 0}), toLocal.MultiplyVector({0, 0.18f, 0}),
                        toLocal.MultiplyVector({0, 0, 1.7f})}};
    const auto& p = b.mesh->Positions();
    const auto& idx = b.mesh->Submesh(0);
    // Worst case for the plain loop: a box that touches nothing.
    box.center = box.center + Vector3{0, -0.5f, 0};
    for (auto _ : state) {
        bool any = false;
        // After the shift the box spans y from -1.48 to -1.12, below the whole rock, so the early
        // exit never fires and all 50,000 triangles are tested.
        for (std::size_t i = 0; i + 2 < idx.size() && !any; i += 3) {
            Vector3 t[3] = {p[static_cast<std::size_t>(idx[i])], p[static_cast<std::size_t>(idx[i + 1])],
                            p[static_cast<std::size_t>(idx[i + 2])]};
            any = TriangleTouchesBox(t, box);
        }
        benchmark::DoNotOptimize(any);
    }
}

void BuildHierarchy(benchmark::State& state) {
    auto mesh = Lumpy(125, 200, 0.9f, "big");
    for (auto _ : state) {
        // Building and freeing the hierarchy are both timed; the query rows leave this cost out
        // because BigCollider builds theirs beforehand.
        TriangleBvh bvh(*mesh);
        benchmark::DoNotOptimize(bvh.TriangleCount());
    }
}

}  // namespace

// Triangles are 2 * rings * segments: 2 * 50 * 50 = 5,000 here and 2 * 125 * 200 = 50,000 below.
// Keep a row's numbers equal to its CopyBaseline row's, or the comparison means nothing.
BENCHMARK_CAPTURE(SharpStone, 5k, 50, 50, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SharpStone, 5k_step, 50, 50, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CopyBaseline, 5k, 50, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SharpStone, 50k, 125, 200, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SharpStone, 50k_step, 125, 200, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CopyBaseline, 50k, 125, 200)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaycastBruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactBruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildHierarchy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
