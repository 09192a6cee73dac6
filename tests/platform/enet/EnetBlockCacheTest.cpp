// The block cache ENet allocates from: blocks of every size class and beyond hold their whole size apart
// from each other, and blocks cross threads and outlive a thread's lists without being lost or freed twice
// (the sanitizer builds check both).
#include "platform/enet/EnetBlockCache.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using platform::EnetBlockAllocate;
using platform::EnetBlockFree;

struct Block {
    uint8_t* bytes;
    size_t size;
    uint8_t fill;
};

bool Holds(const Block& block) {
    for (size_t i = 0; i < block.size; ++i)
        if (block.bytes[i] != block.fill)
            return false;
    return true;
}

TEST(EnetBlockCache, BlocksOfEverySizeHoldTheirBytesApartAndAreReused) {
    const size_t sizes[] = {0, 1, 31, 32, 33, 48, 96, 255, 256, 257, 1400, 70000};
    for (int round = 0; round < 3; ++round) {
        std::vector<Block> blocks;
        for (int copy = 0; copy < 40; ++copy)
            for (size_t size : sizes) {
                auto* bytes = static_cast<uint8_t*>(EnetBlockAllocate(size));
                ASSERT_NE(bytes, nullptr) << size;
                EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
                uint8_t fill = static_cast<uint8_t>(blocks.size() * 7 + 1);
                std::memset(bytes, fill, size);
                blocks.push_back({bytes, size, fill});
            }
        for (const Block& block : blocks)
            EXPECT_TRUE(Holds(block)) << block.size;
        // Freed in another order than made, so that the next round takes them back mixed.
        for (size_t i = 0; i < blocks.size(); i += 2)
            EnetBlockFree(blocks[i].bytes);
        for (size_t i = 1; i < blocks.size(); i += 2)
            EnetBlockFree(blocks[i].bytes);
    }
    EnetBlockFree(nullptr);
}

TEST(EnetBlockCache, BlocksCrossThreadsAndOutliveTheListsOfAThreadThatEnded) {
    // Made here, freed by a thread that then ends with them on its lists.
    std::vector<void*> made;
    for (int i = 0; i < 2000; ++i)
        made.push_back(EnetBlockAllocate(static_cast<size_t>(16 + i % 200)));
    std::thread([&] {
        for (void* block : made)
            EnetBlockFree(block);
    }).join();

    // Made by a thread, freed here; and one that thread frees in a thread-local destructor that runs after
    // its lists are gone.
    struct FreedAtThreadEnd {
        void* block = nullptr;
        ~FreedAtThreadEnd() { EnetBlockFree(block); }
    };
    std::vector<void*> fromThread;
    std::thread([&] {
        thread_local FreedAtThreadEnd late;
        late.block = nullptr;
        for (int i = 0; i < 500; ++i)
            fromThread.push_back(EnetBlockAllocate(64));
        late.block = EnetBlockAllocate(64);
        std::memset(late.block, 0x5A, 64);
    }).join();
    for (void* block : fromThread) {
        std::memset(block, 0xA5, 64);
        EnetBlockFree(block);
    }
}

} // namespace
