/*
 * Checks the boundary tracer against chains worked out by hand and against a simple second tracer
 * run on random blobs. Small drawings become images, get labelled, and are traced from the blob's
 * first pixel in raster order; the resulting chain is then compared code by code and turned into
 * points, a length and a longest line. Labelling has to come before tracing, because the tracer
 * takes its connectivity from the image and refuses one that has none set. Blobs also have to stay
 * off the outermost rows and columns, which is why drawings and random images carry an empty
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/chain_code.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawn;
using korv_test::ErrorOf;

namespace {
// Labels the drawing (which carries its own frame of '.') and traces the blob of `label` from
// its first pixel.
template <class Img = Int32Image>
ChainCode TraceOf(const std::vector<std::string>& rows, Connected connected, int label = 1) {
    auto img = Drawn<Img>(rows);
    LabelBlobs(img, connected);
    // The negative x means "not found yet" and ends both loops at the first hit. Raster order
    // matters: nothing of the blob lies above this pixel or to its left in the same row, so the
    // expected chains have one fixed starting point.
    XYCoord first{-1, -1};
    for (std::int32_t y = 0; y < img.GetHeight() && first.x < 0; ++y)
        for (std::int32_t x = 0; x < img.GetWidth() && first.x < 0; ++x)
            if (img.PixelAt(x, y) == label) first = {x, y};
    ChainCode chain;
    TrackBoundary(img, label, first, chain);
    return chain;
}

// One drawing with its expected chain. A closed chain has as many codes as boundary steps, the
// last one leading back to the start.
struct TraceCase {
    const char* what;
    Connected connected;
    std::vector<std::string> rows;
    std::vector<std::int32_t> codes;
    double length;
};

// Codes turn clockwise from east with y pointing down: in steps of 45 degrees for 8-connected
// chains (2 is down, 4 is left), of 90 degrees for 4-connected ones (1 is down, 2 is left). An
// 8-connected length counts 0.948 for an even code and 1.343 for an odd, diagonal one; a
// 4-connected step counts 1. So the diagonal pair {1, 5} gives 2 * 1.343 = 2.686.
const std::vector<TraceCase> kTraceCases = {
    {"one pixel", Connected::EightConnected, {"...", ".#.", "..."}, {}, 0.0},
    {"side by side", Connected::EightConnected, {"....", ".##.", "...."}, {0, 4}, 1.896},
    {"one above the other", Connected::EightConnected, {"...", ".#.", ".#.", "..."}, {2, 6}, 1.896},
    {"2x2, 8", Connected::EightConnected, {"....", ".##.", ".##.", "...."}, {0, 2, 4, 6}, 3.792},
    {"2x2, 4", Connected::FourConnected, {"....", ".##.", ".##.", "...."}, {0, 1, 2, 3}, 4.0},
    {"diagonal pair", Connected::EightConnected, {"....", ".#..", "..#.", "...."}, {1, 5}, 2.686},
    {"line of four", Connected::EightConnected, {"......", ".####.", "......"}, {0, 0, 0, 4, 4, 4}, 6 * 0.948},
    {"V passes its start twice", Connected::EightConnected, {".....", "..#..", ".#.#.", "....."}, {1, 5, 3, 7},
     4 * 1.343},
    {"a hole adds nothing", Connected::EightConnected, {".....", ".###.", ".#.#.", ".###.", "....."},
     {0, 0, 2, 2, 4, 4, 6, 6}, 8 * 0.948},
    {"ring traced with 4", Connected::FourConnected, {".....", ".###.", ".#.#.", ".###.", "....."},
     {0, 0, 1, 1, 2, 2, 3, 3}, 8.0},
    {"squares joined at a corner pixel", Connected::EightConnected,
     {"........", ".##.....", ".##.....", "...#....", "....##..", "....##..", "........"},
     {0, 2, 1, 1, 0, 2, 4, 6, 5, 5, 4, 6}, 8 * 0.948 + 4 * 1.343},
};
}  // namespace

TEST(TrackBoundary, ChainsOfSmallShapes) {
    for (const TraceCase& c : kTraceCases) {
        const ChainCode chain = TraceOf(c.rows, c.connected);
        EXPECT_EQ(chain.codes, c.codes) << c.what;
        EXPECT_EQ(chain.type, c.connected == Connected::EightConnected ? ChainCodeType::ChainCode8
                                                                       : ChainCodeType::ChainCode4) << c.what;
        EXPECT_DOUBLE_EQ(ChainCodeLength(chain), c.length) << c.what;
        XYCoordTab points;
        // One point per code: the return to the start is not repeated as a closing point.
        EXPECT_EQ(ChainCodeToXYCoordTab(chain, points), static_cast<int>(c.codes.size())) << c.what;
        // A one-pixel blob has no codes and so no points, and front() on an empty vector is
        // undefined.
        if (!points.empty()) {
            EXPECT_EQ(points.front(), chain.start) << c.what;
        }
    }
}

TEST(TrackBoundary, AllTypesReadTheirLabelsWidened) {
    const std::vector<std::string> rows = {"....", ".##.", ".##.", "...."};
    EXPECT_EQ(TraceOf<ByteImage>(rows, Connected::EightConnected).codes, (std::vector<std::int32_t>{0, 2, 4, 6}));
    EXPECT_EQ(TraceOf<Int8Image>(rows, Connected::EightConnected).codes, (std::vector<std::int32_t>{0, 2, 4, 6}));
    EXPECT_EQ(TraceOf<Int16Image>(rows, Connected::FourConnected).codes, (std::vector<std::int32_t>{0, 1, 2, 3}));
    // 200 in a ByteImage is label 200, not -56.
    ByteImage bytes = Drawn<ByteImage>({"....", ".##.", "...."});
    bytes.PixelAt(1, 1) = bytes.PixelAt(2, 1) = 200;
    // The label is written by hand here, without LabelBlobs, so the connectivity must be set by
    // hand too or the tracer refuses the image.
    bytes.SetConnected(Connected::EightConnected);
    ChainCode chain;
    TrackBoundary(bytes, 200, XYCoord{1, 1}, chain);
    EXPECT_EQ(chain.codes, (std::vector<std::int32_t>{0, 4}));
}

TEST(TrackBoundary, OnlyTheGivenLabelCounts) {
    // Label 2 lies against blob 1 (a labelled image as LabelBlobs never makes, but legal).
    auto img = Drawn<Int32Image>({".....", ".12..", ".12..", "....."});
    img.SetConnected(Connected::EightConnected);
    ChainCode chain;
    TrackBoundary(img, 1, XYCoord{1, 1}, chain);
    // Counting any non-zero pixel would trace the whole 2x2 square as {0, 2, 4, 6}; matching label
    // 1 alone leaves its left column, one step down and one up.
    EXPECT_EQ(chain.codes, (std::vector<std::int32_t>{2, 6}));
}

TEST(TrackBoundary, PointsAndLongestLine) {
    const ChainCode v = TraceOf({".....", "..#..", ".#.#.", "....."}, Connected::EightConnected);
    XYCoordTab points;
    ChainCodeToXYCoordTab(v, points);
    // The V's top pixel appears twice, since the path returns through it between the two arms.
    EXPECT_EQ(points, (XYCoordTab{{2, 1}, {3, 2}, {2, 1}, {1, 2}}));
    const auto [a, b] = ChainCodeLongestLine(v);
    EXPECT_EQ(a, (XYCoord{3, 2}));
    EXPECT_EQ(b, (XYCoord{1, 2}));
    const ChainCode square = TraceOf({"....", ".##.", ".##.", "...."}, Connected::EightConnected);
    const auto [c, d] = ChainCodeLongestLine(square);
    // Both diagonals of the square are equally long; the pair met first along the chain, (1,1) and
    // (2,2), is expected.
    EXPECT_EQ(c, (XYCoord{1, 1}));
    EXPECT_EQ(d, (XYCoord{2, 2}));
    ChainCode dot;
    // The table still holds the V's four points, so this also shows that an empty chain clears it.
    EXPECT_EQ(ChainCodeToXYCoordTab(dot, points), 0);
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(ErrorOf([&] { ChainCodeLongestLine(dot); }), "[LongestLineBetweenCoords] empty table with coordinates");
}

TEST(TrackBoundary, Refusals) {
    ChainCode chain;
    // A marker code: finding it intact after the first refusal shows that the label test comes
    // before any change to the chain.
    chain.codes = {7};
    auto unlabelled = Drawn<Int16Image>({"...", ".#.", "..."});
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(unlabelled, 1, XYCoord{1, 1}, chain); }), "[TrackBoundary] image is not labeled");
    EXPECT_EQ(chain.codes, (std::vector<std::int32_t>{7}));
    Int16Image empty;
    // Setting the connectivity on an image without pixels gets past the "not labeled" test, so the
    // check inside each connectivity's own tracer is reached.
    empty.SetConnected(Connected::EightConnected);
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(empty, 1, XYCoord{0, 0}, chain); }), "[TrackBoundaryCC8] image is not initialised");
    empty.SetConnected(Connected::FourConnected);
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(empty, 1, XYCoord{0, 0}, chain); }), "[TrackBoundaryCC4] image is not initialised");
    // A start without the label, and a blob that reaches the frame, are refused, never read past.
    auto framed = Drawn<Int16Image>({"...", ".#.", "..."});
    framed.SetConnected(Connected::EightConnected);
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(framed, 2, XYCoord{1, 1}, chain); }),
              "[TrackBoundaryCC8] image is not a labeled 8 connected image");
    // The blob fills the last column, x = 3, so its right end has no frame pixel beside it.
    auto edge = Drawn<Int16Image>({"....", ".###", "...."});
    edge.SetConnected(Connected::FourConnected);
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(edge, 1, XYCoord{1, 1}, chain); }),
              "[TrackBoundaryCC4] image is not a labeled 4 connected image");
    EXPECT_EQ(ErrorOf([&] { TrackBoundary(edge, 1, XYCoord{0, 0}, chain); }),
              "[TrackBoundaryCC4] image is not a labeled 4 connected image");
}

TEST(ChainCodeNames, WordsOfTheThreeEnums) {
    EXPECT_EQ(QZ_Util::EnumToStr(ChainCode8Dir::CC8_NE), "CC8_NE");
    EXPECT_EQ(QZ_Util::StrToEnum<ChainCode4Dir>("CC4_N"), 3);
    EXPECT_EQ(QZ_Util::EnumToStr(ChainCodeType::ChainCode4), "ChainCode4");
}

namespace {
// The plain tracer: from the start, the first neighbour with the label in the turning order,
// every direction reduced modulo the count; stops on stepping from the start to the second
// pixel again.
std::vector<std::int32_t> PlainTrace(const Int32Image& img, int label, XYCoord start, bool eight) {
    const int n = eight ? 8 : 4;
    const int dx8[] = {1, 1, 0, -1, -1, -1, 0, 1}, dy8[] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dx4[] = {1, 0, -1, 0}, dy4[] = {0, 1, 0, -1};
    auto dx = [&](int d) { return eight ? dx8[d] : dx4[d]; };
    auto dy = [&](int d) { return eight ? dy8[d] : dy4[d]; };
    // Reads without a bounds check, so the blob must not touch the image border.
    auto has = [&](XYCoord p, int d) { return img.PixelAt(p.x + dx(d), p.y + dy(d)) == label; };
    std::vector<std::int32_t> codes;
    int d = -1;
    // The search begins at up-left (5) or up (3), directions that cannot hold the label when the
    // start is the blob's first pixel. If all n directions fail, d stays -1: a single pixel, with
    // an empty chain.
    for (int k = 0; k < n && d < 0; ++k)
        if (has(start, ((eight ? 5 : 3) + k) % n)) d = ((eight ? 5 : 3) + k) % n;
    if (d < 0) return codes;
    XYCoord cur{start.x + dx(d), start.y + dy(d)};
    const XYCoord second = cur;
    codes.push_back(d);
    for (;;) {
        const XYCoord from = cur;
        // Turns back from the last step before searching clockwise: one place after a straight
        // code, two after a diagonal one, one for 4-connected. Codes 0 and 1 both resume at 7. The
        // search on the next line must end, because the pixel just left carries the label and lies
        // within the n directions.
        const int first = eight ? (d % 2 == 0 ? (d + 7) % 8 : (d + 6) % 8) : (d + 3) % 4;
        int k = 0;
        while (!has(cur, (first + k) % n)) ++k;
        d = (first + k) % n;
        codes.push_back(d);
        cur = {cur.x + dx(d), cur.y + dy(d)};
        // Reaching the start is not enough to stop: the V would end after {1, 5} with its left arm
        // missing. Repeating the first step, start to second pixel, closes the path. That step has
        // been pushed again by then, so it is removed: a pair side by side collects {0, 4, 0} and
        // returns {0, 4}.
        if (from == start && cur == second) {
            codes.pop_back();
            return codes;
        }
    }
}
}  // namespace

// Every blob of random images (one-pixel blobs, holes, blobs on the frame's inner edge, lines,
// blobs that pass their start more than once), both connectivities, against the plain tracer.
TEST(TrackBoundary, BlobsOfRandomImagesAsThePlainTracer) {
    for (const double density : {0.25, 0.5, 0.7})
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            const int side = 40;
            Int32Image img = korv_test::RandomBinary<Int32Image>(side, side, density, 17);
            // Clears the frame before labelling, so that both tracers may look at all neighbours
            // of a blob pixel, and no blob is cut after it got its label.
            for (int k = 0; k < side; ++k)
                img.PixelAt(k, 0) = img.PixelAt(k, side - 1) = img.PixelAt(0, k) = img.PixelAt(side - 1, k) = 0;
            const int count = LabelBlobs(img, connected);
            // Indexed by label, with slot 0 for the background. The first unseen label met in this
            // raster scan is at its blob's first pixel, the start both tracers need.
            std::vector<bool> seen(static_cast<std::size_t>(count) + 1, false);
            for (std::int32_t y = 0; y < side; ++y)
                for (std::int32_t x = 0; x < side; ++x) {
                    const int label = img.PixelAt(x, y);
                    if (label == 0 || seen[label]) continue;
                    seen[label] = true;
                    ChainCode chain;
                    TrackBoundary(img, label, XYCoord{x, y}, chain);
                    EXPECT_EQ(chain.codes, PlainTrace(img, label, {x, y}, connected == Connected::EightConnected))
                        << "density " << density << " label " << label;
                }
        }
}
