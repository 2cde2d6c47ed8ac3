// Releasing many boards: N small boards made, then released from the last made to the first
// (as a stage that removes its newest effects first lets their particles go). The cost per board
// stays the same whatever N is. Runs on the recording device (no GPU).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "platform/graphics/RecordingDevice.h"

namespace {

void BM_ReleaseOfBoards(benchmark::State& state)
{
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
        [] { return std::make_unique<Platform::Graphics::RecordingAdapter>(); });
    auto graphics = std::make_unique<Drawing::DirectXGraphics>();
    if (!graphics->Initialize(1024, 576)) {
        state.SkipWithError("no drawing device");
        return;
    }
    auto boards = std::make_unique<Drawing::TextureBoardManager>();
    std::vector<Drawing::TextureBoard*> made;
    for (auto _ : state) {
        state.PauseTiming();
        made.clear();
        for (int i = 0; i < state.range(0); ++i) made.push_back(boards->CreateBoard(4, 4, 0));
        state.ResumeTiming();
        for (auto board = made.rbegin(); board != made.rend(); ++board) boards->ReleaseBoard(*board);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    boards.reset();
    graphics.reset();
    Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
}
BENCHMARK(BM_ReleaseOfBoards)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
