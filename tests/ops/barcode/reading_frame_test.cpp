/*
 * Tests what surrounds the decoders: turning image rows into one averaged width profile, the order
 * of argument checks, scan directions, the check option and the prefix rules. Small images come
 * from FrameRows, with pixel value 1 as bar, and go to BarCodeProfile or IdentifyBarCode; ready
 * profiles go straight to IdentifyBarCodeProfile. The later tests cover errors raised inside an
 * OpenMP parallel region and very long rows. A deferred error is taken back with RethrowDeferred
 * before its test ends.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "ops/barcode/barcode_profile.h"
#include "ops/barcode/identify_barcode.h"
#include "tests/ops/barcode/barcode_drawing.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
template <class Img>
class BarcodeFrameTest : public ::testing::Test {};
using BarcodeFrameClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(BarcodeFrameTest, BarcodeFrameClasses);

template <class Img>
Img FrameRows(const std::vector<std::vector<int>>& rows) {
    // The size is given as height, then width. There must be at least one row, and all rows need
    // the length of the first, because pixels are addressed as y * width + x.
    Img img(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            img.GetFirstPixelPtr()[y * rows[0].size() + x] = static_cast<typename Img::PixelType>(rows[y][x]);
    return img;
}

const std::string kEan13Text = "4006381333931";
}  // namespace

TYPED_TEST(BarcodeFrameTest, ProfileRunsAveragedOverTheMostFrequentCount) {
    struct Case {
        const char* label;
        std::vector<std::vector<int>> rows;
        int lineDistance;
        std::vector<double> profile;
    };
    // A run enters the profile only when a later pixel closes it, so the last run of each row is
    // missing. In {1, 2, 2, 1, 0} the first 2 ends the bar and opens a space; the second 2 is not
    // 0, so it ends that space and counts as the first pixel of the next bar: 1, 1, 2. In the case
    // with three counts, rows 0 and 2 have three runs each and row 1 has one, so the first width
    // is (1 + 2) / 2 = 1.5.
    const Case cases[] = {
        {"leading spaces skipped, open run dropped", {{0, 0, 1, 1, 0, 1, 0, 0}}, 1, {2, 1, 1}},
        {"bar at the right border dropped", {{1, 0, 1, 1}}, 1, {1, 1}},
        {"other value closes a run and starts the next", {{1, 2, 2, 1, 0}}, 1, {1, 1, 2}},
        {"mean in single precision", {{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}}, 1,
         {static_cast<double>(5.0f / 3.0f), static_cast<double>(4.0f / 3.0f)}},
        {"most frequent count wins", {{1, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 1, 0}}, 1, {1.5, 1, 1}},
        {"tie: the smaller count", {{1, 0, 1, 0, 0}, {1, 1, 1, 0, 0}}, 1, {3}},
        {"line distance skips row 1; tie to the smaller count", {{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 1}}, 2, {2, 1}},
        {"distance beyond the height: row 0 alone", {{1, 1, 0}, {1, 0, 0}}, 5, {2}},
    };
    for (const Case& c : cases) {
        const auto img = FrameRows<TypeParam>(c.rows);
        BarCodeProfileTab profile;
        EXPECT_EQ(BarCodeProfile(img, c.lineDistance, profile), BarCodeRes::BarCodeIdentified) << c.label;
        // The comparison is exact, which is why the thirds in the table are divided as float and
        // only then widened.
        EXPECT_EQ(profile, c.profile) << c.label;
    }
}

TYPED_TEST(BarcodeFrameTest, NoBarLeavesTheTextAsPassed) {
    // None of these values is 1, so no row has a bar, however far the value is from 0.
    for (int v : {0, 2, 127}) {
        const auto img = FrameRows<TypeParam>({{0, v, v, 0}, {v, 0, 0, 0}});
        std::string text = "as passed";
        // A bad scan direction is looked at only after the profile succeeded.
        EXPECT_EQ(IdentifyBarCode(img, BarCodeType::EAN_13, text, 0, 1, static_cast<BarCodeScanDir>(7),
                                  BarCodeCheck::Check),
                  BarCodeRes::InvalidNrOfBars);
        EXPECT_EQ(text, "as passed");
    }
}

TYPED_TEST(BarcodeFrameTest, ArgumentErrorsInTheirOrder) {
    const TypeParam empty;
    const auto img = FrameRows<TypeParam>({{1, 0, 1, 0}});
    std::string text;
    // Returns the message of the error raised. The numbers are cast to the enums so that values
    // outside them can be passed.
    auto read = [&](const TypeParam& image, int type, int lineDistance, int dir) {
        return ErrorOf([&] {
            IdentifyBarCode(image, static_cast<BarCodeType>(type), text, 0, lineDistance,
                            static_cast<BarCodeScanDir>(dir), BarCodeCheck::Check);
        });
    };
    // The first calls carry several bad arguments at once, and the message shows which is looked
    // at first: image, then line distance, then type. The direction comes last and needs a row
    // with bars to be reached.
    EXPECT_EQ(read(empty, 99, 0, 9), "[IdentifyBarCode] image is not initialised");
    EXPECT_EQ(read(img, 99, 0, 9), "[IdentifyBarCode] lineDistance must be >= 1");
    EXPECT_EQ(read(img, 0, -4, 0), "[IdentifyBarCode] lineDistance must be >= 1");
    EXPECT_EQ(read(img, 11, 1, 9), "[IdentifyBarCode] unkown barcode type");
    EXPECT_EQ(read(img, -1, 1, 0), "[IdentifyBarCode] unkown barcode type");
    EXPECT_EQ(read(img, 1, 1, 3), "[BarCodeBase::Identify] unkown barcode scan direction");
    EXPECT_EQ(read(img, 1, 1, -1), "[BarCodeBase::Identify] unkown barcode scan direction");
}

// Rows above and below the symbol showing other patterns lose the vote.
TYPED_TEST(BarcodeFrameTest, OtherRowsDoNotDisturbTheRead) {
    barcode_test::DrawStyle style;
    style.height = 5;
    auto img = barcode_test::DrawBarcode<TypeParam>(barcode_test::EncodeEan13(kEan13Text), style);
    auto* row0 = img.GetFirstPixelPtr();
    // Writes 0, 1, 0, 1, 0, 1 over the start of row 0, which changes its number of runs. The other
    // four rows still agree and outvote it.
    for (std::int32_t x = 0; x < 6; ++x) row0[x] = static_cast<typename TypeParam::PixelType>(x % 2);
    std::string text;
    EXPECT_EQ(IdentifyBarCode(img, BarCodeType::EAN_13, text, 0, 1, BarCodeScanDir::NormalScanDir,
                              BarCodeCheck::Check),
              BarCodeRes::BarCodeIdentified);
    EXPECT_EQ(text, kEan13Text);
    // Read from row 0 alone the stripes decide.
    EXPECT_EQ(IdentifyBarCode(img, BarCodeType::EAN_13, text, 0, 10, BarCodeScanDir::NormalScanDir,
                              BarCodeCheck::Check),
              BarCodeRes::InvalidNrOfBars);
}

TEST(BarcodeFrame, MostFrequentLengthIgnoresEmptyLines) {
    EXPECT_EQ(MostFrequentLength({0, 0, 0}), 0u);
    EXPECT_EQ(MostFrequentLength({0, 0, 5, 3, 5}), 5u);
    // Both lengths occur twice; the smaller one wins, wherever it stands in the list.
    EXPECT_EQ(MostFrequentLength({9, 4, 9, 4}), 4u);
}

// Scan directions, the check option and the prefix rules on ready profiles.
TEST(BarcodeFrame, DirectionsCheckAndPrefixRules) {
    using namespace barcode_test;
    // Turns the widths round if asked and makes each module 3 pixels wide. w is a copy, so the
    // encoder's result can be passed directly.
    auto pixels = [](Widths w, bool mirrored = false) {
        if (mirrored) w = Widths(w.rbegin(), w.rend());
        for (double& v : w) v *= 3;
        return w;
    };
    // The right last digit is 1, so 0 fails the check while the bars remain a readable symbol.
    const std::string badCheck = kEan13Text.substr(0, 12) + "0";
    struct Case {
        const char* label;
        BarCodeType type;
        Widths profile;
        BarCodeScanDir dir;
        BarCodeCheck check;
        BarCodeRes res;
        std::string text;
    };
    // Read from the wrong end, the last digit 1 comes first and appears with even parity, which no
    // EAN-13 number has there: DecodeError with "f1". A failed check ends the read even with both
    // directions allowed, so the text of the first attempt is kept. The prefix rules hold without
    // the check too: UPC_A needs a leading 0 and Bookland needs 978, and otherwise CheckError is
    // returned with the full text.
    const Case cases[] = {
        {"normal", BarCodeType::EAN_13, pixels(EncodeEan13(kEan13Text)), BarCodeScanDir::NormalScanDir,
         BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, kEan13Text},
        {"mirrored against its direction", BarCodeType::EAN_13, pixels(EncodeEan13(kEan13Text), true),
         BarCodeScanDir::NormalScanDir, BarCodeCheck::Check, BarCodeRes::DecodeError, "f1"},
        {"mirrored, reversed", BarCodeType::EAN_13, pixels(EncodeEan13(kEan13Text), true),
         BarCodeScanDir::ReversedScanDir, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, kEan13Text},
        {"mirrored, second attempt", BarCodeType::EAN_13, pixels(EncodeEan13(kEan13Text), true),
         BarCodeScanDir::BothScanDirs, BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, kEan13Text},
        {"check failure: no second attempt", BarCodeType::EAN_13, pixels(EncodeEan13(badCheck)),
         BarCodeScanDir::BothScanDirs, BarCodeCheck::Check, BarCodeRes::CheckError, badCheck},
        {"no check", BarCodeType::EAN_13, pixels(EncodeEan13(badCheck)), BarCodeScanDir::BothScanDirs,
         BarCodeCheck::NoCheck, BarCodeRes::BarCodeIdentified, badCheck},
        {"UPC_A without a leading 0", BarCodeType::UPC_A, pixels(EncodeEan13(kEan13Text)),
         BarCodeScanDir::NormalScanDir, BarCodeCheck::NoCheck, BarCodeRes::CheckError, kEan13Text},
        {"Bookland 979", BarCodeType::Bookland, pixels(EncodeEan13("9791234567896")), BarCodeScanDir::NormalScanDir,
         BarCodeCheck::NoCheck, BarCodeRes::CheckError, "9791234567896"},
        {"Bookland 978", BarCodeType::Bookland, pixels(EncodeEan13("9783161484100")), BarCodeScanDir::NormalScanDir,
         BarCodeCheck::Check, BarCodeRes::BarCodeIdentified, "9783161484100"},
    };
    for (const Case& c : cases) {
        std::string text = "x";
        EXPECT_EQ(IdentifyBarCodeProfile(c.profile, c.type, text, 0, c.dir, c.check), c.res) << c.label;
        EXPECT_EQ(text, c.text) << c.label;
    }
}

TEST(BarcodeFrame, AliasTypesReadAlike) {
    using namespace barcode_test;
    // The check character for "AB" is L, so "AB1" fails with the check on, while "123457" passes.
    // The alias types are thus compared on a failure as well as on successful reads.
    const Widths c39 = EncodeCode39("AB1");
    const Widths s25 = EncodeStandard2of5("123457");
    for (BarCodeCheck check : {BarCodeCheck::Check, BarCodeCheck::NoCheck}) {
        std::string a, b;
        EXPECT_EQ(IdentifyBarCodeProfile(c39, BarCodeType::CODE_39, a, 0, BarCodeScanDir::BothScanDirs, check),
                  IdentifyBarCodeProfile(c39, BarCodeType::USD_3, b, 0, BarCodeScanDir::BothScanDirs, check));
        EXPECT_EQ(a, b);
        EXPECT_EQ(IdentifyBarCodeProfile(s25, BarCodeType::Standard_2of5, a, 0, BarCodeScanDir::BothScanDirs, check),
                  IdentifyBarCodeProfile(s25, BarCodeType::Industrial_2of5, b, 0, BarCodeScanDir::BothScanDirs,
                                         check));
        EXPECT_EQ(a, b);
    }
}

// Inside a parallel region an argument error is deferred and the read gives InvalidNrOfBars.
TEST(BarcodeFrame, InsideAParallelRegionTheErrorIsDeferred) {
    const ByteImage img = FrameRows<ByteImage>({{1, 0, 1, 0}});
    // Both slots start with a success value, so a thread that wrote no result would fail the
    // comparisons below.
    BarCodeRes results[2] = {BarCodeRes::BarCodeIdentified, BarCodeRes::BarCodeIdentified};
    std::string texts[2] = {"a", "b"};
#pragma omp parallel num_threads(2)
    {
        // The thread number serves as index, so each thread writes only its own result and text.
        const int t = omp_get_thread_num();
        results[t] = IdentifyBarCode(img, BarCodeType::EAN_8, texts[t], 0, 0, BarCodeScanDir::NormalScanDir,
                                     BarCodeCheck::Check);
    }
    EXPECT_EQ(results[0], BarCodeRes::InvalidNrOfBars);
    EXPECT_EQ(results[1], BarCodeRes::InvalidNrOfBars);
    EXPECT_EQ(texts[0], "a");
    // An exception must not leave a parallel region, so the error waits until the region has ended
    // and is raised here by RethrowDeferred.
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[IdentifyBarCode] lineDistance must be >= 1");
}

// Lines whose runs no longer fit the kept buffer are scanned again: two rows of 2.2 million
// runs each, the second with other widths at its start.
TEST(BarcodeFrame, LinesBeyondTheKeptRunsAreScannedAgain) {
    constexpr std::int32_t kWidth = 4400000;
    ByteImage img(2, kWidth);
    unsigned char* p = img.GetFirstPixelPtr();
    // Two pixels of bar and two of space repeat in both rows. The width is a multiple of 4, so
    // each row ends in a space that nothing closes.
    for (std::int32_t x = 0; x < kWidth; ++x) p[x] = p[kWidth + x] = (x % 4) < 2 ? 1 : 0;
    // The number of runs stays the same, so this row is averaged with the first one.
    p[kWidth + 2] = 1;  // second row: a bar of 3 pixels, then a space of 1
    BarCodeProfileTab profile;
    ASSERT_EQ(BarCodeProfile(img, 1, profile), BarCodeRes::BarCodeIdentified);
    // 4400000 / 2 = 2200000 runs, less the open one at the end. The assertion stops the test
    // before the indexing below if the profile is shorter.
    ASSERT_EQ(profile.size(), static_cast<std::size_t>(kWidth / 2 - 1));
    // (2 + 3) / 2 = 2.5 and (2 + 1) / 2 = 1.5; with either row lost, whole numbers would appear
    // instead.
    EXPECT_EQ(profile[0], 2.5);
    EXPECT_EQ(profile[1], 1.5);
    EXPECT_EQ(profile[2], 2.0);
    EXPECT_EQ(profile.back(), 2.0);
}
