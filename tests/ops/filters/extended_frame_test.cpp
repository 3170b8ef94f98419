// EdgeExtend against its definition: the filter of ExtendBorder's framed copy with EdgeRemove,
// bit for bit, on one thread and on several, for images whose framed rows are built in several
// chunks (wide rows of wide pixels) and for the smallest images and widest masks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/borders.h"
#include "ops/filters/convolution.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/filters/rank_filters.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class Img>
class ExtendedFrameTest : public ::testing::Test {};
TYPED_TEST_SUITE(ExtendedFrameTest, korv_test::OrdinalImageClasses);

template <class Img>
using FrameFilter = std::function<void(const Img&, Img&, FixEdge, const Mask<int>&)>;

template <class Img>
std::vector<std::pair<const char*, FrameFilter<Img>>> FrameFilters() {
    return {
        {"MedianFilter", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { MedianFilter(s, d, e, m); }},
        {"NthFilter", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { NthFilter(s, d, 2, e, m); }},
        {"MeanFilter", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { MeanFilter(s, d, e, m); }},
        {"MinimumFilter", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { MinimumFilter(s, d, e, m); }},
        {"MaximumFilter", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { MaximumFilter(s, d, e, m); }},
        {"Convolution", [](const Img& s, Img& d, FixEdge e, const Mask<int>& m) { Convolution(s, d, 3, e, m); }},
    };
}

TYPED_TEST(ExtendedFrameTest, MatchesTheFilterOfTheFramedCopy) {
    struct Case {
        int height, width;
        Mask<int> mask;
    };
    const Case cases[] = {
        {1, 1, Mask<int>(3, 3, 1)},
        {2, 3, Mask<int>(5, 7, 1)},           // the mask larger than the image
        {300, 700, Mask<int>(3, 3, 1)},       // wide rows: several chunks of framed rows
        {160, 900, korv_test::RandomMask(4, 3, 21)},  // origin off centre, some cells unselected
        {90, 1300, Mask<int>(1, 9, 1)},
    };
    for (const Case& c : cases) {
        const TypeParam src = korv_test::RandomImage<TypeParam>(c.height, c.width, 17);
        TypeParam framed;
        ExtendBorder(src, framed, c.mask);
        for (const auto& [name, filter] : FrameFilters<TypeParam>()) {
            TypeParam want;
            filter(framed, want, EdgeRemove, c.mask);
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                TypeParam got;
                filter(src, got, EdgeExtend, c.mask);
                EXPECT_TRUE(korv_test::SameBytes(got, want))
                    << name << " " << c.height << "x" << c.width << " mask " << c.mask.height << "x"
                    << c.mask.width << (parallel ? " parallel" : " serial");
            }
        }
    }
}

}  // namespace
