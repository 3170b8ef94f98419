/*
 * A table is applied to an image in place: pixel p is replaced by the entry at p - offset, where
 * offset is the value that the first entry stands for. The tests cover this index for signed and
 * extreme values, both ways of passing the table (span and vector), and the error for pixels
 * without an entry. Larger images are also run in both thread modes, chosen by a ParallelMode
 * object that is created before the call.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

#include "tests/support/image_fixtures.h"
#include "ops/integer/lut.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Values;

TEST(LUT, IdentityTableWithOffsetMinLeavesImageUnchanged) {
    auto img = Row<Int16Image>({-5, 0, 3, 5, -5});
    // Eleven entries cover -5..5, so entry k holds k - 5, the very value that selects it.
    std::vector<short> identity(11);
    std::iota(identity.begin(), identity.end(), short(-5));
    LUT(img, short(-5), std::span<const short>(identity));
    EXPECT_EQ(Values(img), (std::vector<short>{-5, 0, 3, 5, -5}));
}

TEST(LUT, ByteTableOfAllValues) {
    ByteImage img(16, 16);
    for (int v = 0; v < 256; ++v) img.GetFirstPixelPtr()[v] = static_cast<unsigned char>(v);
    std::vector<unsigned char> reversed(256);
    for (int v = 0; v < 256; ++v) reversed[v] = static_cast<unsigned char>(255 - v);
    LUT(img, static_cast<unsigned char>(0), std::span<const unsigned char>(reversed));
    for (int v = 0; v < 256; ++v) EXPECT_EQ(img.GetFirstPixelPtr()[v], 255 - v);
}

TEST(LUT, SignedOffsetIndexesFromTheTableStart) {
    auto img = Row<Int8Image>({-3, -2, -1, 0, 1, 2, 3, 4});
    // Entry k belongs to the value k - 3. The pixels run from -3 to 4 in order, so the result is
    // the table itself.
    const std::vector<char> table = {10, 11, 12, 13, 14, 15, 16, 17};
    LUTVector(img, char(-3), table);
    EXPECT_EQ(Values(img), table);
}

TEST(LUT, EntriesAreStoredWithoutClamping) {
    auto img = Row<Int16Image>({1, 2});
    // Entries far outside the image's own range 1..2 must arrive unchanged.
    const std::vector<short> table = {-30000, 30000};
    LUTVector(img, short(1), table);
    EXPECT_EQ(Values(img), (std::vector<short>{-30000, 30000}));

    auto single = Row<Int32Image>({7});
    // One entry is enough when the offset equals the only pixel value: 7 - 7 = 0.
    const int entry[] = {std::numeric_limits<int>::min()};
    LUT(single, 7, std::span<const int>(entry));
    EXPECT_EQ(Values(single), (std::vector<int>{std::numeric_limits<int>::min()}));
}

TEST(LUT, UninitialisedImage) {
    ByteImage empty;
    // The table covers all byte values, so the error can only concern the image.
    const std::vector<unsigned char> table(256);
    EXPECT_EQ(ErrorOf([&] { LUTVector(empty, static_cast<unsigned char>(0), table); }),
              "[LUT] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { LUT(empty, static_cast<unsigned char>(0), std::span<const unsigned char>(table)); }),
              "[LUT] image is not initialised");
}

// A value without an entry is left as it is; every other pixel is mapped before the error.
TEST(LUT, ValuesOutsideTheTableAreRefusedAfterTheLoop) {
    for (const bool allThreads : {false, true}) {
        korv_test::ParallelMode mode(allThreads);
        {
            Int16Image img(300, 300);
            // The table is applied in place, so this pointer also reads the results after the
            // call.
            short* pixels = img.GetFirstPixelPtr();
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) pixels[i] = static_cast<short>(i % 3);
            // The table covers 0..2 only. This pixel gets index 3, and the one below gets index
            // -1; they lie far apart so that the error must not stop the work between or after
            // them.
            pixels[5] = 3;        // one past the end
            pixels[70000] = -1;   // before the start
            const std::vector<short> table = {100, 101, 102};
            EXPECT_EQ(ErrorOf([&] { LUTVector(img, short(0), table); }), "[LUT] pixel value outside the table");
            EXPECT_EQ(pixels[5], 3);
            EXPECT_EQ(pixels[70000], -1);
            EXPECT_EQ(pixels[4], 101);
            // The last pixel comes after both outsiders: 89999 % 3 is 2, so it must have become
            // 102.
            EXPECT_EQ(pixels[img.NrPixels() - 1], 100 + (img.NrPixels() - 1) % 3);
        }
    }
}

// Index p - offset over the whole Int32 range: no 32-bit overflow wraps back into the table.
TEST(LUT, Int32DifferenceDoesNotWrap) {
    // The index is 2147483647 + 2147483648 = 4294967295, which needs more than 32 signed bits and
    // lies far past the two entries.
    auto img = Row<Int32Image>({std::numeric_limits<int>::max()});
    const std::vector<int> table = {1, 2};
    EXPECT_EQ(ErrorOf([&] { LUTVector(img, std::numeric_limits<int>::min(), table); }),
              "[LUT] pixel value outside the table");
    EXPECT_EQ(Values(img), (std::vector<int>{std::numeric_limits<int>::max()}));
}

TEST(LUT, AllThreadsGiveTheSameResult) {
    Int32Image serial(257, 311);
    // Values run from -500 to 499, exactly the span of the 1000 entries at offset -500, so no
    // pixel is refused.
    for (std::int64_t i = 0; i < serial.NrPixels(); ++i) serial.GetFirstPixelPtr()[i] = static_cast<int>(i % 1000) - 500;
    // The copy has to be taken before the first call, which overwrites its image.
    Int32Image parallel(serial);
    std::vector<int> table(1000);
    for (int i = 0; i < 1000; ++i) table[i] = i * i;
    {
        // The separate blocks end the first mode before the second one begins.
        korv_test::ParallelMode mode(false);
        LUTVector(serial, -500, table);
    }
    {
        korv_test::ParallelMode mode(true);
        LUTVector(parallel, -500, table);
    }
    EXPECT_EQ(Values(serial), Values(parallel));
    // Equal images alone would not show that the table was applied. Pixel 1 held -499, which is
    // index 1, and must now hold 1 x 1.
    EXPECT_EQ(serial.GetFirstPixelPtr()[1], 1);
}
