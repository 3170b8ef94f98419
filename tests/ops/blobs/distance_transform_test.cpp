/*
 * Checks distance transforms that work in place: object pixels are replaced by their distance to
 * the zero pixels, in unit steps (DistanceT) or in weighted steps (EuclideanDistanceT). Unit steps
 * are compared with hand-drawn pictures, with a search over pixel pairs while the distances fit
 * the pixel type, and with a plain two-pass model where they wrap. Weighted steps are compared
 * with hand-computed values, and the masks behind them are checked on their own. Since a call
 * overwrites its image, the tests build a fresh image or keep a copy wherever the input is needed
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/distance_transform.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawing;
using korv_test::Drawn;
using korv_test::ErrorOf;

namespace {
template <class Img>
class ChamferTest : public ::testing::Test {};
TYPED_TEST_SUITE(ChamferTest, korv_test::BlobImageClasses);

struct UnitStepCase {
    const char* what;
    Connected connected;
    // One string per row: '.' is 0, '#' is 1 and a digit is its own value. Distances are drawn
    // with '1' rather than '#'.
    std::vector<std::string> image, distances;
};

// The image edge does not count as background, so "##.##" gives 21.12 and an image without a zero
// pixel becomes all 0; a single pixel instead keeps its value. In the 3 x 5 fixtures the
// bottom-right pixel is 4 columns and 2 rows from the zero: 4 + 2 = 6 when four-connected, max(4,
// 2) = 4 when eight-connected.
const std::vector<UnitStepCase> kUnitStepCases = {
    {"one pixel is left alone", Connected::FourConnected, {"5"}, {"5"}},
    {"row: the ends are not background", Connected::EightConnected, {"##.##"}, {"21.12"}},
    {"row, four", Connected::FourConnected, {".####"}, {".1234"}},
    {"column, eight", Connected::EightConnected, {".", "#", "#", "#", "#"}, {".", "1", "2", "3", "4"}},
    {"row without background", Connected::FourConnected, {"###"}, {"..."}},
    {"zero centre, four", Connected::FourConnected, {"###", "#.#", "###"}, {"212", "1.1", "212"}},
    {"zero centre, NotConnected as four", Connected::NotConnected, {"###", "#.#", "###"}, {"212", "1.1", "212"}},
    {"zero centre, eight", Connected::EightConnected, {"###", "#.#", "###"}, {"111", "1.1", "111"}},
    {"no background", Connected::EightConnected, {"##", "##"}, {"..", ".."}},
    {"far from the top-left zero, four", Connected::FourConnected,
     {".####", "#####", "#####"}, {".1234", "12345", "23456"}},
    {"far from the top-left zero, eight", Connected::EightConnected,
     {".####", "#####", "#####"}, {".1234", "11234", "22234"}},
    {"only the top-right pixel is background", Connected::EightConnected,
     {"##.", "###", "###", "###", "###", "###"}, {"21.", "211", "222", "333", "444", "555"}},
};

// City-block or chessboard distance to the nearest zero pixel, by looking at every pair.
std::vector<int> BruteUnitSteps(const std::vector<int>& pixels, int h, int w, bool eight) {
    // Zero pixels, and all pixels of an image without background, keep this initial 0.
    std::vector<int> out(pixels.size(), 0);
    bool anyZero = std::find(pixels.begin(), pixels.end(), 0) != pixels.end();
    for (int p = 0; p < h * w; ++p) {
        // Without the anyZero test an image with no zero pixel would report the start value of
        // best as its distance.
        if (pixels[p] == 0 || !anyZero) continue;
        int best = 1 << 30;
        for (int q = 0; q < h * w; ++q) {
            if (pixels[q] != 0) continue;
            // The index splits into column p % w and row p / w. With w = 3, p = 5 and q = 0 the
            // offsets are dx = 2 and dy = 1, so the distance is 2 for eight and 3 for four.
            const int dx = std::abs(p % w - q % w), dy = std::abs(p / w - q / w);
            best = std::min(best, eight ? std::max(dx, dy) : dx + dy);
        }
        out[p] = best;
    }
    return out;
}

// A chamfer-weight image: ones with one zero at the centre, large enough that the unvisited
// band never comes into play near the centre.
template <class Img>
Img CentreZero(int size) {
    Img img(size, size);
    std::fill_n(img.GetFirstPixelPtr(), img.NrPixels(), typename Img::PixelType(1));
    // An even size has no exact centre: size 6 puts the zero at (3, 3), with three pixels before
    // it and two after it.
    img.PixelAt(size / 2, size / 2) = 0;
    return img;
}
}  // namespace

TYPED_TEST(ChamferTest, UnitStepsOnFixtures) {
    for (const UnitStepCase& c : kUnitStepCases) {
        auto img = Drawn<TypeParam>(c.image);
        DistanceT(img, c.connected);
        EXPECT_EQ(Drawing(img), c.distances) << c.what;
    }
}

// Wherever the distances fit the type, they are the exact city-block and chessboard distances.
TYPED_TEST(ChamferTest, UnitStepsEqualBruteForce) {
    struct Size { int h, w; };
    // The longest possible city-block distance here is 39 + 5 = 44, in the 40 x 6 image, so even a
    // signed byte holds the results. A 1 x 1 size must stay out: DistanceT leaves a lone pixel
    // alone, while the brute force would give 0.
    for (const Size size : {Size{1, 9}, Size{9, 1}, Size{2, 2}, Size{7, 3}, Size{3, 9}, Size{12, 15}, Size{40, 6}})
        for (double density : {0.5, 0.9, 0.99})
            for (Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                // The seed depends on the height only, so both connectivities get the same source
                // image. The source stays const because the brute force needs it after DistanceT
                // has overwritten img.
                const auto src = korv_test::RandomBinary<TypeParam>(size.h, size.w, density, 7u + size.h);
                auto img = src;
                DistanceT(img, connected);
                std::vector<int> binary = korv_test::PixelsAsInts(src);
                for (int& v : binary) v = v != 0;
                EXPECT_EQ(korv_test::PixelsAsInts(img),
                          BruteUnitSteps(binary, size.h, size.w, connected == Connected::EightConnected))
                    << size.h << "x" << size.w << " density " << density;
            }
}

TEST(EuclideanDistanceMasks, WeightsAndLayout) {
    struct Case {
        double precision, ydivx;
        EDTMask mask;
        std::vector<int> forward;  // row by row, origin in the centre
    };
    // A weight is precision * sqrt(dx^2 + (ydivx * dy)^2), rounded to the nearest integer. For
    // precision 10 and ydivx 2, the step of one column and two rows gives 10 * sqrt(1 + 16) =
    // 41.2, stored as 41. Entries from the origin onwards are 0, as are steps that only repeat a
    // shorter one, such as two columns along the row.
    const Case cases[] = {
        {10, 1, EDTMask::EDTMask3x3, {14, 10, 14, 10, 0, 0, 0, 0, 0}},
        {10, 2, EDTMask::EDTMask3x3, {22, 20, 22, 10, 0, 0, 0, 0, 0}},
        {10, 1, EDTMask::EDTMask5x5,
         {0, 22, 0, 22, 0, 22, 14, 10, 14, 22, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {10, 1, EDTMask::EDTMask7x7,
         {0,  36, 32, 0,  32, 36, 0,  36, 0,  22, 0,  22, 0,  36, 32, 22, 14, 10, 14, 22, 32, 0, 0, 10, 0,
          0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0}},
        {10, 2, EDTMask::EDTMask7x7,
         {0,  63, 61, 0,  61, 63, 0,  50, 0,  41, 0,  41, 0,  50, 36, 28, 22, 20, 22, 28, 36, 0, 0, 10, 0,
          0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0}},
    };
    for (const Case& c : cases) {
        Mask<int> forward, backward;
        EuclideanDistanceMasks(c.mask, c.precision, c.ydivx, forward, backward);
        EXPECT_EQ(forward.values, c.forward) << c.precision << " " << c.ydivx;
        // The masks are square with an odd side, so n / 2 is the middle: 1, 2 or 3 for sides 3, 5
        // and 7.
        const int n = forward.width, r = n / 2;
        EXPECT_EQ(forward.orgX, r);
        EXPECT_EQ(backward.orgY, r);
        // Reversing the row-by-row list moves entry (x, y) to (n - 1 - x, n - 1 - y), which is a
        // half turn about the centre.
        std::vector<int> turned(forward.values.rbegin(), forward.values.rend());
        EXPECT_EQ(backward.values, turned) << "the backward mask is the forward one turned through 180 degrees";
    }
}

TYPED_TEST(ChamferTest, EuclideanOnHandComputedFixtures) {
    const std::vector<std::string> block = {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
    auto img = Drawn<TypeParam>(block);
    EuclideanDistanceT(img, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 10, 1);
    // The 5 x 5 block without its zero frame. Its centre is three straight steps from the frame,
    // hence 30; the corners touch the frame directly and get 10.
    const std::vector<int> inner = {10, 10, 10, 10, 10, 10, 20, 20, 20, 10, 10, 20, 30, 20, 10,
                                    10, 20, 20, 20, 10, 10, 10, 10, 10, 10};
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 6; ++x) EXPECT_EQ(img.PixelAt(x, y), inner[(y - 1) * 5 + x - 1]) << x << "," << y;

    // The outer ring is not visited and keeps 1; the next ring is one step from it.
    auto ring = CentreZero<TypeParam>(7);
    EuclideanDistanceT(ring, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 10, 1);
    // Letters continue after 9: a is 10, b is 11 and e is 14. The b ring is 1 + 10 from the
    // unvisited edge, which beats the 20 of two straight steps from the zero.
    const std::vector<std::string> expected = {"1111111", "1bbbbb1", "1beaeb1", "1ba.ab1", "1beaeb1", "1bbbbb1", "1111111"};
    EXPECT_EQ(Drawing(ring), expected);
    auto scaled = CentreZero<TypeParam>(7);
    EuclideanDistanceT(scaled, EDTMask::EDTMask3x3, EDTScale::ScaleEDT, 10, 1);
    // Scaling divides with rounding and drops the fraction: (14 + 4.5) / 10 and (11 + 4.5) / 10
    // both give 1, while the edge value 1 becomes 5.5 / 10, that is 0.
    const std::vector<std::string> scaledRows = {".......", ".11111.", ".11111.", ".11.11.", ".11111.", ".11111.", "......."};
    EXPECT_EQ(Drawing(scaled), scaledRows);
}

// Steps from a lone zero pixel: the larger masks know the knight's and longer moves, ydivx
// stretches the vertical steps.
TEST(EuclideanDistance, StepsFromALoneZeroPixel) {
    struct Case {
        EDTMask mask;
        double ydivx;
        EDTScale scale;
        int dx, dy, value;
    };
    // Values are sums of mask steps. With the 3 x 3 mask (3, -2) takes two diagonals and one
    // straight step, 14 + 14 + 10 = 38. With the 7 x 7 mask (5, 2) splits into (3, 1) and (2, 1),
    // 32 + 22 = 54. Scaling turns 36 into (36 + 4.5) / 10 = 4.
    const Case cases[] = {
        {EDTMask::EDTMask3x3, 1, EDTScale::NoScaleEDT, 1, 0, 10},  {EDTMask::EDTMask3x3, 1, EDTScale::NoScaleEDT, 1, 1, 14},
        {EDTMask::EDTMask3x3, 1, EDTScale::NoScaleEDT, 2, 1, 24},  {EDTMask::EDTMask3x3, 1, EDTScale::NoScaleEDT, -3, 1, 34},
        {EDTMask::EDTMask3x3, 1, EDTScale::NoScaleEDT, 3, -2, 38}, {EDTMask::EDTMask5x5, 1, EDTScale::NoScaleEDT, 2, 1, 22},
        {EDTMask::EDTMask5x5, 1, EDTScale::NoScaleEDT, -1, -2, 22}, {EDTMask::EDTMask5x5, 1, EDTScale::NoScaleEDT, 3, 1, 32},
        {EDTMask::EDTMask5x5, 1, EDTScale::NoScaleEDT, 3, 2, 36},  {EDTMask::EDTMask7x7, 1, EDTScale::NoScaleEDT, 3, 1, 32},
        {EDTMask::EDTMask7x7, 1, EDTScale::NoScaleEDT, -2, 3, 36}, {EDTMask::EDTMask7x7, 1, EDTScale::NoScaleEDT, 5, 2, 54},
        {EDTMask::EDTMask3x3, 2, EDTScale::NoScaleEDT, 0, 1, 20},  {EDTMask::EDTMask3x3, 2, EDTScale::NoScaleEDT, 2, -1, 32},
        {EDTMask::EDTMask5x5, 2, EDTScale::NoScaleEDT, 2, -1, 28}, {EDTMask::EDTMask5x5, 1, EDTScale::ScaleEDT, 2, 1, 2},
        {EDTMask::EDTMask7x7, 1, EDTScale::ScaleEDT, 3, 2, 4},
    };
    for (const Case& c : cases) {
        // At size 41 the zero lies at (20, 20), so a path from the unvisited edge costs far more
        // than the largest value tested, 54. Int32 pixels keep the sums from wrapping.
        auto img = CentreZero<Int32Image>(41);
        EuclideanDistanceT(img, c.mask, c.scale, 10, c.ydivx);
        EXPECT_EQ(img.PixelAt(20 + c.dx, 20 + c.dy), c.value)
            << static_cast<int>(c.mask) << " ydivx " << c.ydivx << " (" << c.dx << "," << c.dy << ")";
    }
}

// Weights enter the 8-bit sums by their low bits: precision 300 steps by 44 in a byte.
TEST(EuclideanDistance, WeightsEnterByTheirLowBits) {
    auto bytes = CentreZero<ByteImage>(5);
    EuclideanDistanceT(bytes, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 300, 1);
    // 300 - 256 = 44, and the detour over the unvisited edge costs 1 + 44, so the direct step from
    // the zero wins.
    EXPECT_EQ(bytes.PixelAt(2, 1), 44);
    EXPECT_EQ(bytes.PixelAt(3, 2), 44);
    auto shorts = CentreZero<Int16Image>(5);
    EuclideanDistanceT(shorts, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 300, 1);
    EXPECT_EQ(shorts.PixelAt(2, 1), 300);
    EXPECT_EQ(shorts.PixelAt(3, 2), 300);
}

TYPED_TEST(ChamferTest, SmallerThanTheMask) {
    auto img = Drawn<TypeParam>({"9.", "9f"});
    // A 2 x 2 image consists of edge pixels only, so the mask visits none of them and the values
    // stay as drawn. That is why the scaled call below can start from the same image.
    EuclideanDistanceT(img, EDTMask::EDTMask3x3, EDTScale::NoScaleEDT, 10, 1);
    EXPECT_EQ(Drawing(img), (std::vector<std::string>{"9.", "9f"}));
    // The division still applies: (15 + 4.5) / 10 and (9 + 4.5) / 10.
    EuclideanDistanceT(img, EDTMask::EDTMask3x3, EDTScale::ScaleEDT, 10, 1);
    EXPECT_EQ(Drawing(img), (std::vector<std::string>{"1.", "11"}));
}

TYPED_TEST(ChamferTest, RefusalsLeaveTheImageUnchanged) {
    const Mask<int> three(3, 3, 1), five(5, 5, 1), empty;
    // One coordinate of the origin is 3, just past the valid range 0 to 2 of a 3 x 3 mask.
    const Mask<int> outside(3, 3, 3, 1, std::vector<int>(9, 1));
    const TypeParam none;
    struct Case {
        const char* error;
        std::function<void(TypeParam&)> call;
    };
    // The mask errors are tried with the bad mask in either position. The calls on an
    // uninitialised image create their own and ignore the argument.
    const Case cases[] = {
        {"[DistanceT] image is not initialised", [](TypeParam&) { TypeParam n; DistanceT(n, Connected::FourConnected); }},
        {"[DistanceT] image is not initialised", [&](TypeParam&) { TypeParam n; DistanceT(n, three, three); }},
        {"[DistanceT]  mask.size == 0", [&](TypeParam& img) { DistanceT(img, three, empty); }},
        {"[DistanceT]  mask.size == 0", [&](TypeParam& img) { DistanceT(img, empty, three); }},
        {"[DistanceT] height and width of both masks should be the same", [&](TypeParam& img) { DistanceT(img, three, five); }},
        {"[InitMaskOffsetTab] origin of mask is outside of mask", [&](TypeParam& img) { DistanceT(img, three, outside); }},
        {"[EuclideanDistanceT] image is not initialised",
         [](TypeParam&) { TypeParam n; EuclideanDistanceT(n, EDTMask::EDTMask3x3, EDTScale::ScaleEDT, 10, 1); }},
        {"[EuclideanDistanceT] invalid mask parameter",
         [](TypeParam& img) { EuclideanDistanceT(img, static_cast<EDTMask>(3), EDTScale::ScaleEDT, 10, 1); }},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that a change made by one refused call cannot carry over
        // into the next comparison.
        auto img = CentreZero<TypeParam>(6);
        EXPECT_EQ(ErrorOf([&] { c.call(img); }), c.error);
        EXPECT_EQ(Drawing(img), Drawing(CentreZero<TypeParam>(6))) << c.error;
    }
}

TEST(EuclideanDistance, MaskAndScaleWords) {
    std::istringstream words("EDTMask7x7 ScaleEDT EDTMask9x9");
    EDTMask mask{};
    EDTScale scale{};
    words >> mask >> scale;
    EXPECT_EQ(mask, EDTMask::EDTMask7x7);
    EXPECT_EQ(scale, EDTScale::ScaleEDT);
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { words >> mask; }),
              "[StrToEnum] illegal value for parameter, value = EDTMask9x9");
    // The rejected word also leaves the stream bad, so later reads from it fail until its state is
    // cleared.
    EXPECT_TRUE(words.bad());
    EXPECT_EQ(QZ_Util::EnumToStr(EDTScale::NoScaleEDT), "NoScaleEDT");
}

namespace {
// The unit-step passes pixel by pixel as the rules state them, sums wrapping in the pixel type;
// the image has a zero pixel and at least two rows and columns.
template <class T>
void PlainUnitPasses(std::vector<T>& p, int h, int w, bool eight) {
    // Adding in unsigned avoids signed overflow; the cast then keeps the low bits, so 255 becomes
    // 0 in a byte and 127 becomes -128 in a signed byte.
    auto inc = [](T a) { return static_cast<T>(static_cast<unsigned>(a) + 1u); };
    auto at = [&](int y, int x) -> T& { return p[static_cast<std::size_t>(y) * w + x]; };
    // The top-left pixel starts at its distance to the nearest zero pixel.
    int start = 1 << 30;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(y, x) == 0) start = std::min(start, eight ? std::max(x, y) : x + y);
    // The start distance is narrowed as well: 269 becomes 13 in a byte. A zero in the corner stays
    // 0.
    if (at(0, 0) != 0) at(0, 0) = static_cast<T>(start);
    // In the first row, and in the first column below, a pixel changes only if it is not already
    // greater than its neighbour. After a 3, a pixel of 1 becomes 4 but a pixel of 9 stays 9.
    for (int x = 1; x < w; ++x)
        if (at(0, x) != 0 && !(at(0, x) > at(0, x - 1))) at(0, x) = inc(at(0, x - 1));
    for (int y = 1; y < h; ++y) {
        const T m = eight ? std::min(at(y - 1, 0), at(y - 1, 1)) : at(y - 1, 0);
        if (at(y, 0) != 0 && !(at(y, 0) > m)) at(y, 0) = inc(m);
        for (int x = 1; x < w; ++x) {
            if (at(y, x) == 0) continue;
            // Away from the first row and column the old value is ignored unless it is 0. The left
            // pixel and the row above must already hold their new values, so the scan order
            // matters.
            T m = std::min(at(y, x - 1), at(y - 1, x));
            if (eight) m = std::min(m, at(y - 1, x - 1));
            if (eight && x + 1 < w) m = std::min(m, at(y - 1, x + 1));
            at(y, x) = inc(m);
        }
    }
    // The return pass only lowers values. A pixel whose sum wrapped to 0 in the first pass counts
    // as background here and is not changed.
    auto lower = [](T& pixel, T candidate) {
        if (pixel != 0 && candidate < pixel) pixel = candidate;
    };
    // The bottom-right pixel has no neighbour later in scan order, so this pass starts one pixel
    // to its left and runs backwards.
    for (int x = w - 2; x >= 0; --x) lower(at(h - 1, x), inc(at(h - 1, x + 1)));
    for (int y = h - 2; y >= 0; --y) {
        lower(at(y, w - 1), inc(eight ? std::min(at(y + 1, w - 1), at(y + 1, w - 2)) : at(y + 1, w - 1)));
        for (int x = w - 2; x >= 0; --x) {
            T m = std::min(at(y + 1, x), at(y, x + 1));
            // At x = 0 there is no pixel below left, so m stands in for it and leaves the minimum
            // unchanged.
            if (eight) m = std::min({m, at(y + 1, x + 1), x > 0 ? at(y + 1, x - 1) : m});
            lower(at(y, x), inc(m));
        }
    }
}
}  // namespace

// Any pixel values (object pixels not only 1) and objects far enough from the background that
// the distances wrap in the 8-bit types: pixel for pixel what the rules give.
TYPED_TEST(ChamferTest, UnitStepsFollowTheRulesWhereSumsWrap) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int h, w;
        bool anyValues;  // object pixels of any value, else 1
        int zeros;       // zero pixels placed at random, at least one
    };
    std::uint32_t state = 99;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    // With one zero in 300 rows, some row is at least 150 steps away, beyond the 127 of a signed
    // byte.
    for (const Case c : {Case{2, 2, true, 1}, Case{3, 17, true, 4}, Case{17, 3, false, 2}, Case{40, 70, true, 30},
                         Case{300, 20, false, 1}, Case{270, 270, false, 1}, Case{270, 270, true, 3}})
        for (Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            TypeParam img(c.h, c.w);
            std::vector<T> pixels(static_cast<std::size_t>(c.h) * c.w);
            for (T& v : pixels) {
                // The shift discards the lowest bits, which repeat with short periods in this kind
                // of generator. Narrowing can still produce 0, so the next line turns that into 1
                // and leaves the zeros to the loop below.
                v = c.anyValues ? static_cast<T>(next() >> 8) : T(1);
                if (v == 0) v = T(1);
            }
            // Two draws may hit the same pixel, so c.zeros is an upper limit.
            for (int k = 0; k < c.zeros; ++k) pixels[(next() >> 4) % pixels.size()] = 0;
            std::copy(pixels.begin(), pixels.end(), img.GetFirstPixelPtr());
            DistanceT(img, connected);
            // Turns pixels, until now a copy of the input, into the expected result.
            PlainUnitPasses(pixels, c.h, c.w, connected == Connected::EightConnected);
            EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), img.GetFirstPixelPtr()))
                << c.h << "x" << c.w << (c.anyValues ? " any values" : " ones")
                << (connected == Connected::EightConnected ? " eight" : " four");
        }
}
