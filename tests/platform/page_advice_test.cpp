#include "platform/page_advice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace QZ_OS_Specific;

// A dirty buffer zeroed over [offset, offset + length): every byte inside becomes zero, whole
// pages or not, and the bytes around it keep their values.
TEST(ZeroPages, ZeroesExactlyTheRange) {
    constexpr std::size_t kPage = 4096, kSize = 6 * kPage;
    struct Case { std::size_t offset, length; };
    const Case cases[] = {
        {0, kSize},                       // whole pages only
        {100, 3 * kPage},                 // a part page at both ends
        {kPage, 2 * kPage + 1},           // one byte past whole pages
        {kPage - 1, 2},                   // across a page boundary, no whole page
        {17, 300},                        // inside one page
        {0, 0},
    };
    void* raw = nullptr;
    ASSERT_EQ(posix_memalign(&raw, kPage, kSize), 0);
    auto* bytes = static_cast<unsigned char*>(raw);
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1) | 1u;
        ZeroPages(bytes + c.offset, c.length);
        for (std::size_t i = 0; i < kSize; ++i) {
            const bool inside = i >= c.offset && i < c.offset + c.length;
            const unsigned char want = inside ? 0 : static_cast<unsigned char>(static_cast<unsigned char>(i * 7 + 1) | 1u);
            ASSERT_EQ(bytes[i], want) << "offset " << c.offset << " length " << c.length << " byte " << i;
        }
    }
    std::free(raw);
}
