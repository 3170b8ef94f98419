// A mask read with a height or width of 0 has no cells: every mask filter refuses it in its own
// name, for every edge word, before the result changes.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/filters/convolution.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/nth_range_filters.h"
#include "ops/filters/rank_filters.h"
#include "ops/filters/sigma_variance_filters.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
using CellFreeCall = std::function<void(const FloatImage&, FloatImage&, FixEdge, const Mask<int>&)>;

// Pairs a filter with the name it must put in brackets at the head of its error message; the test
// builds the expected text from it.
struct CellFreeFilter {
    const char* name;
    CellFreeCall call;
};

// Each lambda brings a filter's own parameter list to the common one by fixing the extra
// arguments, such as the divisor 1 of Convolution or the 5.0f of SigmaFilter. A new mask filter is
// covered once it has a row here. The list is built on the first call and lives until the program
// ends, so the returned reference stays valid.
const std::vector<CellFreeFilter>& CellFreeFilters() {
    static const std::vector<CellFreeFilter> filters = {
        {"Convolution", [](auto& s, auto& d, FixEdge e, auto& m) { Convolution(s, d, 1, e, m); }},
        {"MaximumFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MaximumFilter(s, d, e, m); }},
        {"MinimumFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MinimumFilter(s, d, e, m); }},
        {"MeanFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MeanFilter(s, d, e, m); }},
        {"MedianFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MedianFilter(s, d, e, m); }},
        {"ModeFilter", [](auto& s, auto& d, FixEdge e, auto& m) { ModeFilter(s, d, e, m); }},
        {"LocalMaxFilter", [](auto& s, auto& d, FixEdge e, auto& m) { LocalMaxFilter(s, d, 0.0f, e, m); }},
        {"LocalMinFilter", [](auto& s, auto& d, FixEdge e, auto& m) { LocalMinFilter(s, d, 0.0f, e, m); }},
        {"NthFilter", [](auto& s, auto& d, FixEdge e, auto& m) { NthFilter(s, d, 1, e, m); }},
        {"RangeFilter", [](auto& s, auto& d, FixEdge e, auto& m) { RangeFilter(s, d, e, m); }},
        {"SigmaFilter", [](auto& s, auto& d, FixEdge e, auto& m) { SigmaFilter(s, d, 5.0f, e, m); }},
        {"VarianceFilter", [](auto& s, auto& d, FixEdge e, auto& m) { VarianceFilter(s, d, e, m); }},
    };
    return filters;
}
}  // namespace

TEST(CellFreeMask, EveryMaskFilterRefusesItInItsOwnName) {
    FloatImage src(4, 5);
    src.PixelAt(2, 1) = 7.0f;
    // Both sides zero, then one side at a time: 0 times 3 and 3 times 0 also give a size of 0,
    // though one side looks usable.
    for (const char* text : {"0 0 0 0", "0 3 1 0", "3 0 0 1"}) {
        Mask<int> mask;
        std::istringstream is(text);
        is >> mask;
        // Reading such a mask has to succeed, or the filters would be tried on the leftovers of a
        // failed read.
        ASSERT_FALSE(is.fail()) << text;
        for (const CellFreeFilter& filter : CellFreeFilters()) {
            for (FixEdge edge : {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend}) {
                // Each call gets a fresh dest, so damage done by one filter cannot hide in the
                // next comparison. Its 2 by 2 size differs from the 4 by 5 source, which makes an
                // early resize visible, and the pixel of 3 does the same for an early clear.
                FloatImage dest(2, 2);
                dest.PixelAt(1, 1) = 3.0f;
                const FloatImage before = dest;
                EXPECT_EQ(ErrorOf([&] { filter.call(src, dest, edge, mask); }),
                          "[" + std::string(filter.name) + "] mask.size == 0")
                    << text << " edge " << edge;
                // Checked after the refusal, as a filter could report the right message and still
                // have changed dest first.
                EXPECT_TRUE(dest == before) << filter.name << " " << text;
            }
        }
    }
}
