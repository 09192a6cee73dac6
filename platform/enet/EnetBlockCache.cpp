// The block cache ENet allocates from: per-thread free lists of small blocks by size class.
#include "platform/enet/EnetBlockCache.h"

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// In front of every block: its size class (kLargeBlock for a block of the general heap). Sixteen bytes keep
// the block at malloc's alignment.
constexpr size_t kBlockHeader = 16;
constexpr size_t kClassStep = 32;
constexpr size_t kClassCount = 8; // blocks of up to 256 bytes
constexpr uint32_t kLargeBlock = 0xFFFFFFFFu;
// A thread keeps at most this many free blocks of one class; more go back to the general heap.
constexpr uint32_t kMaxKept = 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadLists {
    FreeBlock* head[kClassCount];
    uint32_t count[kClassCount];
    bool drainRegistered;
    bool ended; // the thread's lists are gone: blocks go straight to the general heap
};
thread_local ThreadLists t_lists{};

void DrainLists() {
    for (size_t c = 0; c < kClassCount; ++c) {
        while (FreeBlock* block = t_lists.head[c]) {
            t_lists.head[c] = block->next;
            std::free(reinterpret_cast<uint8_t*>(block) - kBlockHeader);
        }
        t_lists.count[c] = 0;
    }
}

// Empties the thread's lists when the thread ends.
struct ListDrainer {
    ~ListDrainer() {
        DrainLists();
        t_lists.ended = true;
    }
};

ThreadLists* Lists() {
    ThreadLists& lists = t_lists;
    if (lists.ended)
        return nullptr;
    if (!lists.drainRegistered) {
        lists.drainRegistered = true;
        static thread_local ListDrainer drainer;
        (void)drainer;
    }
    return &lists;
}

uint32_t& ClassOf(void* block) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) - kBlockHeader);
}

} // namespace

void* EnetBlockAllocate(size_t size) {
    if (size > kClassStep * kClassCount) {
        if (size > SIZE_MAX - kBlockHeader)
            return nullptr;
        auto* raw = static_cast<uint8_t*>(std::malloc(kBlockHeader + size));
        if (!raw)
            return nullptr;
        ClassOf(raw + kBlockHeader) = kLargeBlock;
        return raw + kBlockHeader;
    }
    uint32_t sizeClass = static_cast<uint32_t>((size == 0 ? 0 : size - 1) / kClassStep);
    if (ThreadLists* lists = Lists())
        if (FreeBlock* block = lists->head[sizeClass]) {
            lists->head[sizeClass] = block->next;
            --lists->count[sizeClass];
            return block;
        }
    auto* raw = static_cast<uint8_t*>(std::malloc(kBlockHeader + (sizeClass + 1) * kClassStep));
    if (!raw)
        return nullptr;
    ClassOf(raw + kBlockHeader) = sizeClass;
    return raw + kBlockHeader;
}

void EnetBlockFree(void* block) {
    if (!block)
        return;
    uint32_t sizeClass = ClassOf(block);
    ThreadLists* lists = sizeClass == kLargeBlock ? nullptr : Lists();
    if (!lists || lists->count[sizeClass] >= kMaxKept) {
        std::free(static_cast<uint8_t*>(block) - kBlockHeader);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = lists->head[sizeClass];
    lists->head[sizeClass] = free;
    ++lists->count[sizeClass];
}

} // namespace platform
