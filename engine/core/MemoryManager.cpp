// The 2 MB network heap: block headers, next-fit allocation, merging on free.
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
            --g_freeBlocks;
        }
    }
    if (block != g_heap) {
        uint8_t* previous = g_heap;
        while (previous + BlockSize(previous) != block)
            previous += BlockSize(previous);
        if (!IsUsed(previous)) {
            WriteHeader(previous, (BlockSize(previous) + BlockSize(block)) | (ReadHeader(block) & kLastBit));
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
