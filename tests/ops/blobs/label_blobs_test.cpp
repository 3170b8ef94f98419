#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/label_blobs.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawing;
using korv_test::Drawn;
using korv_test::ErrorOf;

namespace {
template <class Img>
class LabelBlobsTest : public ::testing::Test {};
TYPED_TEST_SUITE(LabelBlobsTest, korv_test::BlobImageClasses);

struct LabelCase {
    const char* what;
    Connected connected;
    std::vector<std::string> input, labels;
    int count;
};

const std::vector<LabelCase> kLabelCases = {
    {"empty image", Connected::EightConnected, {"...", "..."}, {"...", "..."}, 0},
    {"all object", Connected::FourConnected, {"###", "###"}, {"111", "111"}, 1},
    {"corner touch, 8", Connected::EightConnected, {"#.", ".#"}, {"1.", ".1"}, 1},
    {"corner touch, 4", Connected::FourConnected, {"#.", ".#"}, {"1.", ".2"}, 2},
    {"NotConnected labels as 4", Connected::NotConnected, {"#.", ".#"}, {"1.", ".2"}, 2},
    {"earlier row first", Connected::FourConnected, {"...#", "#..."}, {"...1", "2..."}, 2},
    {"U open at the top", Connected::FourConnected, {"#.#.#", "###.#"}, {"1.1.2", "111.2"}, 2},
    {"above-right joins two runs", Connected::EightConnected, {"#...#", ".#.#.", "..#.."}, {"1...1", ".1.1.", "..1.."}, 1},
    {"one row, runs left to right", Connected::EightConnected, {"##.#..###"}, {"11.2..333"}, 3},
    {"one column, runs from the top", Connected::EightConnected, {"#", "#", ".", "#"}, {"1", "1", ".", "2"}, 2},
    {"values other than 1", Connected::EightConnected, {"5.", "79"}, {"1.", "11"}, 1},
    {"staircase, 4 vs 8", Connected::FourConnected, {"#..", ".#.", "..#"}, {"1..", ".2.", "..3"}, 3},
    {"spiral joins late", Connected::FourConnected,
     {"#####", "....#", "###.#", "#...#", "#####"}, {"11111", "....1", "111.1", "1...1", "11111"}, 1},
};
}  // namespace

TYPED_TEST(LabelBlobsTest, LabelsHandFixtures) {
    for (const LabelCase& c : kLabelCases) {
        for (int threads : {1, 2}) {
            korv_test::ThreadCount count(threads);
            auto img = Drawn<TypeParam>(c.input);
            EXPECT_EQ(LabelBlobs(img, c.connected), c.count) << c.what;
            EXPECT_EQ(Drawing(img), c.labels) << c.what;
            EXPECT_EQ(img.GetConnected(), c.connected) << c.what;
        }
    }
}

TYPED_TEST(LabelBlobsTest, NegativeValuesAreObjectPixels) {
    using T = typename TypeParam::PixelType;
    if constexpr (std::is_signed_v<T>) {
        auto img = Drawn<TypeParam>({"#..#"});
        img.PixelAt(0, 0) = T(-1);
        img.PixelAt(3, 0) = std::numeric_limits<T>::min();
        EXPECT_EQ(LabelBlobs(img, Connected::EightConnected), 2);
        EXPECT_EQ(Drawing(img), (std::vector<std::string>{"1..2"}));
    }
}

TYPED_TEST(LabelBlobsTest, RefusesAnEmptyImageAndKeepsItsSetting) {
    TypeParam img;
    img.SetConnected(Connected::FourConnected);
    EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, Connected::EightConnected); }), "[LabelBlobs] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { LabelBlobsSerial(img, Connected::EightConnected); }),
              "[LabelBlobs] image is not initialised");
    EXPECT_EQ(img.GetConnected(), Connected::FourConnected);
}

// Every strip count and both settings of the parallel decision give the flood-fill labels.
TEST(LabelBlobsParallel, MatchesFloodFillAtEveryThreadCount) {
    struct Size {
        int height, width;
    };
    const Size sizes[] = {{64, 97}, {17, 5}, {40, 1}, {1, 50}, {3, 200}, {33, 2}};
    std::uint32_t seed = 1;
    for (const Size& size : sizes)
        for (double density : {0.3, 0.55, 0.7})
            for (Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                const auto input = korv_test::RandomBinary<Int32Image>(size.height, size.width, density, ++seed);
                int expectedCount = 0;
                const auto expected = korv_test::FloodLabels(input, connected == Connected::EightConnected, expectedCount);
                for (int threads : {1, 2, 3, 5, 8})
                    for (bool parallel : {false, true}) {
                        korv_test::ThreadCount count(threads);
                        korv_test::ParallelMode mode(parallel);
                        Int32Image img(input);
                        ASSERT_EQ(LabelBlobs(img, connected), expectedCount)
                            << size.height << "x" << size.width << " seed " << seed << " threads " << threads;
                        ASSERT_EQ(korv_test::PixelsAsInts(img), expected)
                            << size.height << "x" << size.width << " seed " << seed << " threads " << threads;
                        Int16Image small(size.height, size.width);
                        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                            small.GetFirstPixelPtr()[i] = static_cast<short>(input.GetFirstPixelPtr()[i]);
                        ASSERT_EQ(LabelBlobsSerial(small, connected), expectedCount);
                        ASSERT_EQ(korv_test::PixelsAsInts(small), expected);
                    }
            }
}

namespace {
// n isolated pixels in one row (or one column), every other pixel.
template <class Img>
Img Dots(int n, bool column) {
    Img img(column ? 2 * n - 1 : 1, column ? 1 : 2 * n - 1);
    for (int i = 0; i < n; ++i) img.GetFirstPixelPtr()[2 * i] = 1;
    return img;
}
}  // namespace

TEST(LabelBlobsOverflow, TheLargestLabelFitsAndOneMoreIsRefused) {
    const std::string advice = "too many candidate components, advice: use Int16 or Int32Image";
    {
        auto img = Dots<Int8Image>(127, false);
        EXPECT_EQ(LabelBlobs(img, Connected::FourConnected), 127);
        EXPECT_EQ(img.GetFirstPixelPtr()[252], 127);
        auto bytes = Dots<ByteImage>(255, true);
        EXPECT_EQ(LabelBlobs(bytes, Connected::EightConnected), 255);
        EXPECT_EQ(bytes.GetFirstPixelPtr()[508], 255);
    }
    struct Case {
        Connected connected;
        bool column;
        const char* name;
    };
    for (const Case& c : {Case{Connected::FourConnected, false, "LabelBlobs4"},
                          Case{Connected::EightConnected, false, "LabelBlobs8"},
                          Case{Connected::EightConnected, true, "LabelBlobs8Width1"}}) {
        auto img = Dots<Int8Image>(128, c.column);
        EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, c.connected); }), std::string("[") + c.name + "] " + advice);
        // The scan stopped at the 128th pixel, which keeps its input value.
        EXPECT_EQ(img.GetFirstPixelPtr()[252], 127);
        EXPECT_EQ(img.GetFirstPixelPtr()[254], 1);
        EXPECT_EQ(img.GetConnected(), c.connected);
        auto bytes = Dots<ByteImage>(256, c.column);
        EXPECT_EQ(ErrorOf([&] { LabelBlobs(bytes, c.connected); }), std::string("[") + c.name + "] " + advice);
        auto wide = Dots<Int16Image>(256, c.column);
        EXPECT_EQ(LabelBlobs(wide, c.connected), 256);
    }
}

TEST(LabelBlobsOverflow, CandidateLabelsCountNotBlobs) {
    // A U takes two candidate labels: 126 dots after it need label 128 for blob 127.
    Int8Image img(2, 3 + 2 * 126);
    img.PixelAt(0, 0) = img.PixelAt(2, 0) = 1;
    img.PixelAt(0, 1) = img.PixelAt(1, 1) = img.PixelAt(2, 1) = 1;
    for (int i = 0; i < 126; ++i) img.PixelAt(4 + 2 * i, 0) = 1;
    EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, Connected::FourConnected); }),
              "[LabelBlobs4] too many candidate components, advice: use Int16 or Int32Image");
}

TEST(LabelBlobsOverflow, AStripHoldsTheTypesLabelsDividedByTheThreads) {
    korv_test::ThreadCount count(8);  // 255 div 8 = 31 labels per strip
    for (int dots : {31, 32}) {
        ByteImage img(16, 64);
        for (int i = 0; i < dots; ++i) img.PixelAt(2 * i, 0) = 1;
        if (dots == 31) {
            EXPECT_EQ(LabelBlobs(img, Connected::EightConnected), 31);
        } else {
            EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, Connected::EightConnected); }),
                      "[LabelBlobs] too many candidate components, advice: use Int16 or Int32Image");
            // Serially the same image fits.
            ByteImage again(16, 64);
            for (int i = 0; i < dots; ++i) again.PixelAt(2 * i, 0) = 1;
            EXPECT_EQ(LabelBlobsSerial(again, Connected::EightConnected), 32);
        }
    }
}

// A strip cut into pieces counts the candidate labels a scan of the whole strip makes: a run
// that continues a run of the piece above takes its class, even diagonally when 8-connected.
TEST(LabelBlobsOverflow, AStripsLabelsCountAcrossItsPieces) {
    korv_test::ThreadCount count(8);  // 255 div 8 = 31 labels per strip, strips of 8 rows
    struct Case {
        const char* what;
        Connected connected;
        int (*column)(int shape, int y);
    };
    const Case cases[] = {
        {"bars, 4", Connected::FourConnected, [](int shape, int) { return 2 * shape; }},
        {"bars, 8", Connected::EightConnected, [](int shape, int) { return 2 * shape; }},
        {"zigzags, 8", Connected::EightConnected, [](int shape, int y) { return 3 * shape + y % 2; }},
    };
    for (const Case& c : cases)
        for (const int shapes : {31, 32}) {
            ByteImage img(64, 100), serial(64, 100);
            for (int k = 0; k < shapes; ++k)
                for (int y = 0; y < 8; ++y) img.PixelAt(c.column(k, y), y) = serial.PixelAt(c.column(k, y), y) = 1;
            const std::int32_t expected = LabelBlobsSerial(serial, c.connected);
            ASSERT_EQ(expected, shapes) << c.what;
            if (shapes == 31) {
                EXPECT_EQ(LabelBlobs(img, c.connected), 31) << c.what;
                EXPECT_EQ(Drawing(img), Drawing(serial)) << c.what;
            } else {
                EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, c.connected); }),
                          "[LabelBlobs] too many candidate components, advice: use Int16 or Int32Image")
                    << c.what;
            }
        }
}

// Inside a parallel region the overflow is deferred: LabelBlobs returns 0 for the enclosing
// operation to raise.
TEST(LabelBlobsOverflow, InsideAParallelRegionTheRefusalIsDeferred) {
    auto img = Dots<Int8Image>(128, false);
    std::int32_t count = -1;
    bool threw = false;
#pragma omp parallel num_threads(1)
    {
        try {
            count = LabelBlobs(img, Connected::FourConnected);
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }),
              "[LabelBlobs4] too many candidate components, advice: use Int16 or Int32Image");
}

namespace {
// Sparse objects: long runs of background, ending anywhere within and across 32-byte blocks.
template <class Img>
void ExpectSparseLabelsAsFloodFill() {
    struct Size {
        int height, width;
    };
    const Size sizes[] = {{20, 300}, {9, 31}, {7, 33}, {5, 64}, {40, 129}, {3, 1000}};
    std::uint32_t seed = 100;
    for (const Size& size : sizes)
        for (const double density : {0.004, 0.03})
            for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                const auto input = korv_test::RandomBinary<Img>(size.height, size.width, density, ++seed);
                int expectedCount = 0;
                const auto expected = korv_test::FloodLabels(input, connected == Connected::EightConnected, expectedCount);
                for (const int threads : {1, 3}) {
                    korv_test::ThreadCount count(threads);
                    korv_test::ParallelMode mode(threads > 1);
                    Img img(input);
                    ASSERT_EQ(LabelBlobs(img, connected), expectedCount)
                        << size.height << "x" << size.width << " seed " << seed << " threads " << threads;
                    ASSERT_EQ(korv_test::PixelsAsInts(img), expected)
                        << size.height << "x" << size.width << " seed " << seed << " threads " << threads;
                }
            }
}
}  // namespace

TEST(LabelBlobsSparse, LongBackgroundRunsMatchFloodFill) {
    ExpectSparseLabelsAsFloodFill<ByteImage>();
    ExpectSparseLabelsAsFloodFill<Int16Image>();
    ExpectSparseLabelsAsFloodFill<Int32Image>();
}

namespace {
// Long object runs: overlapping filled boxes, combs whose teeth meet one bar (a run below the
// teeth joins a new class at every tooth), and stairs (runs that touch the row above only
// diagonally), at random places.
Int32Image LongRunFixture(int height, int width, std::uint32_t seed) {
    Int32Image img(height, width);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 8);
    };
    auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) img.PixelAt(x, y) = 1;
    };
    for (int k = 0; k < 6; ++k) {
        const int x0 = next() % width, y0 = next() % height, w = 1 + next() % width, h = 1 + next() % 6;
        switch (k % 3) {
            case 0:  // a box
                for (int y = y0; y < y0 + h; ++y)
                    for (int x = x0; x < x0 + w; ++x) set(x, y);
                break;
            case 1:  // a comb: teeth every 2 or 3 columns, then the bar
                for (int x = x0; x < x0 + w; x += 2 + k % 2)
                    for (int y = y0; y < y0 + h; ++y) set(x, y);
                for (int x = x0; x < x0 + w; ++x) set(x, y0 + h);
                break;
            default:  // stairs of runs, each starting right of the one above
                for (int y = y0; y < y0 + h; ++y)
                    for (int x = x0 + 4 * (y - y0); x < x0 + 4 * (y - y0) + 3; ++x) set(x, y);
                break;
        }
    }
    return img;
}
}  // namespace

TEST(LabelBlobsLongRuns, MatchFloodFillAtEveryThreadCount) {
    const int sizes[][2] = {{12, 40}, {30, 70}, {8, 3}, {25, 130}};
    std::uint32_t seed = 7;
    for (const auto& size : sizes)
        for (int draw = 0; draw < 4; ++draw)
            for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
                const Int32Image input = LongRunFixture(size[0], size[1], ++seed);
                int expectedCount = 0;
                const auto expected = korv_test::FloodLabels(input, connected == Connected::EightConnected, expectedCount);
                for (const int threads : {1, 3, 8}) {
                    korv_test::ThreadCount count(threads);
                    korv_test::ParallelMode mode(threads > 1);
                    Int32Image img(input);
                    ASSERT_EQ(LabelBlobs(img, connected), expectedCount)
                        << size[0] << "x" << size[1] << " seed " << seed << " threads " << threads;
                    ASSERT_EQ(korv_test::PixelsAsInts(img), expected)
                        << size[0] << "x" << size[1] << " seed " << seed << " threads " << threads;
                    // Counting alone: the same count, the objects still non-zero, the background 0.
                    Int32Image counted(input);
                    ASSERT_EQ(CountBlobs(counted, connected), expectedCount);
                    for (std::int64_t i = 0; i < counted.NrPixels(); ++i)
                        ASSERT_EQ(counted.GetFirstPixelPtr()[i] != 0, input.GetFirstPixelPtr()[i] != 0) << i;
                }
            }
}

// Counting refuses what labelling refuses, on either path, and counts what it counts.
TEST(LabelBlobsOverflow, CountingRefusesAsLabelling) {
    struct Case {
        int dots;
        bool column;
    };
    for (const int threads : {1, 2})
        for (const Connected connected : {Connected::FourConnected, Connected::EightConnected})
            for (const Case c : {Case{255, true}, Case{256, false}, Case{256, true}, Case{100, true}}) {
                korv_test::ThreadCount count(threads);
                auto labelled = Dots<ByteImage>(c.dots, c.column), counted = labelled;
                std::int32_t nLabelled = -1, nCounted = -1;
                EXPECT_EQ(ErrorOf([&] { nCounted = CountBlobs(counted, connected); }),
                          ErrorOf([&] { nLabelled = LabelBlobs(labelled, connected); }))
                    << c.dots << (c.column ? " in a column" : " in a row") << ", threads " << threads;
                EXPECT_EQ(nCounted, nLabelled);
            }
}

namespace {
// Labelling and counting from rows written as they are read give what the image forms give:
// counts, labels and refusals, on the serial and the strip paths, with many candidate labels
// (dots that overflow the narrow types, on a strip first) and with few (one convex blob, whose
// candidate labels are their own final numbers).
template <class Img>
void ExpectRowFormsAsImageForms(const Img& input, Connected connected, const std::string& what) {
    using T = typename Img::PixelType;
    const T* src = input.GetFirstPixelPtr();
    const std::int32_t w = input.GetWidth();
    const RowFill<T> copyRow = [src, w](std::int32_t y, T* row) { std::copy_n(src + std::int64_t{y} * w, w, row); };
    Img labelled(input), fromRows(input.GetHeight(), w);
    std::fill_n(fromRows.GetFirstPixelPtr(), fromRows.NrPixels(), T(7));  // every pixel must be written
    std::int32_t nImage = -1, nRows = -1;
    EXPECT_EQ(ErrorOf([&] { nRows = LabelBlobsOfRows(fromRows, connected, copyRow); }),
              ErrorOf([&] { nImage = LabelBlobs(labelled, connected); }))
        << what;
    EXPECT_EQ(nRows, nImage) << what;
    if (nImage > 0) {
        EXPECT_EQ(korv_test::PixelsAsInts(fromRows), korv_test::PixelsAsInts(labelled)) << what;
    }
    Img counted(input);
    std::int32_t cImage = -1, cRows = -1;
    EXPECT_EQ(ErrorOf([&] { cRows = CountBlobsOfRows(input.GetHeight(), w, connected, copyRow); }),
              ErrorOf([&] { cImage = CountBlobs(counted, connected); }))
        << what;
    EXPECT_EQ(cRows, cImage) << what;
}

Int32Image Disc(int side) {
    Int32Image img(side, side);
    const int c = side / 2, r2 = (side / 3) * (side / 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img.PixelAt(x, y) = (x - c) * (x - c) + (y - c) * (y - c) <= r2 ? 1 : 0;
    return img;
}

struct SweepSize {
    int height, width;
};

// Calls check(image, connected, what) at 1, 2 and 5 threads and both connectivities: on random
// binary images of each size and two densities, as Int32 and as the narrow type Narrow; on rows
// and columns of dots that overflow the byte labels; and, with disc, on one convex blob.
template <class Narrow, class Check>
void SweepLabellingCases(const std::vector<SweepSize>& sizes, std::uint32_t seed, bool disc, Check check) {
    for (const int threads : {1, 2, 5})
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            korv_test::ThreadCount count(threads);
            const std::string at = " threads " + std::to_string(threads) + " connected " +
                                   std::to_string(static_cast<int>(connected));
            for (const SweepSize& size : sizes)
                for (const double density : {0.3, 0.6}) {
                    check(korv_test::RandomBinary<Int32Image>(size.height, size.width, density, ++seed), connected,
                          "random" + at);
                    check(korv_test::RandomBinary<Narrow>(size.height, size.width, density, seed), connected,
                          "random narrow" + at);
                }
            for (const int dots : {100, 255, 256})
                for (const bool column : {false, true})
                    check(Dots<ByteImage>(dots, column), connected, std::to_string(dots) + " dots" + at);
            if (disc) check(Disc(45), connected, "disc" + at);
        }
}
}  // namespace

TEST(LabelBlobsOfRows, MatchTheImageForms) {
    SweepLabellingCases<Int16Image>({{64, 97}, {17, 5}, {40, 1}, {1, 50}, {33, 2}}, 7, true,
                                    [](const auto& img, Connected connected, const std::string& what) {
                                        ExpectRowFormsAsImageForms(img, connected, what);
                                    });
}

namespace {
// Labelling and counting the runs of an image give what the image forms give: the count, each
// run's label (that of its pixels), and the refusals.
template <class Img>
void ExpectRunFormsAsImageForms(const Img& input, Connected connected, const std::string& what) {
    using T = typename Img::PixelType;
    const std::int32_t h = input.GetHeight(), w = input.GetWidth();
    ImageRuns runs = ObjectRunsOf(input);
    ASSERT_EQ(runs.rowStart.size(), static_cast<std::size_t>(h) + 1) << what;
    Img labelled(input);
    std::int32_t nImage = -1, nRuns = -1;
    EXPECT_EQ(ErrorOf([&] { nRuns = LabelRuns<T>(h, w, connected, runs); }),
              ErrorOf([&] { nImage = LabelBlobs(labelled, connected); }))
        << what;
    EXPECT_EQ(nRuns, nImage) << what;
    // Every object pixel lies in exactly one run of its row, which carries its label.
    std::vector<int> fromRuns(static_cast<std::size_t>(input.NrPixels()), 0);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::size_t i = runs.rowStart[y]; i < runs.rowStart[y + 1]; ++i)
            for (std::int32_t x = runs.runs[i].x0; x <= runs.runs[i].x1; ++x)
                fromRuns[static_cast<std::size_t>(y) * w + x] = nImage > 0 ? runs.runs[i].label : 1;
    std::vector<int> expected = korv_test::PixelsAsInts(nImage > 0 ? labelled : input);
    if (nImage <= 0)
        for (int& v : expected) v = v != 0 ? 1 : 0;
    EXPECT_EQ(fromRuns, expected) << what;
    Img counted(input);
    std::int32_t cImage = -1, cRuns = -1;
    EXPECT_EQ(ErrorOf([&] { cRuns = CountRuns<T>(h, w, connected, runs); }),
              ErrorOf([&] { cImage = CountBlobs(counted, connected); }))
        << what;
    EXPECT_EQ(cRuns, cImage) << what;
}
}  // namespace

TEST(LabelBlobsOfRuns, MatchTheImageForms) {
    SweepLabellingCases<Int8Image>({{64, 97}, {17, 5}, {40, 1}, {1, 50}, {33, 2}, {12, 130}}, 70, false,
                                   [](const auto& img, Connected connected, const std::string& what) {
                                       ExpectRunFormsAsImageForms(img, connected, what);
                                   });
}

// A refusal on the strip path leaves each strip's candidate labels (its base plus the label) on
// the pixels it labelled before it stopped, and the input values on the rest.
TEST(LabelBlobsOverflow, StripRefusalLeavesTheCandidateLabels) {
    Int8Image img(8, 140);  // first: the library's start may set the thread count
    korv_test::ThreadCount count(2);  // 127 div 2 = 63 labels per strip, strips of 4 rows
    for (int i = 0; i < 64; ++i) img.PixelAt(2 * i, 0) = 1;  // the 64th dot needs a 64th label
    img.PixelAt(0, 5) = img.PixelAt(1, 5) = 3;                // strip 1's only run
    EXPECT_EQ(ErrorOf([&] { LabelBlobs(img, Connected::EightConnected); }),
              "[LabelBlobs] too many candidate components, advice: use Int16 or Int32Image");
    for (int i = 0; i < 63; ++i) EXPECT_EQ(img.PixelAt(2 * i, 0), i + 1) << i;
    EXPECT_EQ(img.PixelAt(126, 0), 1);
    EXPECT_EQ(img.PixelAt(0, 5), 64);
    EXPECT_EQ(img.PixelAt(1, 5), 64);
}

namespace {
// One blob of one-pixel teeth every other column on a bar along the bottom row: a candidate
// label per tooth, all joined in the last row.
template <class Img>
Img Comb(int height, int width) {
    Img img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = (x % 2 == 0 || y == height - 1) ? 1 : 0;
    return img;
}

// Isolated pixels on every other column of every other row: a candidate label each.
template <class Img>
Img DotGrid(int height, int width, int step = 2) {
    Img img(height, width);
    for (int y = 0; y < height; y += step)
        for (int x = 0; x < width; x += step) img.PixelAt(x, y) = 1;
    return img;
}

// LabelBlobs of `input` at the current thread count, with the strips shared by the team and in
// the library's own choice (a small image's strips on the calling thread, or one scan when no
// strip can overflow): the same refusal, count and pixels. Returns the pixels of the choice.
template <class Img>
std::vector<int> ExpectTeamAndOwnChoiceAgree(const Img& input, Connected connected, const std::string& what,
                                             std::string& error, std::int32_t& n) {
    Img team(input), own(input);
    std::int32_t nTeam = -1;
    std::string teamError;
    {
        korv_test::ParallelMode mode(true);
        teamError = ErrorOf([&] { nTeam = LabelBlobs(team, connected); });
    }
    n = -1;
    error = ErrorOf([&] { n = LabelBlobs(own, connected); });
    EXPECT_EQ(error, teamError) << what;
    EXPECT_EQ(n, nTeam) << what;
    EXPECT_EQ(korv_test::PixelsAsInts(own), korv_test::PixelsAsInts(team)) << what;
    return korv_test::PixelsAsInts(own);
}
}  // namespace

// Whoever runs the strips, the labels and refusals are those of the strips the thread count
// gives: on many blobs, on one blob of many candidate labels, and on narrow label images that
// overflow at some thread counts and not at others. Where nothing overflows, every thread count
// gives the flood-fill labels.
TEST(LabelBlobsTeam, WhoRunsTheStripsChangesNoLabelAndNoRefusal) {
    const std::string refusal = "[LabelBlobs] too many candidate components, advice: use Int16 or Int32Image";
    struct Case {
        const char* what;
        std::function<void(Connected, const std::string&)> check;
    };
    // Checks `input` at every thread count; overflowsAt(threads): whether it is refused then.
    auto checkAll = [&](const auto& input, Connected connected, const std::string& what, auto overflowsAt) {
        int floodCount = 0;
        const auto flood = korv_test::FloodLabels(input, connected == Connected::EightConnected, floodCount);
        for (const int threads : {1, 2, 3, 5, 8}) {
            korv_test::ThreadCount count(threads);
            const std::string at = what + ", threads " + std::to_string(threads);
            std::string error;
            std::int32_t n = -1;
            const auto pixels = ExpectTeamAndOwnChoiceAgree(input, connected, at, error, n);
            if (overflowsAt(threads)) {
                EXPECT_EQ(error, threads == 1 ? ErrorOf([&] {
                    auto serial = input;
                    LabelBlobsSerial(serial, connected);
                }) : refusal) << at;
            } else {
                EXPECT_EQ(error, "no error") << at;
                EXPECT_EQ(n, floodCount) << at;
                EXPECT_EQ(pixels, flood) << at;
            }
        }
    };
    auto never = [](int) { return false; };
    const std::vector<Case> cases = {
        {"many blobs, Int32", [&](Connected c, const std::string& w) {
             checkAll(korv_test::RandomBinary<Int32Image>(120, 97, 0.4, 3), c, w, never);
         }},
        {"many blobs, Int16", [&](Connected c, const std::string& w) {
             checkAll(korv_test::RandomBinary<Int16Image>(90, 61, 0.3, 4), c, w, never);
         }},
        {"one comb, Int32", [&](Connected c, const std::string& w) { checkAll(Comb<Int32Image>(80, 301), c, w, never); }},
        // 75 teeth, a candidate label each in every strip's first row: more than the 255 / 4
        // = 63 labels a strip holds from 4 threads on.
        {"one comb, Byte", [&](Connected c, const std::string& w) {
             checkAll(Comb<ByteImage>(40, 149), c, w, [](int threads) { return threads >= 4; });
         }},
        // 5000 teeth: more than 32767 / 8 = 4095, not more than 32767 / 5 = 6553.
        {"one comb, Int16", [&](Connected c, const std::string& w) {
             checkAll(Comb<Int16Image>(16, 9999), c, w, [](int threads) { return threads >= 8; });
         }},
        // 40 x 40 dots, a candidate label each: at most 400 in a strip fit every Int16 strip;
        // Byte labels overflow at every thread count.
        {"dots, Int16", [&](Connected c, const std::string& w) { checkAll(DotGrid<Int16Image>(80, 80), c, w, never); }},
        {"dots, Byte", [&](Connected c, const std::string& w) {
             checkAll(DotGrid<ByteImage>(80, 80), c, w, [](int) { return true; });
         }},
        // 8 x 8 dots: room for more runs than any strip's labels, but a strip holds at most 32
        // dots, within the 255 / threads it may take, so the image is scanned whole.
        {"sparse dots, Byte", [&](Connected c, const std::string& w) {
             checkAll(DotGrid<ByteImage>(64, 64, 8), c, w, never);
         }},
        // 200 x 200 dots: each strip needs about 40000 / strips labels, a little more than its
        // 32767 / strips.
        {"dots, Int16 refused", [&](Connected c, const std::string& w) {
             checkAll(DotGrid<Int16Image>(400, 400), c, w, [](int) { return true; });
         }},
    };
    for (const Case& c : cases)
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected})
            c.check(connected, std::string(c.what) + (connected == Connected::EightConnected ? ", 8" : ", 4"));
}

// An image large enough (8 M pixels) for the team to share its strips in the library's own
// choice labels as one scan does.
TEST(LabelBlobsTeam, ALargeImageSharedByTheTeamLabelsAsOneScan) {
    Int32Image input(8192, 1024);
    std::uint32_t state = 11;
    for (std::int64_t i = 0; i < input.NrPixels(); ++i) {
        state = state * 1664525u + 1013904223u;
        input.GetFirstPixelPtr()[i] = (state >> 24) < 90 ? 1 : 0;  // about 35 % object pixels
    }
    Int32Image serial(input);
    const std::int32_t expected = LabelBlobsSerial(serial, Connected::EightConnected);
    const bool savedAuto = mcpCalib.autoMultiCore;
    mcpCalib.autoMultiCore = false;  // every loop may take the team
    for (const int threads : {3, 5}) {
        korv_test::ThreadCount count(threads);
        Int32Image img(input);
        EXPECT_EQ(LabelBlobs(img, Connected::EightConnected), expected) << threads;
        EXPECT_TRUE(korv_test::PixelsAsInts(img) == korv_test::PixelsAsInts(serial)) << threads;
    }
    mcpCalib.autoMultiCore = savedAuto;
}

namespace {
// Shapes whose runs are dense (a run every other pixel, so the labelling keeps their labels in
// the pixels rather than as runs), sparse, or dense only below or above sparse rows.
struct ShapeCase {
    const char* what;
    int height, width;
    std::function<bool(int x, int y, int h, int w)> on;
};

const std::vector<ShapeCase> kShapeCases = {
    {"comb, teeth up", 12, 21, [](int x, int y, int h, int) { return x % 2 == 0 || y == h - 1; }},
    {"comb, teeth down", 12, 21, [](int x, int y, int, int) { return x % 2 == 0 || y == 0; }},
    {"comb, teeth left", 21, 12, [](int x, int y, int, int w) { return y % 2 == 0 || x == w - 1; }},
    {"checkerboard", 8, 13, [](int x, int y, int, int) { return (x + y) % 2 == 0; }},
    {"spiral",
     15, 17,
     [](int x, int y, int h, int w) {
         // The ring a pixel lies on, and whether the spiral's wall runs there.
         const int ring = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
         if (ring % 2 == 1) return x == ring - 1 && y == ring;  // the step into the next ring
         return !(x == ring && y == ring + 1 && ring + 1 < h - 1 - ring);
     }},
    {"one column", 23, 1, [](int, int y, int, int) { return y % 3 != 2; }},
    {"one row", 1, 31, [](int x, int, int, int) { return x % 3 != 1; }},
    {"sparse above, comb below", 24, 30,
     [](int x, int y, int h, int) { return y < h / 2 ? x == 3 * (y % 4) : x % 2 == 1 || y == h - 1; }},
    {"comb above, sparse below", 24, 30,
     [](int x, int y, int h, int) { return y < h / 2 ? x % 2 == 0 || y == h / 2 - 1 : (x == y || x == 29 - y); }},
    {"teeth joined by a diagonal", 16, 24, [](int x, int y, int, int) { return x % 2 == 0 || x == 2 * y + 1; }},
    // Rows repeated: a row like the one above takes its labels, some joined late in that row.
    {"random rows, each three times", 30, 40, [](int x, int y, int, int) {
         const std::uint32_t bits = (static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y / 3) * 104729u) * 2654435761u;
         return (bits >> 13) % 5 < 3;
     }},
};

template <class Img>
Img ShapeImage(const ShapeCase& c) {
    Img img(c.height, c.width);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) img.PixelAt(x, y) = c.on(x, y, c.height, c.width) ? 1 : 0;
    return img;
}
}  // namespace

// Dense and sparse shapes, and shapes dense in one part only, give the flood-fill labels on
// every path and pixel type; counting them leaves every pixel as it was.
TYPED_TEST(LabelBlobsTest, DenseAndSparseShapesMatchFloodFill) {
    for (const ShapeCase& c : kShapeCases)
        for (const Connected connected : {Connected::EightConnected, Connected::FourConnected}) {
            const auto input = ShapeImage<TypeParam>(c);
            int expectedCount = 0;
            const auto expected = korv_test::FloodLabels(input, connected == Connected::EightConnected, expectedCount);
            const std::string what = std::string(c.what) + (connected == Connected::EightConnected ? ", 8" : ", 4");
            for (const int threads : {1, 3})
                for (const bool parallel : {false, true}) {
                    korv_test::ThreadCount count(threads);
                    korv_test::ParallelMode mode(parallel);
                    const std::string at = what + ", threads " + std::to_string(threads);
                    auto img = input;
                    EXPECT_EQ(LabelBlobs(img, connected), expectedCount) << at;
                    EXPECT_EQ(korv_test::PixelsAsInts(img), expected) << at;
                    auto serial = input;
                    EXPECT_EQ(LabelBlobsSerial(serial, connected), expectedCount) << at;
                    EXPECT_EQ(korv_test::PixelsAsInts(serial), expected) << at;
                    auto counted = input;
                    EXPECT_EQ(CountBlobs(counted, connected), expectedCount) << at;
                    EXPECT_EQ(korv_test::PixelsAsInts(counted), korv_test::PixelsAsInts(input)) << at;
                }
        }
}

// Runs of every length from 1 to 80 pixels, two to a row one pixel apart (lengths n and 81 - n)
// and starting at every offset modulo 8, each row between empty ones: the final labels fill
// every run to its last pixel and no further, a run shorter than a vector as well as one of
// several vectors.
TYPED_TEST(LabelBlobsTest, RunsOfEveryLengthAreFilledExactly) {
    constexpr int kPairs = 40, kWidth = 92;
    TypeParam input(2 * kPairs, kWidth);
    for (int n = 1; n <= kPairs; ++n) {
        const int y = 2 * (n - 1), x0 = n % 8;
        for (int x = x0; x < x0 + n; ++x) input.PixelAt(x, y) = 1;
        for (int x = x0 + n + 1; x < x0 + 82; ++x) input.PixelAt(x, y) = 1;
    }
    int expectedCount = 0;
    const auto expected = korv_test::FloodLabels(input, true, expectedCount);
    ASSERT_EQ(expectedCount, 2 * kPairs);
    for (const bool parallel : {false, true}) {
        korv_test::ThreadCount count(parallel ? 3 : 1);
        korv_test::ParallelMode mode(parallel);
        auto img = input;
        EXPECT_EQ(LabelBlobs(img, Connected::EightConnected), expectedCount) << parallel;
        EXPECT_EQ(korv_test::PixelsAsInts(img), expected) << parallel;
    }
    auto serial = input;
    EXPECT_EQ(LabelBlobsSerial(serial, Connected::EightConnected), expectedCount);
    EXPECT_EQ(korv_test::PixelsAsInts(serial), expected);
}

// A refusal in rows whose labels were already kept in the pixels leaves the candidate labels on
// the pixels labelled before it, and the input values on the rest, as in sparse rows.
TEST(LabelBlobsOverflow, RefusalInDenseRowsLeavesTheCandidateLabels) {
    ByteImage img(5, 200);
    for (int y = 0; y < 5; y += 2)
        for (int x = 0; x < 200; x += 2) img.PixelAt(x, y) = 3;  // 100 dots a row: 300 candidates
    EXPECT_EQ(ErrorOf([&] { LabelBlobsSerial(img, Connected::EightConnected); }),
              "[LabelBlobs8] too many candidate components, advice: use Int16 or Int32Image");
    for (int y = 0; y < 5; y += 2)
        for (int i = 0; i < 100; ++i) {
            const int label = y / 2 * 100 + i + 1;
            EXPECT_EQ(img.PixelAt(2 * i, y), label <= 255 ? label : 3) << 2 * i << "," << y;
            EXPECT_EQ(img.PixelAt(2 * i + 1, y), 0);
        }
}

// A row like the one above whose labels were joined later in their row takes their class's
// root, as a scan run by run gives it: a refusal further down leaves that root on its pixels.
TEST(LabelBlobsOverflow, RepeatedRowLeavesTheRootOnARefusal) {
    const std::vector<std::string> top = {
        "..........#.....",  // label 1, then the teeth 2 ... 291
        "..###.....#.....",  // label 292 on the left
        "..#.#.#.#.#.#.#.",  // 293 ... 296 beside 292 and 1
        "..#.#######.....",  // the right run joins 292, 293, 294 under 1 after the left run took 292
        "..#.#######.....",  // the same objects: the left run's root is 1
    };
    Int16Image img(7 + 2 * 120, 600);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x) img.PixelAt(x, y) = top[y][x] == '#' ? 1 : 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 20; x < 600; x += 2) img.PixelAt(x, y) = 1;  // teeth: rows dense from the start
    for (int y = 7; y < img.GetHeight(); y += 2)
        for (int x = 0; x < 600; x += 2) img.PixelAt(x, y) = 1;  // 300 candidate labels a row
    EXPECT_EQ(ErrorOf([&] { LabelBlobsSerial(img, Connected::EightConnected); }),
              "[LabelBlobs8] too many candidate components, advice: use Int16 or Int32Image");
    EXPECT_EQ(img.PixelAt(2, 3), 292);
    EXPECT_EQ(img.PixelAt(4, 3), 1);
    EXPECT_EQ(img.PixelAt(2, 4), 1);
    EXPECT_EQ(img.PixelAt(598, img.GetHeight() - 2), 1);  // beyond the refusal: the input value
}
