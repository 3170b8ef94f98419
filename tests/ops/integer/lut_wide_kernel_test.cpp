// The 16- and 32-bit table application against a per-pixel form: small tables (a vector pair of
// entries and more, partial last pairs, tables reaching past the type's largest value, whose
// indices wrap for the smallest pixels)
// and larger ones, every 16-bit value and random 32-bit ones, at odd image sizes, on one thread
// and on all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ops/integer/lut.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
class WideLutKernelTest : public ::testing::Test {};
using WideLutTypes = ::testing::Types<short, int>;
TYPED_TEST_SUITE(WideLutKernelTest, WideLutTypes);

// The pixels: for 16 bits every value of the type, for 32 bits the values around the table, the
// ends of the type and random ones.
template <class T>
IntImage<T> WideLutPixels(std::int64_t offset, std::mt19937& random) {
    constexpr std::int64_t kLow = std::numeric_limits<T>::min(), kHigh = std::numeric_limits<T>::max();
    IntImage<T> image(257, 263);  // rows that end inside a vector
    T* p = image.GetFirstPixelPtr();
    std::uniform_int_distribution<std::int64_t> any(kLow, kHigh), near(offset - 70, offset + 2200);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        std::int64_t v;
        if constexpr (sizeof(T) == 2) v = kLow + i % (kHigh - kLow + 1);
        else v = i % 5 == 0 ? any(random) : i % 97 == 1 ? (i % 2 ? kLow : kHigh) : near(random);
        p[i] = static_cast<T>(std::clamp(v, kLow, kHigh));
    }
    return image;
}

TYPED_TEST(WideLutKernelTest, EqualsThePerPixelForm) {
    using T = TypeParam;
    constexpr std::int64_t kLow = std::numeric_limits<T>::min(), kHigh = std::numeric_limits<T>::max();
    std::mt19937 random(43);
    std::uniform_int_distribution<std::int64_t> entry(kLow, kHigh);
    struct Case {
        std::int64_t offset;  // the table's first value
        std::int64_t entries;
    };
    const std::vector<Case> tables = {{0, 256},     {0, 1},        {-5, 11},       {100, 32},    {100, 33},
                                      {-40, 64},    {7, 65},       {-300, 512},    {3, 1023},    {-1024, 1024},
                                      {9, 1025},    {kLow, 300},   {kHigh, 1},     {kHigh - 40, 41},
                                      {kHigh - 40, 300}, {kHigh - 1000, 1024},
                                      {kLow, 2000}, {-2000, 4096}};
    for (const Case& t : tables) {
        const auto offset = static_cast<T>(t.offset);
        std::vector<T> table(static_cast<std::size_t>(t.entries));
        for (T& e : table) e = static_cast<T>(entry(random));
        const IntImage<T> src = WideLutPixels<T>(t.offset, random);
        std::vector<T> want(src.GetFirstPixelPtr(), src.GetFirstPixelPtr() + src.NrPixels());
        bool outside = false;
        for (T& v : want) {
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(v) - t.offset);
            if (index < table.size()) v = table[index];
            else outside = true;
        }
        for (const bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            IntImage<T> img(src);
            const std::string error = korv_test::ErrorOf([&] { LUT(img, offset, std::span<const T>(table)); });
            EXPECT_EQ(error, outside ? "[LUT] pixel value outside the table" : korv_test::kNoError)
                << "offset " << t.offset << " entries " << t.entries;
            for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                ASSERT_EQ(img.GetFirstPixelPtr()[i], want[static_cast<std::size_t>(i)])
                    << "offset " << t.offset << " entries " << t.entries << " at " << i << " pixel "
                    << src.GetFirstPixelPtr()[i] << (parallel ? " parallel" : " serial");
        }
    }
}

// 16-bit pixels that all have an entry, and one without in each place of two whole vectors and of
// a tail (below the table, above it, and the smallest value, whose index wraps into a table that
// reaches past the largest): looked up, or reported with that pixel kept.
TEST(WideLutKernel, Int16PixelsWithEntriesAndOneWithout) {
    constexpr int kLow = -32768, kHigh = 32767;
    struct Case {
        int offset, entries, outsider;
    };
    const Case cases[] = {{0, 256, -1},    {0, 256, 256},      {-5, 11, 6},           {100, 17, 99},
                          {kLow, 200, 200}, {kHigh - 100, 256, kLow}, {kHigh - 40, 41, kHigh - 41}, {7, 1, 8}};
    for (const Case& c : cases) {
        const auto offset = static_cast<short>(c.offset);
        std::vector<short> table(static_cast<std::size_t>(c.entries));
        for (std::size_t k = 0; k < table.size(); ++k) table[k] = static_cast<short>(k * 40503u + 17);
        // The values with an entry (the table may reach past the type's largest value).
        const int values = std::min(c.entries, kHigh - c.offset + 1);
        IntImage<short> src(1, 45);
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            src.GetFirstPixelPtr()[i] = static_cast<short>(c.offset + i * 37 % values);
        for (std::int64_t at = -1; at < src.NrPixels(); ++at) {
            IntImage<short> img(src);
            if (at >= 0) img.GetFirstPixelPtr()[at] = static_cast<short>(c.outsider);
            const std::string error = korv_test::ErrorOf([&] { LUT(img, offset, std::span<const short>(table)); });
            EXPECT_EQ(error, at >= 0 ? "[LUT] pixel value outside the table" : korv_test::kNoError)
                << "offset " << c.offset << " outsider " << c.outsider << " at " << at;
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
                const short want = i == at ? static_cast<short>(c.outsider)
                                           : table[static_cast<std::size_t>(src.GetFirstPixelPtr()[i] - c.offset)];
                ASSERT_EQ(img.GetFirstPixelPtr()[i], want) << "offset " << c.offset << " at " << at << " pixel " << i;
            }
        }
    }
}

}  // namespace
