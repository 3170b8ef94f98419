/*
 * Checks BlobAnd, LabelAnd and NrOfNeighbours on small images drawn as text, where '.' is 0, '#'
 * is 1 and a digit is its own value. The combining calls overwrite the image they are given, so a
 * test draws a fresh image or writes pixels back before it calls again. Tables of cases are run
 * serially and in parallel and must give the same pictures. The refusal tests compare the exact
 * error text and then check that the image kept its pixels. A last test compares BlobAnd with
 * labels found by flood fill on a larger random image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/label_blobs.h"
#include "ops/blobs/mask_combination.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawing;
using korv_test::Drawn;
using korv_test::ErrorOf;

namespace {
template <class Img>
class MaskCombinationTest : public ::testing::Test {};
TYPED_TEST_SUITE(MaskCombinationTest, korv_test::BlobImageClasses);

// Five blobs, the same five under 4- and 8-connectivity, because none of them touch at a corner.
// Four lie on the border; the fifth is the two-pixel column at x = 3.
const std::vector<std::string> kBlobs = {"##....#", "#..#..#", "...#...", "#....##"};

// The mask picks blobs rather than pixels: a blob met by one mask pixel survives whole, and the
// others become 0. In the two corner cases the mask covers only the upper left pixel, so the pixel
// of value 5 survives under 8-connectivity, where it belongs to the same blob, and comes out as 1.
struct BlobAndCase {
    const char* what;
    Connected connected;
    std::vector<std::string> image, mask, kept;
};

const std::vector<BlobAndCase> kBlobAndCases = {
    {"one pixel keeps its blob whole", Connected::EightConnected, kBlobs,
     {".......", ".......", "...#...", "......."}, {".......", "...#...", "...#...", "......."}},
    {"border blobs by a frame mask", Connected::EightConnected, kBlobs,
     {"#######", "#.....#", "#.....#", "#######"}, {"##....#", "#.....#", ".......", "#....##"}},
    {"empty mask", Connected::FourConnected, kBlobs,
     {".......", ".......", ".......", "......."}, {".......", ".......", ".......", "......."}},
    {"full mask", Connected::FourConnected, kBlobs,
     {"#######", "#######", "#######", "#######"}, {"##....#", "#..#..#", "...#...", "#....##"}},
    {"corner touch, 8", Connected::EightConnected, {"#.", ".5"}, {"#.", ".."}, {"#.", ".#"}},
    {"corner touch, 4", Connected::FourConnected, {"#.", ".5"}, {"#.", ".."}, {"#.", ".."}},
};
}  // namespace

TYPED_TEST(MaskCombinationTest, BlobAndKeepsTheBlobsTheMaskMeets) {
    for (const BlobAndCase& c : kBlobAndCases)
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            auto img = Drawn<TypeParam>(c.image);
            BlobAnd(img, Drawn<TypeParam>(c.mask), c.connected);
            // The expected picture goes through Drawn and Drawing too, because Drawing writes a 1
            // as '1' while the table writes it as '#'.
            EXPECT_EQ(Drawing(img), Drawing(Drawn<TypeParam>(c.kept))) << c.what;
            EXPECT_EQ(img.GetConnected(), c.connected) << c.what;
        }
}

// With the image as its own mask every blob would be met, so the call leaves the pixels alone: 5
// and 7 are not turned into 1, and the connectivity asked for is not recorded.
TYPED_TEST(MaskCombinationTest, BlobAndWithItselfAsMaskChangesNothing) {
    auto img = Drawn<TypeParam>({"5.", ".7"});
    BlobAnd(img, img, Connected::EightConnected);
    EXPECT_EQ(Drawing(img), (std::vector<std::string>{"5.", ".7"}));
    EXPECT_EQ(img.GetConnected(), Connected::NotConnected);
}

TYPED_TEST(MaskCombinationTest, BlobAndRefusals) {
    TypeParam empty;
    auto img = Drawn<TypeParam>({"#.", ".#"});
    EXPECT_EQ(ErrorOf([&] { BlobAnd(empty, img, Connected::EightConnected); }), "[BlobAnd] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { BlobAnd(img, empty, Connected::EightConnected); }), "[BlobAnd] maskImage is not initialised");
    EXPECT_EQ(ErrorOf([&] { BlobAnd(img, Drawn<TypeParam>({"##"}), Connected::EightConnected); }),
              "[BlobAnd] height and width of image and maskImage should be the same");
    // None of the three refusals above touched the pixels; a successful call would also have left
    // 1s here, but the mismatched sizes and empty images stop it earlier.
    EXPECT_EQ(Drawing(img), (std::vector<std::string>{"1.", ".1"}));
    // Mask value 3 under label 2 of 2 blobs: product 6 has no blob. The labels stay.
    auto labelled = Drawn<TypeParam>({"#.#"});
    EXPECT_EQ(ErrorOf([&] { BlobAnd(labelled, Drawn<TypeParam>({"..3"}), Connected::EightConnected); }),
              "[BlobAnd] index error, probably cause mask image is not binary ??");
    EXPECT_EQ(Drawing(labelled), (std::vector<std::string>{"1.2"}));
}

TEST(MaskCombination, BlobAndMaskOf255WrapsOutOfTheTable) {
    auto img = Drawn<ByteImage>({"#.#.#"});
    // Height comes first in the constructor, while PixelAt takes x first. The pixels not set below
    // are expected to be 0.
    ByteImage mask(1, 5);
    mask.PixelAt(4, 0) = 255;  // label 3 x 255 wraps to 253
    EXPECT_EQ(ErrorOf([&] { BlobAnd(img, mask, Connected::FourConnected); }),
              "[BlobAnd] index error, probably cause mask image is not binary ??");
    // A mask value 2 under blob 1 marks blob 2 instead, without an error.
    auto again = Drawn<ByteImage>({"#.#.#"});
    // The product 1 x 2 = 2 marks the middle blob, so blob 1 is dropped although the mask lies on
    // it, and the survivor is written as 1.
    BlobAnd(again, Drawn<ByteImage>({"2...."}), Connected::FourConnected);
    EXPECT_EQ(Drawing(again), (std::vector<std::string>{"..1.."}));
}

// LabelAnd works on the labels already in the image and does not look for blobs. The mask hits 1
// at (1, 0), 5 at (4, 1) and 7 at (0, 2); label 3 is not hit and is cleared. The kept labels hold
// their values instead of becoming 1, and the image's connectivity stays as it was set.
TYPED_TEST(MaskCombinationTest, LabelAndKeepsHitLabelsWithTheirValues) {
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        auto img = Drawn<TypeParam>({"11..5", "...55", "7..33"});
        img.SetConnected(Connected::FourConnected);
        LabelAnd(img, Drawn<TypeParam>({".#...", "....#", "#...."}));
        EXPECT_EQ(Drawing(img), (std::vector<std::string>{"11..5", "...55", "7...."}));
        EXPECT_EQ(img.GetConnected(), Connected::FourConnected);
        // An image without labels is valid input, even under a full mask: each product is 0, which
        // stands for background and is in range.
        auto zeros = Drawn<TypeParam>({"...", "..."});
        LabelAnd(zeros, Drawn<TypeParam>({"###", "###"}));
        EXPECT_EQ(Drawing(zeros), (std::vector<std::string>{"...", "..."}));
    }
}

TYPED_TEST(MaskCombinationTest, LabelAndRefusals) {
    TypeParam empty;
    auto img = Drawn<TypeParam>({"12", "3."});
    const auto before = Drawing(img);
    EXPECT_EQ(ErrorOf([&] { LabelAnd(empty, img); }), "[LabelAnd] image is not initialised");
    // Unlike BlobAnd, which accepts the image as its own mask, LabelAnd refuses it.
    EXPECT_EQ(ErrorOf([&] { LabelAnd(img, img); }), "[LabelAnd] image and mask are the same image");
    // An uninitialised mask is reported here as a size mismatch, not with a message of its own as
    // in BlobAnd.
    EXPECT_EQ(ErrorOf([&] { LabelAnd(img, empty); }),
              "[LabelAnd] height and width of image and maskImage should be the same");
    // The mask value 2 lies on label 3, and 3 x 2 = 6 is above the largest label in the image.
    EXPECT_EQ(ErrorOf([&] { LabelAnd(img, Drawn<TypeParam>({"..", "2."})); }),
              "[LabelAnd] index error, probably cause mask image is not binary ??");
    EXPECT_EQ(Drawing(img), before);
}

// A label's size must not matter: 2000000000 sits in a four-pixel image and has to be cleared or
// kept like the 7 beside it.
TEST(MaskCombination, LabelAndOnASingleHugeLabel) {
    Int32Image img(2, 2), mask(2, 2);
    img.PixelAt(0, 0) = 2000000000;
    img.PixelAt(1, 1) = 7;
    mask.PixelAt(1, 1) = 1;
    LabelAnd(img, mask);
    EXPECT_EQ(korv_test::PixelsAsInts(img), (std::vector<int>{0, 0, 0, 7}));
    // The call above cleared this pixel, so the label is put back before the mask is made to hit
    // it.
    img.PixelAt(0, 0) = 2000000000;
    mask.PixelAt(0, 0) = 1;
    LabelAnd(img, mask);
    EXPECT_EQ(korv_test::PixelsAsInts(img), (std::vector<int>{2000000000, 0, 0, 7}));
    img.PixelAt(0, 1) = -5;  // below 0 under the mask
    mask.PixelAt(0, 1) = 1;
    EXPECT_EQ(ErrorOf([&] { LabelAnd(img, mask); }), "[LabelAnd] index error, probably cause mask image is not binary ??");
}

// The image continues past its border with copies of its edge pixels, so a full image counts 8 or
// 4 everywhere. NotConnected counts as FourConnected does. Background pixels stay 0 whatever
// surrounds them. In the last case pixel (0, 0) gets three copies above it, one to its left, and
// its own neighbours (1, 0) and (1, 1), which makes 6.
TYPED_TEST(MaskCombinationTest, NeighbourCounts) {
    struct Case {
        Connected connected;
        std::vector<std::string> src, counts;
    };
    const Case cases[] = {
        {Connected::EightConnected, {"###", "###"}, {"888", "888"}},
        {Connected::FourConnected, {"###", "###"}, {"444", "444"}},
        {Connected::NotConnected, {"###", "###"}, {"444", "444"}},
        // Edge copies count: 3 (8) or 2 (4) in a corner, 1 on an edge, 0 inside.
        {Connected::EightConnected, {"#....", ".....", "..#..", ".....", "...#."}, {"3....", ".....", ".....", ".....", "...1."}},
        {Connected::FourConnected, {"#....", ".....", "..#..", ".....", "...#."}, {"2....", ".....", ".....", ".....", "...1."}},
        {Connected::EightConnected, {"##.", ".#."}, {"64.", ".3."}},
    };
    for (const Case& c : cases)
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            // The size matches none of the sources, so the call has to resize dest.
            TypeParam dest(7, 7);
            NrOfNeighbours(Drawn<TypeParam>(c.src), dest, c.connected);
            EXPECT_EQ(Drawing(dest), c.counts);
        }
}

// The result for a pixel s is (10 * s + neighbours - 10) * s in the pixel type. For s = 1 the tens
// cancel and the plain count is left, so the counts hold for images of 0 and 1.
TYPED_TEST(MaskCombinationTest, NeighbourCountsOfOtherValuesWrap) {
    using T = typename TypeParam::PixelType;
    // s = 2 alone in a 3x3 (8): (10*2 + 0 - 10) * 2 = 20; the background stays 0.
    auto src = Drawn<TypeParam>({"...", ".2.", "..."});
    TypeParam dest;
    NrOfNeighbours(src, dest, Connected::EightConnected);
    EXPECT_EQ(dest.PixelAt(1, 1), T(20));
    EXPECT_EQ(dest.PixelAt(0, 0), T(0));
    // The refusal carries the name of the convolution beneath, not of NrOfNeighbours, so this text
    // depends on that call being made.
    EXPECT_EQ(ErrorOf([&] { NrOfNeighbours(src, src, Connected::EightConnected); }),
              "[Convolution] src and dest are the same image");
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { NrOfNeighbours(empty, dest, Connected::EightConnected); }),
              "[NrOfNeighbours] src is not initialised");
}

// On a larger random image the hits collected by all threads keep exactly the blobs the mask
// meets, as a flood fill finds them.
TEST(MaskCombination, BlobAndOnARandomImageMatchesFloodFill) {
    const auto input = korv_test::RandomBinary<Int32Image>(200, 150, 0.55, 7);
    const auto mask = korv_test::RandomBinary<Int32Image>(200, 150, 0.002, 8);
    int count = 0;
    const auto labels = korv_test::FloodLabels(input, true, count);
    // Labels run from 1 to count, and slot 0 takes the mask pixels that fall on background; the
    // loop for expected tests the label against 0, so that slot never keeps a pixel.
    std::vector<char> hit(static_cast<std::size_t>(count) + 1, 0);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (mask.GetFirstPixelPtr()[i] != 0) hit[labels[i]] = 1;
    std::vector<int> expected(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) expected[i] = labels[i] != 0 && hit[labels[i]] ? 1 : 0;
    // BlobAnd multiplies labels by mask values, so the mask is reduced to 0 and 1 first; another
    // value could mark a wrong blob or raise the index error.
    Int32Image binaryMask(mask);
    for (std::int64_t i = 0; i < binaryMask.NrPixels(); ++i)
        binaryMask.GetFirstPixelPtr()[i] = binaryMask.GetFirstPixelPtr()[i] != 0;
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        Int32Image img(input);
        BlobAnd(img, binaryMask, Connected::EightConnected);
        EXPECT_EQ(korv_test::PixelsAsInts(img), expected);
    }
}
