// Cost of one polishing frame that touches the stone, by mask size: the
// brush stroke with its texture update alone, and the whole engine frame
// (ray cast, machine follow, stroke, publish). The baseline in the same run
// is what publishing the whole working array each such frame costs.
#include <benchmark/benchmark.h>

#include "../../tests/polish/polish_fixture.h"

namespace {

using namespace polish_test;

// Strokes walk a grid over the mask so that most of them erase real dirt.
Vector2 StrokeAt(long long i) {
    return {0.05f + 0.9f * static_cast<float>((i * 37) % 101) / 100.f,
            0.05f + 0.9f * static_cast<float>((i * 53) % 97) / 96.f};
}

void BM_BrushStroke(benchmark::State& state) {
    GemIndexGuard gem(-1);  // erasing without a finish, so every run measures the same work
    PolishSet p(static_cast<int>(state.range(0)));
    long long i = 0;
    for (auto _ : state) p.machine->CleanPixels(StrokeAt(i++));
    state.SetLabel("brush stroke + rect publish");
}

void BM_PolishFrame(benchmark::State& state) {
    GemIndexGuard gem(-1);
    PolishSet p(static_cast<int>(state.range(0)));
    Vector2 at = p.WindowPointOf({0.5f, 0.5f});
    p.engine.Pointer(platform::PointerAction::Down, at.x, at.y);
    p.engine.Frames(1, 1.f / 64);
    long long i = 0;
    for (auto _ : state) {
        Vector2 w = p.WindowPointOf(StrokeAt(i++));
        p.engine.Pointer(platform::PointerAction::Move, w.x, w.y);
        p.engine->Step(1.f / 64);
    }
    state.SetLabel("engine frame on the stone");
}

void BM_WholeUploadBaseline(benchmark::State& state) {
    GemIndexGuard gem(-1);
    PolishSet p(static_cast<int>(state.range(0)));
    long long i = 0;
    auto texture = p.machine->AlphaTexture();
    for (auto _ : state) {
        p.machine->CleanPixels(StrokeAt(i++));
        texture->SetPixels(p.machine->WorkingPixels());
        texture->Apply();
    }
    state.SetLabel("stroke + whole-array publish");
}

BENCHMARK(BM_BrushStroke)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolishFrame)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeUploadBaseline)->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
