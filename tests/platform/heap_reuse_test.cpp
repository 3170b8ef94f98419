#include "platform/heap_reuse.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

using namespace QZ_OS_Specific;

namespace {
// Whether malloc is the C library's: another allocator (the address sanitizer's) leaves the C
// library's figures as they are.
bool CLibraryAllocates() {
    const struct mallinfo2 before = mallinfo2();
    // Volatile: the compiler may not leave out an allocation whose block is never read.
    void* volatile block = std::malloc(1000);
    const struct mallinfo2 during = mallinfo2();
    std::free(block);
    return during.uordblks != before.uordblks;
}
}  // namespace

// A freed temporary of a megabyte or more stays in the heap, ready for the next one: it was not
// a mapping of its own, and freeing it handed nothing back to the system.
TEST(KeepFreedHeapBlocks, FreedTemporariesStayInTheHeap) {
    if (!CLibraryAllocates()) GTEST_SKIP() << "another allocator replaces the C library's";
    KeepFreedHeapBlocks();
    for (const std::size_t bytes : {std::size_t{1} << 20, std::size_t{3} << 20, std::size_t{24} << 20}) {
        const struct mallinfo2 before = mallinfo2();
        void* volatile block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, bytes);
        const struct mallinfo2 held = mallinfo2();
        EXPECT_EQ(held.hblkhd, before.hblkhd) << bytes << " bytes were mapped on their own";
        std::free(block);
        const struct mallinfo2 after = mallinfo2();
        EXPECT_GE(after.arena, held.arena) << bytes << " bytes went back to the system";
        EXPECT_GE(after.fordblks, bytes) << "the freed block is not free heap memory";
    }
}
