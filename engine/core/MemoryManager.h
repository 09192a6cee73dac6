// The network heap: one fixed block of 2 MB, separate from the general heap, from which the network code
// takes its message records, packet copies and resend records under a lock of its own. Next-fit allocation
// from a rover; a block is split only when more than 24 bytes would remain; freeing merges with both
// neighbours. Payloads are 4-byte aligned. Started by the shell before the window, shut down last.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kMemHeapSize = 0x200000;

// Allocates the heap as one free block. 0 on success, -1 when the heap cannot be allocated.
int MemInit();
// Frees the heap; every pointer it handed out becomes invalid.
void _MemShutdown();

// A payload of at least bytes (rounded up to a multiple of 8), or null when no free block is large enough,
// the heap is not started, or bytes is negative or larger than the heap. Takes the heap's lock.
void* MemAlloc(int bytes);
// Returns a block from MemAlloc (null does nothing). Takes the heap's lock.
void MemFree(void* pointer);
// The same for callers that hold the lock (MemLock/MemUnlock) themselves.
void* MemAllocNoLock(int bytes);
void MemFreeNoLock(void* pointer);
void MemLock();
void MemUnlock();

// One block of the heap as the heap walk sees it (for diagnostics and tests).
struct MemBlockInfo {
    uint32_t offset; // from the heap's start to the header
    uint32_t size;   // header included
    bool used;
    bool last;
};
// Every block from the heap's start (empty when the heap is not started).
std::vector<MemBlockInfo> MemListBlocks();
// The free-block count the heap keeps.
uint32_t MemFreeBlockCount();
// Offset of the block the next search starts at.
uint32_t MemRoverOffset();
