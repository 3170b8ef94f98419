// The 8-bit table application against a per-pixel form: every value in every position of a
// vector run, tables covering all values or only some (the rest left as they are and reported),
// odd image sizes, on one thread and on all.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "ops/integer/lut.h"
#include "ops/integer/value_set_thresholds.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
class ByteLutKernelTest : public ::testing::Test {};
using ByteLutTypes = ::testing::Types<char, unsigned char>;
TYPED_TEST_SUITE(ByteLutKernelTest, ByteLutTypes);

TYPED_TEST(ByteLutKernelTest, EqualsThePerPixelForm) {
    using T = TypeParam;
    std::mt19937 random(41);
    std::uniform_int_distribution<int> byte(0, 255);
    struct Case {
        int offset;      // the table's first value
        int entries;     // how many values it covers
    };
    const std::vector<Case> tables = {{-128, 256}, {0, 256}, {-5, 11}, {0, 1}, {100, 40}, {-128, 1}, {127, 1},
                                      {-300, 200}, {200, 300}};
    for (const auto& [h, w] : {std::pair{1, 1}, std::pair{1, 63}, std::pair{3, 65}, std::pair{17, 129},
                               std::pair{64, 67}}) {
        for (const Case& t : tables) {
            // Offsets beyond the type wrap, as the caller's value would.
            const auto offset = static_cast<T>(t.offset);
            std::vector<T> table(static_cast<std::size_t>(t.entries));
            for (T& e : table) e = static_cast<T>(byte(random));
            IntImage<T> src(h, w);
            for (std::int64_t i = 0; i < src.NrPixels(); ++i)
                src.GetFirstPixelPtr()[i] = static_cast<T>(i < 256 ? i * 7 + h : byte(random));
            std::vector<T> want(src.GetFirstPixelPtr(), src.GetFirstPixelPtr() + src.NrPixels());
            bool outside = false;
            for (T& v : want) {
                const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(v) - offset);
                if (index < table.size()) v = table[index];
                else outside = true;
            }
            for (const bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                IntImage<T> img(src);
                const std::string error =
                    korv_test::ErrorOf([&] { LUT(img, offset, std::span<const T>(table)); });
                EXPECT_EQ(error, outside ? "[LUT] pixel value outside the table" : korv_test::kNoError)
                    << h << "x" << w << " offset " << t.offset << " entries " << t.entries;
                for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                    ASSERT_EQ(+img.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                        << h << "x" << w << " offset " << t.offset << " entries " << t.entries << " at " << i;
            }
        }
    }
}

// One pixel without an entry among pixels that have one, in each place of two whole vectors and
// of a tail, below and above the table and at the edges of the type: reported and kept as it is,
// the others looked up.
TYPED_TEST(ByteLutKernelTest, OneMissingPixelInAnyPlaceIsReported) {
    using T = TypeParam;
    const int lowest = std::is_signed_v<T> ? -128 : 0;
    struct Case {
        int offset, entries, outsider;  // offset and outsider from the type's lowest value
    };
    const Case cases[] = {{10, 190, 5}, {10, 190, 250}, {1, 255, 0}, {0, 255, 255}, {100, 1, 99}};
    for (const Case& c : cases) {
        const auto offset = static_cast<T>(lowest + c.offset), outsider = static_cast<T>(lowest + c.outsider);
        std::vector<T> table(static_cast<std::size_t>(c.entries));
        for (std::size_t k = 0; k < table.size(); ++k) table[k] = static_cast<T>(k * 29 + 3);
        IntImage<T> src(1, 70);
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            src.GetFirstPixelPtr()[i] = static_cast<T>(lowest + c.offset + i * 37 % c.entries);
        for (std::int64_t at = -1; at < src.NrPixels(); ++at) {
            IntImage<T> img(src);
            if (at >= 0) img.GetFirstPixelPtr()[at] = outsider;
            const std::string error = korv_test::ErrorOf([&] { LUT(img, offset, std::span<const T>(table)); });
            EXPECT_EQ(error, at >= 0 ? "[LUT] pixel value outside the table" : korv_test::kNoError)
                << "offset " << c.offset << " outsider " << c.outsider << " at " << at;
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
                const T v = src.GetFirstPixelPtr()[i];
                const T want = i == at ? outsider : table[static_cast<std::size_t>(v - offset)];
                ASSERT_EQ(+img.GetFirstPixelPtr()[i], +want) << "offset " << c.offset << " at " << at << " pixel " << i;
            }
        }
    }
}

}  // namespace

namespace {

TYPED_TEST(ByteLutKernelTest, ThresholdMultiMarksTheSelectedValues) {
    using T = TypeParam;
    IntImage<T> src(7, 67);  // every value, then a run past the vector width
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<T>(i * 3);
    const std::vector<std::set<T>> selections = {{}, {T(0)}, {T(-128), T(127), T(5)}, {T(1), T(2), T(3), T(200)}};
    for (const std::set<T>& selected : selections)
        for (const bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            IntImage<T> img(src);
            ThresholdMulti(img, selected);
            for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                ASSERT_EQ(+img.GetFirstPixelPtr()[i], selected.count(src.GetFirstPixelPtr()[i]) ? 1 : 0) << i;
        }
}

}  // namespace
