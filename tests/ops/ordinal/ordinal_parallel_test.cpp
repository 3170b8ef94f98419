// Every pixel loop of the point, two-image, power and selection operations gives the same
// pixels on all threads as on the calling thread alone, for the six ordinal types.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "ops/ordinal/ord_image_conversion.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/select_replace.h"
#include "ops/ordinal/two_image_operations.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class OrdinalParallelTest : public ::testing::Test {};

using OrdClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(OrdinalParallelTest, OrdClasses);

// A large image of scattered values, the type's extremes and, for the reals, NaN and infinities.
template <class Img>
Img Scattered(std::uint32_t seed) {
    using P = typename Img::PixelType;
    // 257 x 263 gives 67591 pixels, an odd count, so equal blocks or vectors of an even size leave
    // a remainder.
    Img img(257, 263);
    P* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The shifted seed is below 2^24 and so not negative; the values run from -1000 to 999.
        // The cast wraps them for the 8-bit types: 999 becomes 231 as a byte and -25 as a signed
        // one.
        p[i] = static_cast<P>(static_cast<std::int32_t>(seed >> 8) % 2000 - 1000);
    }
    // lowest() and not min(), which for the reals is the smallest positive normal value.
    p[5] = std::numeric_limits<P>::lowest();
    p[6] = std::numeric_limits<P>::max();
    if constexpr (std::numeric_limits<P>::has_quiet_NaN) {
        p[7] = std::numeric_limits<P>::quiet_NaN();
        p[8] = std::numeric_limits<P>::infinity();
    }
    return img;
}

template <class Img>
bool SameImageBits(const Img& a, const Img& b) {
    // Comparing bytes lets a NaN match the same NaN, which == would refuse, and tells -0 from +0.
    // The size is compared first, so memcmp stays inside both images.
    return a.SameHeightWidth(b) &&
           std::memcmp(a.GetFirstPixelPtr(), b.GetFirstPixelPtr(), a.NrPixels() * sizeof(typename Img::PixelType)) == 0;
}
}  // namespace

TYPED_TEST(OrdinalParallelTest, SameResultOnOneAndOnAllThreads) {
    using Img = TypeParam;
    using P = typename Img::PixelType;
    using Op = std::function<void(Img&, const Img&)>;
    const std::set<P> selected{P(-3), P(0), P(17), P(100)};
    // Operations on one image ignore the second argument, so all fit one signature. The conversion
    // entry goes through Int16 and back, which runs two conversions for each pixel type.
    const std::pair<const char*, Op> ops[] = {
        {"Abs", [](Img& a, const Img&) { Abs(a); }},
        {"ClipPixelValue", [](Img& a, const Img&) { ClipPixelValue(a, P(-7), P(90)); }},
        {"ContrastStretch", [](Img& a, const Img&) { ContrastStretch(a, P(0), P(100)); }},
        {"Gamma", [](Img& a, const Img&) { Gamma(a, 0.25); }},
        {"Invert", [](Img& a, const Img&) { Invert(a); }},
        {"Difference", [](Img& a, const Img& b) { Difference(a, b); }},
        {"Max", [](Img& a, const Img& b) { Max(a, b); }},
        {"Min", [](Img& a, const Img& b) { Min(a, b); }},
        {"Mean", [](Img& a, const Img& b) { Mean(a, b); }},
        {"Pow", [](Img& a, const Img& b) { Pow(a, b); }},
        {"PowPixel", [](Img& a, const Img&) { PowPixel(a, P(3)); }},
        {"SetSelectedToValue", [](Img& a, const Img&) { SetSelectedToValue(a, P(5), P(50), P(1)); }},
        {"SetMultiToValue", [&](Img& a, const Img&) { SetMultiToValue(a, selected, P(2)); }},
        {"OrdImageTConversion", [](Img& a, const Img& b) {
             Int16Image converted;
             OrdImageTConversion(b, converted);
             OrdImageTConversion(converted, a);
         }},
    };
    // Different seeds give the operand other scattered values, but pixels 5 to 8 hold the same
    // special values in both, so for reals Difference meets infinity less infinity at pixel 8.
    const Img source = Scattered<Img>(11), operand = Scattered<Img>(29);
    for (const auto& [name, op] : ops) {
        // Operations write into their first image, so each run gets its own copy of the source.
        Img serial(source), parallel(source);
        {
            // The inner block ends this mode object's life before the parallel one is made.
            korv_test::ParallelMode mode(false);
            op(serial, operand);
        }
        {
            korv_test::ParallelMode mode(true);
            op(parallel, operand);
        }
        // EXPECT lets the remaining operations run after a mismatch, and the name tells which one
        // differed.
        EXPECT_TRUE(SameImageBits(serial, parallel)) << name;
    }
}
