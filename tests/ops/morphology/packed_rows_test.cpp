// The mask operations against their definitions where the packed rows can go wrong: widths
// around the 64 bits of a word, masks wider than a word, window rows with different column sets
// or none, off-centre origins, pixel values whose low bits are 1 or 0 without being 1 or 0, and
// one thread against several.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/morphology/hit_and_miss.h"
#include "tests/ops/morphology/morphology_test_support.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;
using korv_morph_test::DirectDilation;
using korv_morph_test::DirectErosion;
using korv_morph_test::ToRows;

namespace {

template <class Img>
class PackedRowsTest : public ::testing::Test {};
TYPED_TEST_SUITE(PackedRowsTest, korv_morph_test::IntImageClasses);

// Values that are neither 0 nor 1 but share their low bits with one of them in a narrower lane.
template <class T>
std::vector<T> AwkwardValues() {
    std::vector<T> v = {2, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), static_cast<T>(-1)};
    if constexpr (sizeof(T) >= 2) v.insert(v.end(), {static_cast<T>(257), static_cast<T>(256), static_cast<T>(-255)});
    if constexpr (sizeof(T) >= 4) v.insert(v.end(), {static_cast<T>(65537), static_cast<T>(65536), 1 << 24 | 1});
    return v;
}

// Mostly 0 and 1 (object share `onePercent`), every value of an 8-bit type at least once where
// the image has room, and the awkward values.
template <class Img>
Img PackedRowsImage(int height, int width, unsigned seed, int onePercent) {
    using T = typename Img::PixelType;
    std::mt19937 gen(seed);
    Img img(height, width);
    T* p = img.GetFirstPixelPtr();
    const std::vector<T> awkward = AwkwardValues<T>();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const int roll = static_cast<int>(gen() % 100);
        p[i] = roll < onePercent ? T{1} : roll < 96 ? T{0} : awkward[gen() % awkward.size()];
    }
    if (img.NrPixels() >= 4096) {
        const std::int64_t start = static_cast<std::int64_t>(gen() % 1024);
        for (int v = 0; v < 256; ++v) p[start + 3 * v] = static_cast<T>(v);
    }
    return img;
}

Mask<int> Filled(int height, int width, int orgX, int orgY) {
    return Mask<int>(height, width, orgX, orgY, std::vector<int>(static_cast<std::size_t>(height * width), 1));
}

// A square ring with a gap in one side (rows with two column sets), a blank middle row.
Mask<int> Ring(int side, bool gap) {
    std::vector<int> v(static_cast<std::size_t>(side * side), 1);
    for (int i = 1; i < side - 1; ++i)
        for (int j = 1; j < side - 1; ++j) v[static_cast<std::size_t>(i * side + j)] = 0;
    if (gap) v[static_cast<std::size_t>(side / 2)] = 0;
    return Mask<int>(side, side, side / 2, side / 2, v);
}

Mask<int> WithBlankRow(int side) {
    std::vector<int> v(static_cast<std::size_t>(side * side), 1);
    for (int j = 0; j < side; ++j) v[static_cast<std::size_t>(side / 2 * side + j)] = 0;
    return Mask<int>(side, side, 0, side - 1, v);
}

// Runs of 1, 3, 5 and 70 columns in one row, and a scattered second row.
Mask<int> LongRuns() {
    const int width = 90;
    std::vector<int> v(static_cast<std::size_t>(2 * width), 0);
    for (int j : {0, 2, 3, 4, 6, 7, 8, 9, 10}) v[static_cast<std::size_t>(j)] = 1;
    for (int j = 15; j < 85; ++j) v[static_cast<std::size_t>(j)] = 1;
    for (int j : {1, 40, 89}) v[static_cast<std::size_t>(width + j)] = 1;
    return Mask<int>(2, width, 44, 1, v);
}

struct PackedMaskCase {
    const char* what;
    Mask<int> mask;
};

std::vector<PackedMaskCase> PackedMaskCases() {
    return {
        {"1x1", Filled(1, 1, 0, 0)},
        {"1x2", Filled(1, 2, 1, 0)},
        {"3x3 centred", Filled(3, 3, 1, 1)},
        {"21x21 centred", Filled(21, 21, 10, 10)},
        {"1x70 run longer than a word", Filled(1, 70, 69, 0)},
        {"67x2 tall", Filled(67, 2, 0, 33)},
        {"4x5 origin top right", Filled(4, 5, 4, 0)},
        {"ring", Ring(7, false)},
        {"ring with a gap", Ring(9, true)},
        {"blank middle row", WithBlankRow(5)},
        {"runs of 1, 3, 5 and 70", LongRuns()},
        {"single cell off the origin", Mask<int>(2, 3, 0, 0, {0, 0, 0, 0, 0, 4})},
    };
}

const std::vector<std::pair<int, int>> kPackedSizes = {{1, 1}, {1, 64}, {3, 63}, {5, 65}, {40, 129}, {70, 200}};

TYPED_TEST(PackedRowsTest, MaskOperationsFollowTheirDefinitions) {
    for (const auto& [height, width] : kPackedSizes) {
        const auto src = PackedRowsImage<TypeParam>(height, width, static_cast<unsigned>(height * 131 + width), 55);
        for (const PackedMaskCase& c : PackedMaskCases()) {
            if (c.mask.height > height || c.mask.width > width) continue;  // refused or all 0: covered elsewhere
            const TypeParam dilated = DirectDilation(src, c.mask), eroded = DirectErosion(src, c.mask);
            const TypeParam opened = DirectDilation(eroded, c.mask), closed = DirectErosion(dilated, c.mask);
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                TypeParam d, e, o, cl;
                Dilation(src, d, c.mask);
                Erosion(src, e, c.mask);
                Opening(src, o, c.mask);
                Closing(src, cl, c.mask);
                const std::string where = std::string(c.what) + " on " + std::to_string(height) + "x" +
                                          std::to_string(width) + (parallel ? " parallel" : " serial");
                EXPECT_EQ(ToRows(d), ToRows(dilated)) << "dilation, " << where;
                EXPECT_EQ(ToRows(e), ToRows(eroded)) << "erosion, " << where;
                EXPECT_EQ(ToRows(o), ToRows(opened)) << "opening, " << where;
                EXPECT_EQ(ToRows(cl), ToRows(closed)) << "closing, " << where;
            }
        }
    }
}

TYPED_TEST(PackedRowsTest, ErosionOfAllObjectKeepsEveryPosition) {
    // Every and of whole words: all positions 1, strips 0, also where a row ends inside a word.
    for (int width : {64, 65, 127}) {
        TypeParam src(9, width);
        std::fill_n(src.GetFirstPixelPtr(), src.NrPixels(), typename TypeParam::PixelType{1});
        const Mask<int> m = Filled(3, 66, 65, 2);
        if (m.width > width) continue;
        TypeParam eroded;
        Erosion(src, eroded, m);
        EXPECT_EQ(ToRows(eroded), ToRows(DirectErosion(src, m))) << width;
    }
}

// The matches by definition: the erosion of the object marks by the hit mask and of the
// background marks by the miss mask, both 1.
template <class Img>
Img DirectMatches(const Img& src, const Mask<int>& hit, const Mask<int>& miss) {
    using T = typename Img::PixelType;
    Img background(src.GetHeight(), src.GetWidth());
    for (std::int64_t i = 0; i < src.NrPixels(); ++i)
        background.GetFirstPixelPtr()[i] = src.GetFirstPixelPtr()[i] == T{0} ? T{1} : T{0};
    Img hits = DirectErosion(src, hit);
    const Img misses = DirectErosion(background, miss);
    for (std::int64_t i = 0; i < hits.NrPixels(); ++i)
        hits.GetFirstPixelPtr()[i] = static_cast<T>(hits.GetFirstPixelPtr()[i] & misses.GetFirstPixelPtr()[i]);
    return hits;
}

TYPED_TEST(PackedRowsTest, PatternOperationsFollowTheirDefinitions) {
    using T = typename TypeParam::PixelType;
    using U = std::make_unsigned_t<T>;
    struct Pair {
        const char* what;
        Mask<int> hit, miss;
    };
    const std::vector<Pair> pairs = {
        {"isolated pixel", Mask<int>(3, 3, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}), Ring(3, false)},
        // The origin is in neither mask: the matched pixel keeps any value, and thinning wraps it.
        {"origin in neither", Filled(1, 2, 0, 0), Mask<int>(3, 1, 0, 2, {1, 1, 0})},
        {"masks of different sizes", Filled(2, 3, 1, 0), Ring(9, true)},
        {"wide miss", Filled(1, 1, 0, 0), Filled(1, 70, 0, 0)},
    };
    for (const auto& [height, width] : kPackedSizes) {
        // Sparse objects, so the background windows match too.
        const auto src = PackedRowsImage<TypeParam>(height, width, static_cast<unsigned>(width * 7 + height), 20);
        for (const Pair& pair : pairs) {
            if (std::max(pair.hit.height, pair.miss.height) > height || std::max(pair.hit.width, pair.miss.width) > width)
                continue;
            const TypeParam matches = DirectMatches(src, pair.hit, pair.miss);
            TypeParam thickWant = src, thinWant = src;
            for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
                const T s = src.GetFirstPixelPtr()[i], m = matches.GetFirstPixelPtr()[i];
                thickWant.GetFirstPixelPtr()[i] = static_cast<T>(s | m);
                thinWant.GetFirstPixelPtr()[i] = static_cast<T>(static_cast<U>(s) - static_cast<U>(m));
            }
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                TypeParam marked, thick, thin;
                HitAndMiss(src, marked, pair.hit, pair.miss);
                Thickening(src, thick, pair.hit, pair.miss);
                Thinning(src, thin, pair.hit, pair.miss);
                const std::string where = std::string(pair.what) + " on " + std::to_string(height) + "x" +
                                          std::to_string(width) + (parallel ? " parallel" : " serial");
                EXPECT_TRUE(marked == matches) << "hit and miss, " << where;
                EXPECT_TRUE(thick == thickWant) << "thickening, " << where;
                EXPECT_TRUE(thin == thinWant) << "thinning, " << where;
            }
        }
    }
}

TEST(PackedRows, PatternResultsTakeTheSourceSettingsOverAnOldDest) {
    Int16Image src = PackedRowsImage<Int16Image>(6, 70, 3, 30);
    src.SetConnected(Connected::FourConnected);
    src.SetNrChans(3);
    Int16Image dest(2, 2);  // another size and the default settings
    HitAndMiss(src, dest, Filled(1, 1, 0, 0), Ring(3, false));
    EXPECT_EQ(dest.GetHeight(), 6);
    EXPECT_EQ(dest.GetWidth(), 70);
    EXPECT_EQ(dest.GetConnected(), Connected::FourConnected);
    EXPECT_EQ(dest.GetNrChans(), 3);
}

}  // namespace
