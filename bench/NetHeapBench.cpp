// MemAlloc/MemFree of the network heap against malloc/free, for network-sized records (16 to 512 bytes)
// allocated in bursts and freed out of order, as the received queue and the resend list do.
#include "RatioReporter.h"

#include "engine/core/MemoryManager.h"

#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Pattern {
    std::vector<int> sizes;
    std::vector<int> freeOrder;
};

Pattern MakePattern(int records) {
    std::mt19937 rng(7);
    Pattern p;
    for (int i = 0; i < records; ++i)
        p.sizes.push_back(16 + static_cast<int>(rng() % 497));
    for (int i = 0; i < records; ++i)
        p.freeOrder.push_back(i);
    std::shuffle(p.freeOrder.begin(), p.freeOrder.end(), rng);
    return p;
}

void NetHeap(benchmark::State& state) {
    MemInit();
    Pattern pattern = MakePattern(static_cast<int>(state.range(0)));
    std::vector<void*> blocks(pattern.sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = MemAlloc(pattern.sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int index : pattern.freeOrder)
            MemFree(blocks[static_cast<size_t>(index)]);
    }
    _MemShutdown();
}
BENCHMARK(NetHeap)->Arg(64)->Arg(1024);

void Malloc(benchmark::State& state) {
    Pattern pattern = MakePattern(static_cast<int>(state.range(0)));
    std::vector<void*> blocks(pattern.sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = std::malloc(static_cast<size_t>(pattern.sizes[i]));
        benchmark::DoNotOptimize(blocks.data());
        for (int index : pattern.freeOrder)
            std::free(blocks[static_cast<size_t>(index)]);
    }
}
BENCHMARK(Malloc)->Arg(64)->Arg(1024);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"NetHeap/64", "Malloc/64"}, {"NetHeap/1024", "Malloc/1024"}});
}
