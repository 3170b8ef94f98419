/*
 * Checks that clearing an image zeroes its raw buffer, not merely that pixels compare equal to
 * zero, and that an image without pixels is refused with an exact message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/borders_draw/fill_and_count.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace QZ_Korvcore_V3;

// Every byte, the fourth of an 888 colour pixel included.
TEST(SetToZeros, ClearsEveryByteOfThePixelBuffer) {
    RGB888Image image(2, 3);
    // Starts every byte nonzero, so one that the clearing skips still reads 0xAB in the loop
    // below.
    std::memset(image.GetBuf(), 0xAB, static_cast<std::size_t>(image.GetBufSize()));
    SetToZeros(image);
    const auto* bytes = static_cast<const unsigned char*>(image.GetBuf());
    for (std::int64_t i = 0; i < image.GetBufSize(); ++i) ASSERT_EQ(bytes[i], 0) << i;

    DoubleImage real(1, 2);
    // -0.0 compares equal to 0.0, so only the sign bit shows whether this pixel was really
    // overwritten.
    real.PixelAt(0, 0) = -0.0;
    real.PixelAt(1, 0) = 5;
    SetToZeros(real);
    EXPECT_FALSE(std::signbit(real.PixelAt(0, 0)));
    EXPECT_EQ(real.PixelAt(1, 0), 0.0);
}

TEST(SetToZeros, RefusesAnImageWithoutPixels) {
    Int16Image empty;
    EXPECT_EQ(korv_test::ErrorOf([&] { SetToZeros(empty); }), "[SetToZeros] image is not initialised");
}

}  // namespace
