/*
 * Checks the table of image regions a camera holds and the text form of that table. The camera
 * tests add, replace and read ROIs and compare the exact error text, which shows the order of the
 * checks as well as the limits; after a refusal they look at the table again to see what was kept.
 * The stream tests write tables, read them back and feed in broken text. A ROI is given as top,
 * left, height, width, and the text form uses the same order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "cameras/camera_roi.h"
#include "tests/cameras/support/test_camera.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;
using korv_test::TestCamera;

// Limits of the driver's choosing.
class RoiLimitsCamera : public TestCamera {
public:
    RoiLimitsCamera(std::int32_t minH, std::int32_t minW, std::int32_t maxH, std::int32_t maxW, std::int32_t maxNr) {
        // These assignments run after the TestCamera constructor and so replace the limits it set.
        // The five arguments share one type, so the compiler would not notice heights and widths
        // being swapped.
        minROIHeight = minH;
        minROIWidth = minW;
        maxROIHeight = maxH;
        maxROIWidth = maxW;
        maxNrROIs = maxNr;
    }
};

// The test camera: 1 to 480 rows, 1 to 640 columns, room for 4 ROIs. The cases run in order on
// one camera; a refused ROI adds nothing.
TEST(CameraROIs, AddChecksInItsOrder) {
    struct RoiCase {
        CamROI roi;
        std::string error;
        std::int32_t count;  // NrOfROIs afterwards
    };
    // The errors reveal the order: room in the table first, then top before left, and a field's
    // own range before its sum. So {-1, 640, 0, 0} reports only top, and width 641 is out of range
    // rather than too big a sum. For {100, 0, 400, 640} both fields are in range, but 400 + 100 =
    // 500 exceeds 480.
    const RoiCase cases[] = {
        {{0, 0, 480, 640}, kNoError, 1},
        {{100, 0, 400, 640}, "[CameraBase::AddROI] sum of height and top too big: 400 + 100 > 480", 1},
        {{0, 600, 10, 41}, "[CameraBase::AddROI] sum of width and left too big: 41 + 600 > 640", 1},
        {{480, 0, 1, 1}, "[CameraBase::AddROI] invalid param roi.top = 480, range = 0:479", 1},
        {{-1, 640, 0, 0}, "[CameraBase::AddROI] invalid param roi.top = -1, range = 0:479", 1},
        {{0, 640, 0, 0}, "[CameraBase::AddROI] invalid param roi.left = 640, range = 0:639", 1},
        {{0, 0, 0, 1}, "[CameraBase::AddROI] invalid param roi.height = 0, range = 1:480", 1},
        {{0, 0, 1, 641}, "[CameraBase::AddROI] invalid param roi.width = 641, range = 1:640", 1},
        {{479, 639, 1, 1}, kNoError, 2},
        {{10, 20, 30, 40}, kNoError, 3},
        {{0, 0, 1, 1}, kNoError, 4},
        {{0, 0, 1, 1}, "[CameraBase::AddROI] max nr of ROIs exceeded", 4},
        {{-1, -1, -1, -1}, "[CameraBase::AddROI] max nr of ROIs exceeded", 4},
    };
    TestCamera camera;
    for (const RoiCase& c : cases) {
        EXPECT_EQ(ErrorOf([&] { camera.AddROI(c.roi); }), c.error) << CamROIToStr(c.roi);
        EXPECT_EQ(camera.NrOfROIs(), c.count) << CamROIToStr(c.roi);
    }
    // Entries keep the order of adding, and they may overlap: the third lies inside the first.
    EXPECT_EQ(camera.GetROIsTab(), (CamROIsTab{{0, 0, 480, 640}, {479, 639, 1, 1}, {10, 20, 30, 40}, {0, 0, 1, 1}}));
}

TEST(CameraROIs, LimitsAtTheEdges) {
    // Never set: every ROI is refused at its first check.
    RoiLimitsCamera unset(0, 0, 0, 0, 4);
    // The upper bound for top is the maximum height less one, here 0 - 1 = -1, so not even 0 fits.
    EXPECT_EQ(ErrorOf([&] { unset.AddROI({0, 0, 0, 0}); }), "[CameraBase::AddROI] invalid param roi.top = 0, range = 0:-1");
    // The sums of in-range values that pass 32 bits are still too big.
    RoiLimitsCamera huge(1, 1, INT_MAX, INT_MAX, 1);
    // Top and height are each within range, but their sum is 4294967293. Wrapped to 32 bits it
    // would be -3 and would pass the check, so the sum needs a wider type.
    EXPECT_EQ(ErrorOf([&] { huge.AddROI({INT_MAX - 1, 0, INT_MAX, 1}); }),
              "[CameraBase::AddROI] sum of height and top too big: 2147483647 + 2147483646 > 2147483647");
    EXPECT_EQ(ErrorOf([&] { huge.AddROI({0, INT_MAX - 1, 1, INT_MAX}); }),
              "[CameraBase::AddROI] sum of width and left too big: 2147483647 + 2147483646 > 2147483647");
    EXPECT_EQ(huge.AddROI({0, 0, INT_MAX, INT_MAX}), 1);
    // No room at all.
    RoiLimitsCamera none(1, 1, 10, 10, 0);
    EXPECT_EQ(ErrorOf([&] { none.AddROI({0, 0, 1, 1}); }), "[CameraBase::AddROI] max nr of ROIs exceeded");
    EXPECT_EQ(none.GetMaxNrROIs(), 0);
    EXPECT_EQ(none.MaxNrOfROIs(), 0);
    // Covers two getters with one number: 1 * 1000 + 10.
    EXPECT_EQ(none.GetMinROIHeight() * 1000 + none.GetMaxROIWidth(), 1010);
}

// The index is checked before the ROI.
TEST(CameraROIs, IndexErrorsComeFirst) {
    TestCamera camera;
    camera.AddROI({0, 0, 480, 640});
    const CamROI bad{-5, 0, 0, 0};
    EXPECT_EQ(ErrorOf([&] { camera.GetROI(-1); }), "[CameraBase::GetROI] invalid roi number: -1");
    EXPECT_EQ(ErrorOf([&] { camera.GetROI(1); }), "[CameraBase::GetROI] invalid roi number: 1");
    EXPECT_EQ(ErrorOf([&] { camera.SetROI(-1, bad); }), "[CameraBase::SetROI] invalid roi number: -1");
    // Index 1 is one past the only entry; SetROI replaces and does not append.
    EXPECT_EQ(ErrorOf([&] { camera.SetROI(1, bad); }), "[CameraBase::SetROI] invalid roi number: 1");
    EXPECT_EQ(ErrorOf([&] { camera.SetROI(0, bad); }), "[CameraBase::SetROI] invalid param roi.top = -5, range = 0:479");
    EXPECT_EQ(camera.GetROI(0), (CamROI{0, 0, 480, 640}));
    camera.SetROI(0, {1, 2, 3, 4});
    EXPECT_EQ(camera.GetROI(0), (CamROI{1, 2, 3, 4}));
}

TEST(CameraROIs, TableReplacement) {
    TestCamera camera;
    camera.AddROI({0, 0, 480, 640});
    camera.AddROI({1, 1, 1, 1});
    const CamROIsTab tooLong(5, CamROI{0, 0, 1, 1});
    // The size is checked before the old table is cleared, so the two entries survive this
    // refusal.
    EXPECT_EQ(ErrorOf([&] { camera.SetROIsTab(tooLong); }), "[CameraBase::SetROIsTab] to many ROIs in table");
    EXPECT_EQ(camera.NrOfROIs(), 2);
    // A refused entry leaves the ones before it.
    EXPECT_EQ(ErrorOf([&] { camera.SetROIsTab({{5, 5, 5, 5}, {0, 0, 481, 1}, {6, 6, 6, 6}}); }),
              "[CameraBase::AddROI] invalid param roi.height = 481, range = 1:480");
    // The old entries were already gone when the second new one failed, and the third was not
    // tried. A caller who catches the error is left with a shortened table, not the former one.
    EXPECT_EQ(camera.GetROIsTab(), (CamROIsTab{{5, 5, 5, 5}}));
    camera.SetROIsTab(CamROIsTab(4, CamROI{0, 0, 1, 1}));
    EXPECT_EQ(camera.NrOfROIs(), 4);
    camera.SetROIsTab({});
    EXPECT_EQ(camera.NrOfROIs(), 0);
    camera.AddROI({2, 2, 2, 2});
    camera.ClearROITab();
    EXPECT_TRUE(camera.GetROIsTab().empty());
}

std::string WrittenROIs(const CamROIsTab& tab) {
    std::ostringstream os;
    os << tab;
    return os.str();
}

// Counts the flushes of the text written into it.
class RoiFlushCounter : public std::stringbuf {
public:
    int flushes = 0;
    std::vector<std::string> flushedAt;

protected:
    // Runs when the stream is flushed, and notes the whole text written so far; 0 tells the stream
    // that the flush succeeded.
    int sync() override {
        ++flushes;
        flushedAt.push_back(str());
        return 0;
    }
};

TEST(CameraROIs, TextForms) {
    EXPECT_EQ(CamROIToStr({1, -2, 3, 40}), "1 -2 3 40");
    EXPECT_EQ(WrittenROIs({}), "0\n");
    EXPECT_EQ(WrittenROIs({{0, 0, 480, 640}, {7, 8, 9, 10}}), "2\n0 0 480 640\n7 8 9 10\n");
    std::ostringstream one;
    one << CamROI{4, 3, 2, 1};
    EXPECT_EQ(one.str(), "4 3 2 1");

    RoiFlushCounter buffer;
    std::ostream os(&buffer);
    os << CamROIsTab{{1, 2, 3, 4}};
    // One flush follows the count line and one the ROI line.
    EXPECT_EQ(buffer.flushedAt, (std::vector<std::string>{"1\n", "1\n1 2 3 4\n"}));
}

TEST(CameraROIs, Reading) {
    struct RoiCase {
        const char* text;
        std::string error;
        CamROIsTab tab;  // afterwards
    };
    // Any white space separates the numbers, and text after the last needed one is ignored.
    // Entries read before an error stay in the table. 2147483648 does not fit the 32-bit count, so
    // it fails as a count; 2147483647 fits and fails only when the second ROI is missing.
    const RoiCase cases[] = {
        {"0", kNoError, {}},
        {"2 0 0 10 10\n\n5 5\t20 20 more", kNoError, {{0, 0, 10, 10}, {5, 5, 20, 20}}},
        {"2 1 2 3 4 5 6 7", "[CamROI.operator>>] input error", {{1, 2, 3, 4}}},
        {"1 1 2 x 4", "[CamROI.operator>>] input error", {}},
        {"two", "[CamROIsTab::operator>>] error reading nrROIs", {}},
        {"", "[CamROIsTab::operator>>] error reading nrROIs", {}},
        {"-1 0 0 1 1", "[CamROIsTab::operator>>] error reading nrROIs", {}},
        // A count the text cannot back sizes nothing.
        {"2147483647 0 0 1 1", "[CamROI.operator>>] input error", {{0, 0, 1, 1}}},
        {"2147483648", "[CamROIsTab::operator>>] error reading nrROIs", {}},
    };
    for (const RoiCase& c : cases) {
        std::istringstream is(c.text);
        // Filled beforehand to show that the old content goes even when the count cannot be read.
        CamROIsTab tab{{9, 9, 9, 9}};
        EXPECT_EQ(ErrorOf([&] { is >> tab; }), c.error) << c.text;
        EXPECT_EQ(tab, c.tab) << c.text;
    }
    std::istringstream partial("7 8");
    CamROI roi{1, 1, 1, 1};
    EXPECT_EQ(ErrorOf([&] { partial >> roi; }), "[CamROI.operator>>] input error");
    // Fields are written as they are read, so a failed read leaves the ROI partly changed.
    EXPECT_EQ(roi.top, 7);
    EXPECT_EQ(roi.left, 8);
}

TEST(CameraROIs, WrittenTablesReadBack) {
    // The second entry would fit no camera, but the text form applies no limits and must carry the
    // extremes of 32 bits.
    const CamROIsTab tab{{0, 0, 480, 640}, {-3, 2147483647, 0, -2147483647 - 1}, {1, 2, 3, 4}};
    std::istringstream is(WrittenROIs(tab));
    CamROIsTab read;
    is >> read;
    EXPECT_EQ(read, tab);
    std::istringstream none(WrittenROIs({}));
    CamROIsTab empty{{1, 1, 1, 1}};
    none >> empty;
    EXPECT_TRUE(empty.empty());
}

}  // namespace
