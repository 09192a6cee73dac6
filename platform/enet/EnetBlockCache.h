// The allocator ENet is given: ENet makes a packet record, its bytes and a command for every datagram it
// sends or receives and frees most of them within the same look at the network, dozens at a time. Small
// blocks are kept for reuse on free lists of the thread that freed them (no lock), larger ones go to the
// general heap. A thread's lists are emptied when it ends.
#pragma once

#include <cstddef>

namespace platform {

// A block of at least size bytes, aligned as malloc's are; null when the heap is exhausted.
void* EnetBlockAllocate(size_t size);
// Returns a block from EnetBlockAllocate (null does nothing), on any thread.
void EnetBlockFree(void* block);

} // namespace platform
