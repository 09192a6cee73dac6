// The network heap: block splitting and merging, refusals, and a randomised run checked against the heap's
// invariants and a model of next-fit allocation.
#include "engine/core/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <random>

namespace {

constexpr uint32_t kWholeHeap = kMemHeapSize - 4;

struct MemoryManagerTest : ::testing::Test {
    void SetUp() override { ASSERT_EQ(MemInit(), 0); }
    void TearDown() override { _MemShutdown(); }
};

MemBlockInfo BlockAt(uint32_t offset) {
    for (const MemBlockInfo& b : MemListBlocks())
        if (b.offset == offset)
            return b;
    return {offset, 0, false, false};
}

TEST_F(MemoryManagerTest, StartsAsOneFreeLastBlock) {
    auto blocks = MemListBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, kWholeHeap);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_TRUE(blocks[0].last);
    EXPECT_EQ(MemFreeBlockCount(), 1u);
}

TEST_F(MemoryManagerTest, RequestsAreRoundedUpToEightBytesPlusTheHeader) {
    struct Case {
        int bytes;
        uint32_t blockSize;
    };
    const Case cases[] = {{1, 12}, {8, 12}, {9, 20}, {16, 20}, {17, 28}, {100, 108}, {0, 4}};
    for (const Case& c : cases) {
        _MemShutdown();
        ASSERT_EQ(MemInit(), 0);
        void* p = MemAlloc(c.bytes);
        ASSERT_NE(p, nullptr) << c.bytes;
        auto blocks = MemListBlocks();
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].size, c.blockSize) << c.bytes;
        EXPECT_TRUE(blocks[0].used);
        EXPECT_FALSE(blocks[0].last);
        EXPECT_EQ(blocks[1].size, kWholeHeap - c.blockSize);
        EXPECT_TRUE(blocks[1].last);
        EXPECT_EQ(MemRoverOffset(), c.blockSize); // the rover moves to the remainder
    }
}

TEST_F(MemoryManagerTest, FreeBlockOf44AskedFor16IsUsedWhole) {
    void* a = MemAlloc(40); // 44-byte block
    void* b = MemAlloc(8);
    ASSERT_TRUE(a && b);
    MemFree(a);
    ASSERT_EQ(BlockAt(0).size, 44u);
    uint32_t freeBefore = MemFreeBlockCount();
    void* c = MemAlloc(16);
    EXPECT_EQ(c, a);
    EXPECT_EQ(BlockAt(0).size, 44u);
    EXPECT_TRUE(BlockAt(0).used);
    EXPECT_EQ(MemFreeBlockCount(), freeBefore - 1);
    EXPECT_EQ(MemRoverOffset(), 0u);
}

TEST_F(MemoryManagerTest, FreeBlockOf48AskedFor16IsSplit) {
    void* a = MemAlloc(16); // 20
    void* b = MemAlloc(24); // 28
    void* c = MemAlloc(8);
    ASSERT_TRUE(a && b && c);
    MemFree(a);
    MemFree(b); // merges with a: 48 bytes at the start
    ASSERT_EQ(BlockAt(0).size, 48u);
    ASSERT_FALSE(BlockAt(0).used);
    uint32_t freeBefore = MemFreeBlockCount();
    void* d = MemAlloc(16);
    EXPECT_EQ(d, a);
    EXPECT_EQ(BlockAt(0).size, 20u);
    EXPECT_TRUE(BlockAt(0).used);
    EXPECT_EQ(BlockAt(20).size, 28u);
    EXPECT_FALSE(BlockAt(20).used);
    EXPECT_EQ(MemFreeBlockCount(), freeBefore);
}

TEST_F(MemoryManagerTest, BlockOfExactlyRequestPlusHeaderIsNotTaken) {
    void* a = MemAlloc(16); // 20-byte block
    void* b = MemAlloc(8);
    ASSERT_TRUE(a && b);
    MemFree(a);
    void* c = MemAlloc(16); // needs size - 4 > 16: the 20-byte block is passed over
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_FALSE(BlockAt(0).used);
}

TEST_F(MemoryManagerTest, FreeingThreeBlocksOfAFullHeapInAnyOrderLeavesOneBlock) {
    const int orders[][3] = {{0, 2, 1}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& order : orders) {
        _MemShutdown();
        ASSERT_EQ(MemInit(), 0);
        void* blocks[3];
        blocks[0] = MemAlloc(1000);
        blocks[1] = MemAlloc(1000);
        uint32_t rest = kWholeHeap - 2 * 1004;
        blocks[2] = MemAlloc(static_cast<int>(rest - 4 - 24)); // leaves no more than 24 bytes: used whole
        ASSERT_TRUE(blocks[0] && blocks[1] && blocks[2]);
        EXPECT_EQ(MemFreeBlockCount(), 0u);
        EXPECT_EQ(MemAlloc(1), nullptr); // full
        for (int i : order)
            MemFree(blocks[i]);
        auto list = MemListBlocks();
        ASSERT_EQ(list.size(), 1u) << order[0] << order[1] << order[2];
        EXPECT_EQ(list[0].size, kWholeHeap);
        EXPECT_TRUE(list[0].last);
        EXPECT_FALSE(list[0].used);
        EXPECT_EQ(MemFreeBlockCount(), 1u);
    }
}

TEST_F(MemoryManagerTest, RefusedRequests) {
    const int refused[] = {-1,
                           -8,
                           -7,
                           INT_MIN,
                           INT_MAX,
                           INT_MAX - 6,
                           kMemHeapSize,
                           kMemHeapSize - 4,
                           static_cast<int>(kWholeHeap - 4)};
    for (int bytes : refused)
        EXPECT_EQ(MemAlloc(bytes), nullptr) << bytes;
    // Nothing was taken or broken.
    auto list = MemListBlocks();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].size, kWholeHeap);
    EXPECT_FALSE(list[0].used);
    EXPECT_NE(MemAlloc(static_cast<int>(kWholeHeap - 4 - 8)), nullptr); // the largest that fits
}

TEST_F(MemoryManagerTest, NothingBeforeInitAndNullFreeIsHarmless) {
    _MemShutdown();
    EXPECT_EQ(MemAlloc(16), nullptr);
    MemFree(nullptr);
    ASSERT_EQ(MemInit(), 0);
    MemFree(nullptr);
    EXPECT_EQ(MemFreeBlockCount(), 1u);
}

// Checks the heap's invariants: blocks tile it, only the final one is last, no two free blocks touch,
// the free count is right, and the used blocks are exactly the live allocations.
void CheckHeap(const std::map<uint32_t, uint32_t>& live) {
    auto blocks = MemListBlocks();
    uint32_t offset = 0, freeCount = 0;
    bool previousFree = false;
    std::map<uint32_t, uint32_t> used;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MemBlockInfo& b = blocks[i];
        ASSERT_EQ(b.offset, offset);
        ASSERT_EQ(b.size % 4, 0u);
        ASSERT_GE(b.size, 4u);
        ASSERT_EQ(b.last, i + 1 == blocks.size());
        if (!b.used) {
            ASSERT_FALSE(previousFree) << "two free blocks touch at " << b.offset;
            ++freeCount;
        } else {
            used[b.offset] = b.size;
        }
        previousFree = !b.used;
        offset += b.size;
    }
    ASSERT_EQ(offset, kWholeHeap);
    ASSERT_EQ(freeCount, MemFreeBlockCount());
    ASSERT_EQ(used, live);
}

TEST_F(MemoryManagerTest, RandomisedRunAgainstAModel) {
    std::mt19937 rng(20261216);
    struct Allocation {
        uint8_t* pointer;
        uint32_t offset;
        int bytes;
        uint8_t fill;
    };
    std::vector<Allocation> allocations;
    std::map<uint32_t, uint32_t> live; // header offset -> block size
    uint8_t* heapBase = nullptr;
    for (int step = 0; step < 20000; ++step) {
        bool allocate = allocations.empty() || rng() % 100 < 55;
        if (allocate) {
            int bytes = rng() % 50 == 0 ? static_cast<int>(rng() % 300000) : static_cast<int>(rng() % 1500);
            uint32_t m = (static_cast<uint32_t>(bytes) + 7) & ~7u;
            // The model: next fit from the rover over the blocks in heap order, wrapping once.
            auto blocks = MemListBlocks();
            uint32_t rover = MemRoverOffset();
            size_t start = 0;
            while (blocks[start].offset != rover)
                ++start;
            int expected = -1;
            for (size_t k = 0; k < blocks.size(); ++k) {
                const MemBlockInfo& b = blocks[(start + k) % blocks.size()];
                if (!b.used && b.size - 4 > m) {
                    expected = static_cast<int>(b.offset);
                    break;
                }
            }
            auto* p = static_cast<uint8_t*>(MemAlloc(bytes));
            if (expected < 0) {
                ASSERT_EQ(p, nullptr) << "step " << step;
                continue;
            }
            ASSERT_NE(p, nullptr) << "step " << step;
            if (!heapBase && expected == 0)
                heapBase = p - 4;
            MemBlockInfo taken = BlockAt(static_cast<uint32_t>(expected));
            ASSERT_TRUE(taken.used);
            if (heapBase) {
                ASSERT_EQ(p - 4, heapBase + expected) << "step " << step;
            }
            uint8_t fill = static_cast<uint8_t>(rng());
            std::memset(p, fill, static_cast<size_t>(bytes));
            allocations.push_back({p, static_cast<uint32_t>(expected), bytes, fill});
            live[static_cast<uint32_t>(expected)] = taken.size;
        } else {
            size_t index = rng() % allocations.size();
            Allocation a = allocations[index];
            for (int i = 0; i < a.bytes; ++i)
                ASSERT_EQ(a.pointer[i], a.fill) << "payload overwritten at step " << step;
            MemFree(a.pointer);
            allocations.erase(allocations.begin() + static_cast<long>(index));
            live.erase(a.offset);
        }
        if (step % 97 == 0 || step > 19900) {
            ASSERT_NO_FATAL_FAILURE(CheckHeap(live)) << "step " << step;
        }
    }
    for (const Allocation& a : allocations)
        MemFree(a.pointer);
    live.clear();
    CheckHeap(live);
    EXPECT_EQ(MemListBlocks().size(), 1u);
}

} // namespace
