// The 2 MB network heap: block headers, next-fit allocation, merging on free. Beside the heap, a bitmap
// marks where each block starts, so that freeing finds the block before it without walking the heap.
#include "engine/core/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t kUsedBit = 1;
constexpr uint32_t kLastBit = 2;
constexpr uint32_t kSizeMask = ~3u;
constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kSplitThreshold = 24;

std::mutex g_memLock;
uint8_t* g_heap = nullptr;
uint8_t* g_rover = nullptr;
uint32_t g_freeBlocks = 0;

// One bit per 4-byte step of the heap, set where a block starts; a second level has one bit per word of
// the first, set while that word has any bit set.
constexpr uint32_t kStepBytes = 4;
constexpr uint32_t kStarts = kMemHeapSize / kStepBytes;
constexpr uint32_t kStartWords = kStarts / 64;
constexpr uint32_t kSummaryWords = kStartWords / 64;
uint64_t g_starts[kStartWords];
uint64_t g_startSummary[kSummaryWords];

void MarkStart(const uint8_t* block) {
    uint32_t bit = static_cast<uint32_t>(block - g_heap) / kStepBytes;
    g_starts[bit / 64] |= uint64_t{1} << (bit % 64);
    g_startSummary[bit / 4096] |= uint64_t{1} << ((bit / 64) % 64);
}

void ClearStart(const uint8_t* block) {
    uint32_t bit = static_cast<uint32_t>(block - g_heap) / kStepBytes;
    uint32_t word = bit / 64;
    g_starts[word] &= ~(uint64_t{1} << (bit % 64));
    if (g_starts[word] == 0)
        g_startSummary[word / 64] &= ~(uint64_t{1} << (word % 64));
}

// The block that starts last before block (which is not the heap's first).
uint8_t* PreviousBlock(const uint8_t* block) {
    uint32_t bit = static_cast<uint32_t>(block - g_heap) / kStepBytes;
    uint32_t word = bit / 64;
    uint64_t below = g_starts[word] & ((uint64_t{1} << (bit % 64)) - 1);
    if (below == 0) {
        // The nearest earlier word with a start: first within this word's summary word, then earlier ones.
        uint32_t summary = word / 64;
        uint64_t earlier = g_startSummary[summary] & ((uint64_t{1} << (word % 64)) - 1);
        while (earlier == 0)
            earlier = g_startSummary[--summary];
        word = summary * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(earlier));
        below = g_starts[word];
    }
    uint32_t previous = word * 64 + 63 - static_cast<uint32_t>(__builtin_clzll(below));
    return g_heap + static_cast<size_t>(previous) * kStepBytes;
}

uint32_t ReadHeader(const uint8_t* block) {
    uint32_t header;
    std::memcpy(&header, block, sizeof header);
    return header;
}

void WriteHeader(uint8_t* block, uint32_t header) {
    std::memcpy(block, &header, sizeof header);
}

uint32_t BlockSize(const uint8_t* block) {
    return ReadHeader(block) & kSizeMask;
}

bool IsUsed(const uint8_t* block) {
    return ReadHeader(block) & kUsedBit;
}

bool IsLast(const uint8_t* block) {
    return ReadHeader(block) & kLastBit;
}

uint8_t* NextBlock(uint8_t* block) {
    return IsLast(block) ? g_heap : block + BlockSize(block);
}

} // namespace

int MemInit() {
    std::lock_guard<std::mutex> lock(g_memLock);
    if (g_heap)
        return 0;
    g_heap = static_cast<uint8_t*>(std::malloc(kMemHeapSize));
    if (!g_heap)
        return -1;
    WriteHeader(g_heap, (kMemHeapSize - kHeaderSize) | kLastBit);
    g_rover = g_heap;
    g_freeBlocks = 1;
    std::memset(g_starts, 0, sizeof g_starts);
    std::memset(g_startSummary, 0, sizeof g_startSummary);
    MarkStart(g_heap);
    return 0;
}

void _MemShutdown() {
    std::lock_guard<std::mutex> lock(g_memLock);
    std::free(g_heap);
    g_heap = nullptr;
    g_rover = nullptr;
    g_freeBlocks = 0;
}

void MemLock() {
    g_memLock.lock();
}

void MemUnlock() {
    g_memLock.unlock();
}

void* MemAllocNoLock(int bytes) {
    if (g_freeBlocks == 0 || !g_heap)
        return nullptr;
    // Sizes are checked before rounding, so that no request can wrap into a small block.
    if (bytes < 0 || bytes > kMemHeapSize)
        return nullptr;
    uint32_t m = (static_cast<uint32_t>(bytes) + 7u) & ~7u;
    uint8_t* start = g_rover;
    uint8_t* block = start;
    do {
        uint32_t size = BlockSize(block);
        if (!IsUsed(block) && size - kHeaderSize > m) {
            uint32_t remainder = size - m - kHeaderSize;
            if (remainder > kSplitThreshold) {
                uint8_t* rest = block + m + kHeaderSize;
                WriteHeader(rest, remainder | (ReadHeader(block) & kLastBit));
                MarkStart(rest);
                WriteHeader(block, (m + kHeaderSize) | kUsedBit);
                g_rover = rest;
            } else {
                WriteHeader(block, ReadHeader(block) | kUsedBit);
                --g_freeBlocks;
                g_rover = block;
            }
            return block + kHeaderSize;
        }
        block = NextBlock(block);
    } while (block != start);
    return nullptr;
}

void MemFreeNoLock(void* pointer) {
    if (!pointer || !g_heap)
        return;
    uint8_t* block = static_cast<uint8_t*>(pointer) - kHeaderSize;
    WriteHeader(block, ReadHeader(block) & ~kUsedBit);
    ++g_freeBlocks;
    if (!IsLast(block)) {
        uint8_t* next = block + BlockSize(block);
        if (!IsUsed(next)) {
            WriteHeader(block, (BlockSize(block) + BlockSize(next)) | (ReadHeader(next) & kLastBit));
            ClearStart(next);
            --g_freeBlocks;
        }
    }
    if (block != g_heap) {
        uint8_t* previous = PreviousBlock(block);
        if (!IsUsed(previous)) {
            WriteHeader(previous, (BlockSize(previous) + BlockSize(block)) | (ReadHeader(block) & kLastBit));
            ClearStart(block);
            --g_freeBlocks;
            block = previous;
        }
    }
    g_rover = block;
}

void* MemAlloc(int bytes) {
    std::lock_guard<std::mutex> lock(g_memLock);
    return MemAllocNoLock(bytes);
}

void MemFree(void* pointer) {
    std::lock_guard<std::mutex> lock(g_memLock);
    MemFreeNoLock(pointer);
}

std::vector<MemBlockInfo> MemListBlocks() {
    std::lock_guard<std::mutex> lock(g_memLock);
    std::vector<MemBlockInfo> blocks;
    if (!g_heap)
        return blocks;
    for (uint8_t* block = g_heap;; block += BlockSize(block)) {
        blocks.push_back(
            {static_cast<uint32_t>(block - g_heap), BlockSize(block), IsUsed(block), IsLast(block)});
        if (IsLast(block) || BlockSize(block) == 0)
            break;
    }
    return blocks;
}

uint32_t MemFreeBlockCount() {
    std::lock_guard<std::mutex> lock(g_memLock);
    return g_freeBlocks;
}

uint32_t MemRoverOffset() {
    std::lock_guard<std::mutex> lock(g_memLock);
    return g_heap ? static_cast<uint32_t>(g_rover - g_heap) : 0;
}
