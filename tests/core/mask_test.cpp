/*
 * Checks Mask, a grid of cells with an origin, from reading and construction through to its use in
 * image filters. A filter's path is followed in order: InitMaskOffsetTab turns cells into pixel
 * offsets for one image width, GetScanRange gives the origin positions where the mask fits, and
 * the compaction calls drop zero cells from the table. Typed cases repeat the reading and
 * compaction for eleven cell types. Errors are compared by exact text, directly through ErrorOf
 * and inside a parallel region through DeferredText.
 */
#include "core/mask.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/fix_edge.h"
#include "core/image_classes.h"
#include "core/mask_offsets.h"
#include "core/pixel_text.h"
#include "pixel_samples.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;

namespace {

// Runs `action` inside a parallel region of one thread and returns the deferred error text.
std::string DeferredText(const std::function<void()>& action) {
#pragma omp parallel num_threads(1)
    // The action may run into an error, but no exception may leave the region. The error is
    // therefore stored, and the rethrow after the region turns it into text and clears it for the
    // next call.
    action();
    return ErrorOf([] { RethrowDeferred(); });
}

// The size field and the length of values are held separately, so both are compared with height *
// width.
template <class T>
void ExpectGeometry(const Mask<T>& m, int height, int width, int orgX, int orgY) {
    EXPECT_EQ(m.height, height);
    EXPECT_EQ(m.width, width);
    EXPECT_EQ(m.size, height * width);
    EXPECT_EQ(m.orgX, orgX);
    EXPECT_EQ(m.orgY, orgY);
    EXPECT_EQ(m.values.size(), static_cast<std::size_t>(height * width));
}

// Rows from the top: the centre cell and its four direct neighbours are set, the corners are 0.
const std::vector<int> kCross = {0, 1, 0, 1, 1, 1, 0, 1, 0};

template <class T>
class MaskTypedTest : public ::testing::Test {};
using MaskTypes = ::testing::Types<int, float, double, std::complex<float>, std::complex<double>, RGB888Pixel,
                                   RGB161616Pixel, YUV888Pixel, YUV161616Pixel, HSV888Pixel, HSV161616Pixel>;
TYPED_TEST_SUITE(MaskTypedTest, MaskTypes);

}  // namespace

// ---- text form ----

TYPED_TEST(MaskTypedTest, ValuesWrittenInTheirPixelTextFormReadBackRowByRow) {
    std::ostringstream os;
    // The header is height, width, orgX, orgY: sizes go row count first, while the origin goes x
    // first.
    os << "2 3 2 1";
    for (int i = 0; i < 6; ++i) {
        // Cell 3 starts the second row, so a line break goes before it. The reader has to take it
        // like a space.
        os << (i == 3 ? "\n" : " ");
        WritePixelValue(os, korv_test::SamplePixel<TypeParam>(i + 1));
    }
    // The extra word shows that reading stops right after the sixth cell.
    os << " next";
    Mask<TypeParam> mask;
    std::istringstream is(os.str());
    is >> mask;
    ASSERT_FALSE(is.fail()) << os.str();
    ExpectGeometry(mask, 2, 3, 2, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(mask.GetMaskValue(x, y), korv_test::SamplePixel<TypeParam>(y * 3 + x + 1)) << x << "," << y;
    std::string rest;
    is >> rest;
    EXPECT_EQ(rest, "next");
}

TYPED_TEST(MaskTypedTest, ReadingReplacesAnEarlierMask) {
    Mask<TypeParam> mask;
    // A bare number must be readable for each cell type, colours and complex values included. The
    // second mask is smaller, so cells left over from the first would show in the size check.
    std::istringstream first("3 3 1 1 1 1 1 1 1 1 1 1 1"), second("1 2 0 0 0 0");
    first >> mask;
    second >> mask;
    ASSERT_FALSE(second.fail());
    ExpectGeometry(mask, 1, 2, 0, 0);
    EXPECT_EQ(mask.values[1], TypeParam{});
}

TEST(MaskText, CrossReadsAsThreeByThreeWithCentreOrigin) {
    Mask<int> mask;
    std::istringstream is("3 3 1 1 0 1 0 1 1 1 0 1 0");
    is >> mask;
    ASSERT_FALSE(is.fail());
    ExpectGeometry(mask, 3, 3, 1, 1);
    EXPECT_EQ(mask.values, kCross);
}

TEST(MaskText, OriginIsNotChecked) {
    Mask<int> mask;
    // The origin (5, -1) lies outside a 2 x 2 mask and is still accepted here; InitMaskOffsetTab
    // is where it gets refused.
    std::istringstream is("2 2 5 -1 1 2 3 4");
    is >> mask;
    ASSERT_FALSE(is.fail());
    ExpectGeometry(mask, 2, 2, 5, -1);
    EXPECT_EQ(mask.GetMaskValue(1, 0), 2);
    EXPECT_EQ(mask.GetMaskValue(0, 1), 3);
}

TEST(MaskText, UnreadableTextFailsTheStreamAndKeepsTheMask) {
    const Mask<int> before(3, 3, 1, 1, kCross);
    // The texts break off in the header, break off in the cells, hold a letter in either place, or
    // give a height beyond int. The last one has an allowed size, 4096 * 4096 = 16777216, but too
    // few cells. In each case the old mask must survive, so new data may replace it only once all
    // of it has been read.
    for (const std::string text : {"", "3", "3 3 1", "3 x 1 1 0", "3 3 1 1 0 1 0", "2 2 0 0 1 a 3 4",
                                   "99999999999 1 0 0 1", "4096 4096 0 0 1 2 3"}) {
        Mask<int> mask = before;
        std::istringstream is(text);
        is >> mask;
        EXPECT_TRUE(is.fail()) << '"' << text << '"';
        ExpectGeometry(mask, 3, 3, 1, 1);
        EXPECT_EQ(mask.values, kCross) << text;
    }
}

TEST(MaskText, HostileSizesAreRefusedBeforeAnythingIsRead) {
    struct Case {
        std::string text, error;
    };
    // Each side needs its own sign check: -1 x -1 has the product 1 and 0 x -1 the product 0, and
    // both would pass a test of the product alone. 1 x 16777217 is one cell over the limit.
    const Case cases[] = {
        {"-1 -1 0 0 5", "[Mask] mask height and width must be >= 0, not -1 x -1"},
        {"0 -1 0 0", "[Mask] mask height and width must be >= 0, not 0 x -1"},
        {"3 -2147483648 0 0", "[Mask] mask height and width must be >= 0, not 3 x -2147483648"},
        // 2^32 cells, 0 in 32-bit arithmetic
        {"65536 65536 0 0", "[Mask] mask of 65536 x 65536 cells is too large (at most 16777216 cells)"},
        {"2147483647 2147483647 0 0", "[Mask] mask of 2147483647 x 2147483647 cells is too large (at most 16777216 cells)"},
        {"4097 4096 0 0", "[Mask] mask of 4097 x 4096 cells is too large (at most 16777216 cells)"},
        {"1 16777217 0 0", "[Mask] mask of 1 x 16777217 cells is too large (at most 16777216 cells)"},
    };
    for (const auto& c : cases) {
        Mask<double> mask(2, 2, 1.5);
        std::istringstream is(c.text);
        EXPECT_EQ(ErrorOf([&] { is >> mask; }), c.error);
        // A refused size marks the stream as failed besides raising the error, so callers that
        // test only the stream notice it too.
        EXPECT_TRUE(is.fail()) << c.text;
        ExpectGeometry(mask, 2, 2, 1, 1);
        EXPECT_EQ(mask.values, std::vector<double>(4, 1.5));
    }
}

TEST(MaskText, AZeroHeightOrWidthGivesAMaskWithoutCellsAndReadsNoValues) {
    for (const std::string text : {"0 0 0 0 7", "0 3 2 1 7", "3 0 0 0 7"}) {
        Mask<int> mask(3, 3, 1, 1, kCross);
        std::istringstream is(text);
        EXPECT_EQ(ErrorOf([&] { is >> mask; }), kNoError) << text;
        ASSERT_FALSE(is.fail()) << text;
        EXPECT_EQ(mask.size, 0) << text;
        EXPECT_TRUE(mask.values.empty()) << text;
        // The 7 after the header must still be there to read, which shows that no cell value was
        // consumed.
        int rest = 0;
        is >> rest;
        EXPECT_EQ(rest, 7) << text;
    }
}

TEST(MaskText, TheLargestAllowedSizeOnlyFailsForWantOfValues) {
    Mask<std::complex<double>> mask;
    // This size is exactly at the limit, so there is no error text, only a failed stream after two
    // values. The full mask would take 16777216 * 16 bytes, or 256 MiB, but the target must still
    // have size 0.
    std::istringstream is("1 16777216 0 0 (1,2) (3,4)");
    EXPECT_EQ(ErrorOf([&] { is >> mask; }), kNoError);
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(mask.size, 0);
}

TEST(MaskText, RefusalInsideAParallelRegionIsDeferred) {
    Mask<int> mask;
    bool failed = false;
    EXPECT_EQ(DeferredText([&] {
                  std::istringstream is("0 -2 0 0");
                  is >> mask;
                  // Inside the region no exception marks the refusal, so the stream state is what
                  // tells the caller at once. It is copied out because the stream ends with the
                  // action.
                  failed = is.fail();
              }),
              "[Mask] mask height and width must be >= 0, not 0 x -2");
    EXPECT_TRUE(failed);
    EXPECT_EQ(mask.size, 0);
}

// ---- construction, copies and cells ----

TEST(MaskConstruction, SizeAndValuePutTheOriginAtTheCentreRoundedDown) {
    struct Case {
        int height, width, orgX, orgY;
    };
    // The origin is each size divided by 2 in integers: height 3 and width 5 give orgX = 5 / 2 = 2
    // and orgY = 3 / 2 = 1. For even sizes it falls right of and below the middle.
    for (const Case c : {Case{4, 4, 2, 2}, Case{3, 5, 2, 1}, Case{1, 1, 0, 0}, Case{2, 7, 3, 1}}) {
        const Mask<int> ints(c.height, c.width, 7);
        ExpectGeometry(ints, c.height, c.width, c.orgX, c.orgY);
        EXPECT_EQ(ints.values, std::vector<int>(ints.values.size(), 7));
        const Mask<float> floats(c.height, c.width, 0.5f);
        ExpectGeometry(floats, c.height, c.width, c.orgX, c.orgY);
        EXPECT_EQ(floats.values.back(), 0.5f);
        const Mask<double> doubles(c.height, c.width);
        ExpectGeometry(doubles, c.height, c.width, c.orgX, c.orgY);
    }
}

TEST(MaskConstruction, DefaultMaskIsEmpty) {
    const Mask<HSV161616Pixel> mask;
    ExpectGeometry(mask, 0, 0, 0, 0);
}

TEST(MaskConstruction, ListOfCellsGivesRowsFromTheTop) {
    Mask<int> mask(2, 3, 0, 1, {1, 2, 3, 4, 5, 6});
    ExpectGeometry(mask, 2, 3, 0, 1);
    EXPECT_EQ(mask.GetMaskValue(2, 0), 3);
    // Access takes the column first: (0, 1) is column 0 of row 1, index 1 * 3 + 0 = 3, which holds
    // 4.
    EXPECT_EQ(mask.GetMaskValue(0, 1), 4);
    mask.Set(1, 2, 1, 0, {8, 9});
    ExpectGeometry(mask, 1, 2, 1, 0);
    EXPECT_EQ(mask.values, (std::vector<int>{8, 9}));
}

TEST(MaskConstruction, WrongSizesAndCountsAreRefused) {
    EXPECT_EQ(ErrorOf([] { Mask<int>(3, 3, 1, 1, {1, 2}); }),
              "[Mask] number of values (2) does not match height x width");
    EXPECT_EQ(ErrorOf([] { Mask<int>(-1, 3, 7); }), "[Mask] mask height and width must be >= 0, not -1 x 3");
    EXPECT_EQ(ErrorOf([] { Mask<double>(5000, 5000); }),
              "[Mask] mask of 5000 x 5000 cells is too large (at most 16777216 cells)");
    // Zero cells are allowed; only negative sizes and those above the limit are refused.
    EXPECT_EQ(ErrorOf([] { Mask<float>(0, 0, 1.0f); }), kNoError);

    Mask<int> mask(3, 3, 1, 1, kCross);
    EXPECT_EQ(ErrorOf([&] { mask.Set(2, 2, 0, 0, {1, 2, 3}); }),
              "[Mask] number of values (3) does not match height x width");
    // A refused Set must check the count before it changes anything, so size, origin and cells are
    // all still the old ones.
    ExpectGeometry(mask, 3, 3, 1, 1);
    EXPECT_EQ(mask.values, kCross);
}

TEST(MaskCopies, AreDeepAndSelfAssignmentKeepsTheValues) {
    Mask<int> original(3, 3, 1, 1, kCross);
    Mask<int> copy(original);
    copy.SetMaskValue(0, 0, 9);
    EXPECT_EQ(original.values, kCross);
    Mask<int> assigned;
    assigned = original;
    assigned.SetMaskValue(1, 1, 5);
    EXPECT_EQ(original.values, kCross);
    Mask<int>& alias = original;
    // This is a self-assignment through a reference. An assignment that emptied its target before
    // copying would lose the cells here.
    original = alias;
    EXPECT_EQ(original.values, kCross);
    Mask<RGB888Pixel> colour;
    std::istringstream("1 1 0 0 (1,2,3)") >> colour;
    Mask<RGB888Pixel> colourCopy(colour);
    // The non-const call returns a reference into the copy, so this writes a cell. The original
    // must not share that storage.
    colourCopy.GetMaskValue(0, 0) = RGB888Pixel(7, 7, 7);
    EXPECT_EQ(colour.GetMaskValue(0, 0), RGB888Pixel(1, 2, 3));
}

TEST(MaskCells, AreCountedFromTheTopLeftWhateverTheOrigin) {
    // The origin (2, 1) has no part in cell access: (4, 2) is index 2 * 5 + 4 = 14, which holds
    // 15, and (0, 2) is index 10.
    Mask<int> mask(3, 5, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    EXPECT_EQ(mask.GetMaskValue(0, 0), 1);
    EXPECT_EQ(mask.GetMaskValue(4, 2), 15);
    mask.SetMaskValue(4, 0, -3);
    EXPECT_EQ(mask.values[4], -3);
    mask.GetMaskValue(0, 2) = 42;
    EXPECT_EQ(mask.values[10], 42);
}

TEST(MaskCells, OutsideTheMaskAreRefusedColumnFirst) {
    Mask<int> mask(3, 5, 1);
    struct Case {
        int x, y;
        std::string message;
    };
    // Where both coordinates are outside, as in (5, 3) and (-1, -1), the message names x, so x has
    // to be tested first. Both 5 and 3 are one past the last valid index.
    const Case cases[] = {{5, 0, "x not in mask"}, {-1, 1, "x not in mask"}, {2, -1, "y not in mask"},
                          {4, 3, "y not in mask"}, {5, 3, "x not in mask"}, {-1, -1, "x not in mask"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf([&] { mask.SetMaskValue(c.x, c.y, 0); }), "[SetMaskValue] " + c.message);
        EXPECT_EQ(ErrorOf([&] { mask.GetMaskValue(c.x, c.y); }), "[GetMaskValue] " + c.message);
        // The const and non-const forms of GetMaskValue are separate overloads, so the const one
        // is called through a const reference.
        const Mask<int>& constMask = mask;
        EXPECT_EQ(ErrorOf([&] { constMask.GetMaskValue(c.x, c.y); }), "[GetMaskValue] " + c.message);
    }
    EXPECT_EQ(mask.values, std::vector<int>(15, 1));
}

TEST(MaskCells, DeferredErrorsTouchNoCell) {
    Mask<int> mask(2, 2, 1);
    EXPECT_EQ(DeferredText([&] { mask.SetMaskValue(2, 0, 9); }), "[SetMaskValue] x not in mask");
    EXPECT_EQ(mask.values, std::vector<int>(4, 1));
    const int* cell = nullptr;
    EXPECT_EQ(DeferredText([&] { cell = &mask.GetMaskValue(0, 2); }), "[GetMaskValue] y not in mask");
    ASSERT_NE(cell, nullptr);
    // The call must return a reference even when it fails. It refers to a cell that holds 0 and
    // lies outside the mask's own storage, so a write through it cannot change the mask.
    EXPECT_TRUE(cell < mask.values.data() || cell >= mask.values.data() + mask.values.size());
    EXPECT_EQ(*cell, 0);
    Mask<int> empty;
    // An empty mask has no storage at all, yet the assignment needs a valid place for the 5.
    EXPECT_EQ(DeferredText([&] { empty.GetMaskValue(0, 0) = 5; }), "[GetMaskValue] x not in mask");
}

// ---- offset tables and scan ranges ----

TEST(MaskOffsets, AreRelativeToTheOriginRowByRow) {
    struct Case {
        int height, width, orgX, orgY, imageWidth;
        std::vector<int> table;
    };
    // An offset is (row - orgY) * imageWidth + column - orgX. For the 2 x 4 mask with origin (3,
    // 1) and image width 10, the first cell gives -10 - 3 = -13 and the last one 0.
    const Case cases[] = {
        {3, 3, 1, 1, 10, {-11, -10, -9, -1, 0, 1, 9, 10, 11}},
        {2, 4, 3, 1, 10, {-13, -12, -11, -10, -3, -2, -1, 0}},
        {2, 2, 0, 0, 7, {0, 1, 7, 8}},
        {3, 1, 0, 2, 5, {-10, -5, 0}},
        {1, 1, 0, 0, 1, {0}},
    };
    for (const auto& c : cases) {
        Mask<int> mask(c.height, c.width, 1);
        // The constructor put the origin at the centre, so the case overwrites it directly.
        mask.orgX = c.orgX;
        mask.orgY = c.orgY;
        // The three 99s must vanish: the table is replaced and takes the mask's size, whether
        // larger or smaller than before.
        std::vector<int> table(3, 99);
        mask.InitMaskOffsetTab(c.imageWidth, table);
        EXPECT_EQ(table, c.table) << c.height << "x" << c.width;
    }
}

TEST(MaskOffsets, OriginOutsideTheMaskIsRefused) {
    struct Case {
        int orgX, orgY;
    };
    // The mask is 2 high and 3 wide, so x = 3 and y = 2 are the first positions past its edges,
    // and -1 is the last one before them.
    for (const Case c : {Case{3, 0}, Case{-1, 0}, Case{0, 2}, Case{0, -1}}) {
        Mask<int> mask(2, 3, 1);
        mask.orgX = c.orgX;
        mask.orgY = c.orgY;
        std::vector<int> table;
        EXPECT_EQ(ErrorOf([&] { mask.InitMaskOffsetTab(10, table); }),
                  "[InitMaskOffsetTab] origin of mask is outside of mask")
            << c.orgX << "," << c.orgY;
    }
    // Origin (0, 0) counts as outside here, because a mask without cells has no column 0.
    Mask<int> empty;
    std::vector<int> table;
    EXPECT_EQ(ErrorOf([&] { empty.InitMaskOffsetTab(10, table); }),
              "[InitMaskOffsetTab] origin of mask is outside of mask");
}

TEST(MaskOffsets, DeferredOriginErrorStillFillsTheTable) {
    Mask<int> mask(3, 3, 1);
    // With orgX at 3 and orgY still 1 from the constructor, the first offset is -10 - 3 = -13 and
    // the last 10 + 2 - 3 = 9. The table is complete but shifted, so the stored error is what
    // tells the caller not to rely on it.
    mask.orgX = 3;
    std::vector<int> table;
    EXPECT_EQ(DeferredText([&] { mask.InitMaskOffsetTab(10, table); }),
              "[InitMaskOffsetTab] origin of mask is outside of mask");
    EXPECT_EQ(table, (std::vector<int>{-13, -12, -11, -3, -2, -1, 7, 8, 9}));
}

namespace {
struct ScanCase {
    int maskHeight, maskWidth, orgX, orgY, imageHeight, imageWidth;
};

// The positions of the walk: rows of lastColumn + 1 positions from first, rowSkip pixels
// between one past a row's end and the next row, while the row start does not pass last.
std::vector<int> Walk(const MaskBase& mask, int imageHeight, int imageWidth) {
    int first = 0, last = 0, lastColumn = 0, rowSkip = 0;
    mask.GetScanRange(imageHeight, imageWidth, first, last, lastColumn, rowSkip);
    std::vector<int> positions;
    // The step adds up to one image row. With the values 6, 18, 2 and 2 from the 3 x 3 mask over a
    // 5 x 5 image, rows start at 6, 11 and 16, and 21 is past last. That gives nine positions: 6
    // to 8, 11 to 13 and 16 to 18.
    for (long p = first; p <= last; p += lastColumn + 1 + rowSkip)
        for (int c = 0; c <= lastColumn; ++c) positions.push_back(static_cast<int>(p + c));
    return positions;
}

// The positions of the origin at which every cell lies inside the image, found cell by cell.
std::vector<int> PositionsWhereTheMaskFits(const ScanCase& c) {
    // This slow search tests the four edges for each image position. It shares no arithmetic with
    // GetScanRange, which makes it an independent reference for Walk.
    std::vector<int> positions;
    for (int y = 0; y < c.imageHeight; ++y)
        for (int x = 0; x < c.imageWidth; ++x)
            if (x - c.orgX >= 0 && x - c.orgX + c.maskWidth <= c.imageWidth && y - c.orgY >= 0 &&
                y - c.orgY + c.maskHeight <= c.imageHeight)
                positions.push_back(y * c.imageWidth + x);
    return positions;
}
}  // namespace

TEST(MaskScanRange, GivesFirstLastRowLengthAndSkip) {
    struct Case {
        ScanCase scan;
        int first, last, lastColumn, rowSkip;
    };
    // For the 2 x 4 mask with origin (3, 0) over 3 x 7 pixels, first is 3, lastColumn is 7 - 4 = 3
    // and rowSkip is 7 - 4 = 3. Two rows fit, so last is 7 + 3 + 3 = 13: the final position
    // itself, not the start of its row.
    const Case cases[] = {
        {{3, 3, 1, 1, 5, 5}, 6, 18, 2, 2},
        {{1, 1, 0, 0, 5, 5}, 0, 24, 4, 0},
        {{2, 2, 0, 0, 4, 6}, 0, 16, 4, 1},
        {{2, 2, 1, 1, 4, 6}, 7, 23, 4, 1},
        {{2, 4, 3, 0, 3, 7}, 3, 13, 3, 3},
    };
    for (const auto& c : cases) {
        Mask<int> mask(c.scan.maskHeight, c.scan.maskWidth, 1);
        mask.orgX = c.scan.orgX;
        mask.orgY = c.scan.orgY;
        // None of the expected results is -7, so an output that was not written shows up.
        int first = -7, last = -7, lastColumn = -7, rowSkip = -7;
        mask.GetScanRange(c.scan.imageHeight, c.scan.imageWidth, first, last, lastColumn, rowSkip);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(lastColumn, c.lastColumn);
        EXPECT_EQ(rowSkip, c.rowSkip);
    }
}

TEST(MaskScanRange, WalkWithOffsetsReachesExactlyTheCellsInsideTheImage) {
    // The list includes a 4 x 4 mask on a 4 x 4 image, which fits at the single position 2 * 4 + 2
    // = 10. It also has masks that are too tall, too wide or both, where the walk must come out
    // empty.
    const ScanCase cases[] = {
        {3, 3, 1, 1, 5, 5}, {1, 1, 0, 0, 5, 5}, {2, 2, 0, 0, 4, 6}, {2, 2, 1, 1, 4, 6}, {2, 4, 3, 0, 3, 7},
        {4, 3, 0, 3, 6, 4}, {5, 1, 0, 4, 5, 3}, {1, 6, 5, 0, 2, 6}, {4, 4, 2, 2, 4, 4}, {3, 3, 0, 2, 1, 9},
        {6, 3, 1, 1, 5, 5}, {3, 6, 1, 1, 5, 5}, {7, 7, 3, 3, 2, 2},
    };
    for (const auto& c : cases) {
        Mask<int> mask(c.maskHeight, c.maskWidth, 1);
        mask.orgX = c.orgX;
        mask.orgY = c.orgY;
        const std::vector<int> positions = Walk(mask, c.imageHeight, c.imageWidth);
        EXPECT_EQ(positions, PositionsWhereTheMaskFits(c))
            << c.maskHeight << "x" << c.maskWidth << " (" << c.orgX << "," << c.orgY << ") over " << c.imageHeight
            << "x" << c.imageWidth;
        std::vector<int> table;
        mask.InitMaskOffsetTab(c.imageWidth, table);
        for (const int p : positions) {
            // Row and column are compared separately below. An offset that runs over a row's edge
            // would still give an index inside the image, and the range check alone would miss it.
            const int originRow = p / c.imageWidth, originColumn = p % c.imageWidth;
            for (int i = 0; i < mask.size; ++i) {
                const int pixel = p + table[i];
                ASSERT_GE(pixel, 0);
                ASSERT_LT(pixel, c.imageHeight * c.imageWidth);
                EXPECT_EQ(pixel / c.imageWidth, originRow + i / c.maskWidth - c.orgY);
                EXPECT_EQ(pixel % c.imageWidth, originColumn + i % c.maskWidth - c.orgX);
            }
        }
    }
}

TEST(MaskScanRange, MaskTallerThanAHugeImageStaysEmpty) {
    // first would be 2^22 * 1000 in exact arithmetic, beyond the int range
    Mask<int> mask(1024, 1, 1);
    mask.orgY = 1000;
    int first = 0, last = 0, lastColumn = 0, rowSkip = 0;
    mask.GetScanRange(1, 1 << 22, first, last, lastColumn, rowSkip);
    // The exact value 4194304000 is held at the int limit. Wrapped to 32 bits it would be
    // -100663296, and a walk could then start in front of the image instead of stopping at once.
    EXPECT_EQ(first, std::numeric_limits<int>::max());
    EXPECT_GT(first, last);
}

// ---- compaction ----

TEST(MaskCompaction, CrossKeepsFiveOffsetsAndFourWithoutTheCentre) {
    const Mask<int> mask(3, 3, 1, 1, kCross);
    std::vector<int> table;
    // The full table is -11, -10, -9, -1, 0, 1, 9, 10, 11. The cross has ones at indexes 1, 3, 4,
    // 5 and 7, which leaves -10, -1, 0, 1 and 10.
    mask.InitMaskOffsetTab(10, table);
    EXPECT_EQ(mask.CompactOffsets(table), 5);
    EXPECT_EQ(table, (std::vector<int>{-10, -1, 0, 1, 10}));
    // CompactOffsets shortens the table alone; the mask is const and keeps its zeros.
    EXPECT_EQ(mask.values, kCross);
    EXPECT_EQ(RemoveZeroOffsets(5, table), 4);
    EXPECT_EQ(table, (std::vector<int>{-10, -1, 1, 10}));
}

TEST(MaskCompaction, RemoveZeroOffsetsLooksAtTheFirstCountEntriesOnly) {
    std::vector<int> table = {0, 3, 0, -4, 5, 6};
    // The first four entries are 0, 3, 0 and -4, of which two remain. The table is cut to that
    // result, so 5 and 6 go as well although they were not looked at.
    EXPECT_EQ(RemoveZeroOffsets(4, table), 2);
    EXPECT_EQ(table, (std::vector<int>{3, -4}));
    std::vector<int> shorter = {1, 0, 2};
    // A count beyond the table is limited to its three entries, and the negative count on the next
    // line is treated as 0, which empties the table.
    EXPECT_EQ(RemoveZeroOffsets(10, shorter), 2);
    EXPECT_EQ(RemoveZeroOffsets(-1, shorter), 0);
    EXPECT_TRUE(shorter.empty());
}

TEST(MaskCompaction, AllZeroMaskKeepsNothing) {
    Mask<int> mask(2, 2, 0);
    std::vector<int> table;
    mask.InitMaskOffsetTab(5, table);
    EXPECT_EQ(mask.CompactOffsets(table), 0);
    EXPECT_TRUE(table.empty());
}

TYPED_TEST(MaskTypedTest, CompactOffsetsAndValuesKeepsTheNonZeroCellsInOrder) {
    Mask<TypeParam> mask;
    std::istringstream("2 2 0 0 0 0 0 0") >> mask;
    ASSERT_EQ(mask.size, 4);
    const TypeParam a = korv_test::SamplePixel<TypeParam>(1), b = korv_test::SamplePixel<TypeParam>(2);
    mask.SetMaskValue(1, 0, a);
    mask.SetMaskValue(1, 1, b);
    std::vector<int> table;
    mask.InitMaskOffsetTab(8, table);
    EXPECT_EQ(mask.CompactOffsetsAndValues(table), 2);
    // With image width 8, cell (1, 0) has offset 1 and cell (1, 1) has offset 8 + 1 = 9.
    EXPECT_EQ(table, (std::vector<int>{1, 9}));
    ExpectGeometry(mask, 2, 2, 0, 0);
    // The kept values move to the front, each at the index of its offset, and the rest is filled
    // with zero while the size stays 4. Cells no longer match their positions, so the offset table
    // has to be built before this call, and loops must use the returned count instead of size.
    EXPECT_EQ(mask.values, (std::vector<TypeParam>{a, b, TypeParam{}, TypeParam{}}));
}

TEST(MaskCompaction, FloatsKeepNaNAndDropNegativeZero) {
    Mask<float> mask(1, 4, 0.0f);
    // Negative zero compares equal to 0 and is dropped; NaN is unequal to 0 and is kept. The
    // offsets are -2, -1, 0 and 1, of which the last two remain.
    mask.values = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f};
    std::vector<int> table;
    mask.InitMaskOffsetTab(4, table);
    EXPECT_EQ(mask.CompactOffsetsAndValues(table), 2);
    EXPECT_EQ(table, (std::vector<int>{0, 1}));  // origin (2, 0)
    EXPECT_TRUE(std::isnan(mask.values[0]));
    EXPECT_EQ(mask.values[1], 2.5f);
}

TEST(MaskCompaction, ComplexAndColourCellsCountWhenAnyPartIsNotZero) {
    Mask<std::complex<double>> complexMask;
    // Either part alone keeps a cell, so (0,1) and (2,0) stay, while (0,-0) counts as zero.
    std::istringstream("1 4 0 0 (0,0) (0,1) (2,0) (0,-0)") >> complexMask;
    std::vector<int> table;
    complexMask.InitMaskOffsetTab(4, table);
    EXPECT_EQ(complexMask.CompactOffsetsAndValues(table), 2);
    EXPECT_EQ(table, (std::vector<int>{1, 2}));

    Mask<YUV888Pixel> bytes;
    std::istringstream("1 4 0 0 0 (0,0,1) (1,0,0) 0") >> bytes;
    // A test over the raw bytes of the pixel would keep this cell; the channels have to be tested
    // one by one.
    bytes.values[3].pad = 9;  // the fourth byte is no channel
    bytes.InitMaskOffsetTab(4, table);
    EXPECT_EQ(bytes.CompactOffsetsAndValues(table), 2);
    EXPECT_EQ(table, (std::vector<int>{1, 2}));

    Mask<HSV161616Pixel> wide;
    // The low byte of 256 is 0, so a test narrowed to 8 bits would drop the last cell. The -1
    // shows that negative channels count as well.
    std::istringstream("1 3 0 0 (0,-1,0) 0 (0,0,256)") >> wide;
    wide.InitMaskOffsetTab(3, table);
    EXPECT_EQ(wide.CompactOffsetsAndValues(table), 2);
    EXPECT_EQ(table, (std::vector<int>{0, 2}));
    EXPECT_EQ(wide.values[1], HSV161616Pixel(0, 0, 256));
}

TEST(MaskCompaction, ConvolutionCopyLeavesTheCallersMaskWhole) {
    const Mask<double> callers(3, 3, 0.0);
    // CompactOffsetsAndValues rewrites the cells in place, so code that must keep the caller's
    // mask has to work on a copy like this one.
    Mask<double> copy(callers);
    copy.SetMaskValue(2, 2, 4.0);
    std::vector<int> table;
    copy.InitMaskOffsetTab(10, table);
    EXPECT_EQ(copy.CompactOffsetsAndValues(table), 1);
    EXPECT_EQ(callers.values, std::vector<double>(9, 0.0));
}

// ---- result size of a mask filter ----

TEST(MaskFilterSize, OnlyEdgeRemoveShrinksTheResult) {
    const ByteImage image(10, 12);
    const Mask<int> mask(3, 5, 1);
    struct Case {
        FixEdge edge;
        int height, width;
    };
    // EdgeRemove leaves only the positions where the mask fits: 10 - 3 + 1 = 8 rows and 12 - 5 + 1
    // = 8 columns. The other three keep the image size.
    for (const Case c : {Case{EdgeCopy, 10, 12}, Case{EdgeZero, 10, 12}, Case{EdgeRemove, 8, 8},
                         Case{EdgeExtend, 10, 12}}) {
        const HeightWidth hw = EdgeMaskFilterHW(image, c.edge, mask);
        EXPECT_EQ(hw.height, c.height) << c.edge;
        EXPECT_EQ(hw.width, c.width) << c.edge;
    }
    const HeightWidth tooSmall = EdgeMaskFilterHW(ByteImage(2, 2), EdgeRemove, Mask<int>(3, 4, 1));
    // The sizes are 2 - 3 + 1 = 0 and 2 - 4 + 1 = -1. They are not raised to 0, so callers can get
    // a negative width for a mask larger than the image.
    EXPECT_EQ(tooSmall.height, 0);
    EXPECT_EQ(tooSmall.width, -1);
}

TEST(MaskFilterSize, UnknownEdgeIsRefused) {
    const FloatImage image(4, 4);
    const Mask<int> mask(3, 3, 1);
    for (const int edge : {4, -1}) {
        EXPECT_EQ(ErrorOf([&] { EdgeMaskFilterHW(image, static_cast<FixEdge>(edge), mask); }),
                  "[EdgeMaskFilterHW] Invalid operand edge");
        // Starting from 9 x 9 shows that the 0 x 0 is really returned after the stored error and
        // not just left over.
        HeightWidth hw(9, 9);
        EXPECT_EQ(DeferredText([&] { hw = EdgeMaskFilterHW(image, static_cast<FixEdge>(edge), mask); }),
                  "[EdgeMaskFilterHW] Invalid operand edge");
        EXPECT_EQ(hw.height, 0);
        EXPECT_EQ(hw.width, 0);
    }
}

TEST(FixEdgeNames, AreTheFourEdgeWordsInOrder) {
    const std::string words[] = {"EdgeCopy", "EdgeZero", "EdgeRemove", "EdgeExtend"};
    for (int value = 0; value < 4; ++value) {
        std::istringstream is(words[value]);
        FixEdge edge = static_cast<FixEdge>(-1);
        is >> edge;
        EXPECT_FALSE(is.fail());
        // The word's place in the list is the numeric value of the enumerator, so reordering
        // either one breaks this.
        EXPECT_EQ(edge, value);
        std::ostringstream os;
        os << edge;
        EXPECT_EQ(os.str(), words[value]);
    }
    std::istringstream unknown("EdgeMirror");
    FixEdge edge = EdgeZero;
    EXPECT_THROW(unknown >> edge, QZ_Util::Error);
    // An unknown word both throws and sets the stream's bad state, and the variable keeps its
    // earlier value.
    EXPECT_TRUE(unknown.bad());
    EXPECT_EQ(edge, EdgeZero);
}
