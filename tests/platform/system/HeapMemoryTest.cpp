// The C heap keeps what is freed for the next blocks: a large block made after a larger one was let go
// takes the pages that one touched, with no fault for each.
#include "platform/system/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults of making, filling and freeing a block of the size.
long FaultsOfABlock(size_t bytes) {
    long before = ThreadFaults();
    char* block = static_cast<char*>(std::malloc(bytes));
    EXPECT_NE(block, nullptr);
    if (block)
        std::memset(block, 0x5A, bytes);
    std::free(block);
    return ThreadFaults() - before;
}

TEST(HeapMemory, ABlockMadeAfterALargerOneWasFreedTakesItsPages) {
    if (!platform::KeepFreedHeapMemory())
        GTEST_SKIP() << "the heap in use is not the C library's (a sanitizer's allocator)";
    // A picture's decoded levels, then a smaller one's. Left to itself the heap gives the first block a
    // mapping of its own and back at once; the second then grows the heap into fresh pages, one fault each.
    FaultsOfABlock(size_t{6} << 20);
    long pages = long{3} << 20 >> 12;
    EXPECT_LT(FaultsOfABlock(size_t{3} << 20), pages / 8);
}

} // namespace
