/*
 * Checks OrdImageTConversion between the six ordinal pixel types, mostly by converting single
 * pixels and comparing the result as a double. Other tests look at what happens to the destination
 * image: its size, its own settings, its buffer and its contents after a refused call. The last
 * concerns are threads: an error raised inside a parallel region is kept until the region has
 * ended, and the serial and parallel loops must give equal images.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_dispatch.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "parallel/mcp_calib.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {

using korv_test::kNaN;
using korv_test::kInf;

using korv_test::WithOrdClass;

// Converts one value, stored in a 1 x 1 image of type `from`, into type `to`; the result read as double.
double ConvertOne(ImageType from, double value, ImageType to) {
    // Two nested dispatches pick the source and the destination class, so one function serves each
    // pairing of types. The result leaves through a double, which holds every 32-bit integer and
    // every float exactly, so reading it back adds no rounding.
    double result = 0;
    WithOrdClass(from, [&](auto srcClass) {
        using Src = typename decltype(srcClass)::type;
        Src src(1, 1);
        // The value is first brought into the source type, so a table entry such as -2.9 with a
        // Float source really tests the float nearest to it.
        src.PixelAt(0, 0) = NumericCast<typename Src::PixelType>(value);
        WithOrdClass(to, [&](auto destClass) {
            typename decltype(destClass)::type dest;
            OrdImageTConversion(src, dest);
            result = static_cast<double>(dest.PixelAt(0, 0));
        });
    });
    return result;
}

// NaN differs from itself under ==, so two NaNs need their own clause. Zeros of either sign count
// as equal here; the bit copy test is the one that sees the sign.
bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

TEST(OrdImageTConversion, ValuesFollowThePlainCast) {
    using T = ImageType;
    struct Case { T from; double value; T to; double expected; };
    // A real value is truncated toward zero to 32 bits, and a narrower integer then keeps the low
    // bits: -40000.5 becomes -40000, and -40000 + 65536 = 25536 as Int16. NaN and values outside
    // the 32-bit range become -2147483648, whose low 8 and 16 bits are 0. Int32 to Float rounds to
    // nearest, ties to even, so 16777217 becomes 16777216 and 16777219 becomes 16777220.
    const Case cases[] = {
        {T::Byte, 255, T::Int8, -1},          {T::Int8, -128, T::Byte, 128},
        {T::Int8, -128, T::Int16, -128},      {T::Byte, 255, T::Int16, 255},
        {T::Byte, 200, T::Int8, -56},         {T::Int8, -1, T::Byte, 255},
        {T::Int16, 300, T::Byte, 44},         {T::Int16, -1, T::Byte, 255},
        {T::Int32, 70000, T::Int16, 4464},    {T::Int32, 65537, T::Int16, 1},
        {T::Int32, -129, T::Byte, 127},       {T::Int32, 16777217, T::Float, 16777216},
        {T::Int32, 16777219, T::Float, 16777220},
        {T::Float, 255.9f, T::Byte, 255},     {T::Float, -0.7f, T::Byte, 0},
        {T::Float, 2.9f, T::Byte, 2},         {T::Float, -2.9f, T::Byte, 254},
        {T::Float, -2.9f, T::Int8, -2},       {T::Float, 256, T::Byte, 0},
        {T::Float, -40000.5, T::Int16, 25536},
        {T::Double, 2147483647.9, T::Int32, 2147483647},
        {T::Double, 2147483648.0, T::Int32, -2147483648.0},
        {T::Double, 2147483648.0, T::Byte, 0},
        {T::Double, kNaN, T::Int32, -2147483648.0},
        {T::Double, kNaN, T::Int16, 0},
        {T::Double, -kInf, T::Byte, 0},
        {T::Double, 0.1, T::Float, static_cast<double>(0.1f)},
        {T::Double, 1e300, T::Float, kInf},
        {T::Double, -1e300, T::Float, -kInf},
        {T::Double, kNaN, T::Float, kNaN},
        {T::Float, -0.5f, T::Double, -0.5},
        {T::Int16, -32768, T::Int32, -32768},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameDouble(ConvertOne(c.from, c.value, c.to), c.expected))
            << ImageTypeName(c.from) << " " << c.value << " -> " << ImageTypeName(c.to) << " gave "
            << ConvertOne(c.from, c.value, c.to) << ", expected " << c.expected;
    }
}

TEST(OrdImageTConversion, SameTypeIsABitCopy) {
    FloatImage src(1, 3), dest;
    std::uint32_t payloadNaN = 0x7FC01234u;
    // The bits are copied in with memcpy and compared with memcmp because float comparison cannot
    // do the job: a NaN never equals itself, and -0.0 equals 0.0. Three floats make the 12 bytes.
    std::memcpy(&src.PixelAt(0, 0), &payloadNaN, 4);
    src.PixelAt(1, 0) = -0.0f;
    src.PixelAt(2, 0) = -std::numeric_limits<float>::infinity();
    OrdImageTConversion(src, dest);
    ASSERT_TRUE(dest.SameHeightWidth(src));
    EXPECT_EQ(std::memcmp(src.GetBuf(), dest.GetBuf(), 12), 0);
}

TEST(OrdImageTConversion, DestTakesTheSizeButKeepsItsOwnSettings) {
    Int8Image src(2, 3);
    // The source gets 3 channels and the destination another connectivity, so that a conversion
    // which copied settings along with the size would be noticed.
    src.SetNrChans(3);
    src.PixelAt(2, 1) = -7;
    Int16Image dest(5, 5);
    dest.SetConnected(Connected::FourConnected);
    OrdImageTConversion(src, dest);
    EXPECT_EQ(dest.GetHeight(), 2);
    EXPECT_EQ(dest.GetWidth(), 3);
    // PixelAt takes the column first, while the constructor takes the height first: (2, 1) is the
    // last pixel of this 2 x 3 image.
    EXPECT_EQ(dest.PixelAt(2, 1), -7);
    EXPECT_EQ(dest.GetConnected(), Connected::FourConnected);
    EXPECT_EQ(dest.GetNrChans(), 1);

    // The same size keeps the buffer.
    const void* buffer = dest.GetBuf();
    // The destination already has the right size now, so pointers into it stay valid across the
    // call.
    OrdImageTConversion(src, dest);
    EXPECT_EQ(dest.GetBuf(), buffer);
}

TEST(OrdImageTConversion, Errors) {
    ByteImage empty, dest(2, 2);
    dest.PixelAt(1, 1) = 9;
    try {
        OrdImageTConversion(empty, dest);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[OrdImageTConversion] src is not initialised");
    }
    EXPECT_EQ(dest.PixelAt(1, 1), 9);
    try {
        // The same image is refused even though source and destination types agree and a plain
        // copy would change nothing.
        OrdImageTConversion(dest, dest);
        FAIL();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_STREQ(e.what(), "[OrdImageTConversion] src and dest are the same image");
    }
    EXPECT_EQ(dest.PixelAt(1, 1), 9);
}

// An exception must be caught by the thread that threw it within the same parallel region, or the
// program ends. The operation therefore stores its error instead of throwing there, and the caller
// raises it with RethrowDeferred after the region.
TEST(OrdImageTConversion, InsideAParallelRegionTheErrorIsDeferred) {
    ByteImage empty;
    bool threw = false;
#pragma omp parallel num_threads(2)
    {
        // Declared inside the region, so each thread has its own destination; only the empty
        // source and the flag are shared.
        Int32Image dest;
        try {
            OrdImageTConversion(empty, dest);
        } catch (...) {
#pragma omp critical
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_THROW(RethrowDeferred(), QZ_Korvcore_V3::Error);
}

TEST(OrdImageTConversion, ParallelAndSerialLoopsAgree) {
    DoubleImage src(300, 401);
    // Values run from -600 to 768.63 with fractions, so truncation is exercised on both sides of
    // zero.
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = (i % 1000) * 1.37 - 600.0;
    Int16Image serial, parallel;
    OrdImageTConversion(src, serial);  // no calibration yet: the calling thread
    const bool saved = mcpCalib.autoMultiCore;
    mcpCalib.autoMultiCore = false;  // always on all threads
    OrdImageTConversion(src, parallel);
    // The setting is global, so it is put back before the checks and later tests see it unchanged.
    mcpCalib.autoMultiCore = saved;
    EXPECT_TRUE(serial == parallel);
    // The last pixel is checked against the scalar cast as well. Its index is 120299, so it holds
    // 299 * 1.37 - 600 = -190.37 and must become -190.
    EXPECT_EQ(serial.PixelAt(400, 299), CastToInt<short>(src.PixelAt(400, 299)));
}

// Each row: one source value and what it becomes in ByteImage, Int8Image, Int16Image, Int32Image,
// FloatImage and DoubleImage, which covers every rule of the conversion table: copy, byte copy,
// exact, low 8 and 16 bits, nearest, truncation with NaN, infinities and out-of-range values.
TEST(OrdImageTConversion, FullRuleTable) {
    using T = ImageType;
    constexpr double kMin32 = -2147483648.0;
    // These are the doubles equal to the float values, needed because -2.9 and 0.1 have no exact
    // float: comparing with the double literal would fail.
    const double f29 = static_cast<double>(-2.9f), f01 = static_cast<double>(0.1f);
    // The order must match the columns of `to` in each row, since both are read with the same
    // index.
    const T targets[] = {T::Byte, T::Int8, T::Int16, T::Int32, T::Float, T::Double};
    struct Row { T from; double value; double to[6]; };
    // For Int32 70000 the low 8 bits are 70000 - 273 * 256 = 112 and the low 16 bits 70000 - 65536
    // = 4464. The Double rows around the 32-bit limits show that truncation comes before the range
    // check: 2147483647.9 still fits as 2147483647, while 2147483648.0 does not and gives the
    // minimum.
    const Row rows[] = {
        {T::Byte, 200, {200, -56, 200, 200, 200, 200}},
        {T::Byte, 255, {255, -1, 255, 255, 255, 255}},
        {T::Int8, -1, {255, -1, -1, -1, -1, -1}},
        {T::Int8, -128, {128, -128, -128, -128, -128, -128}},
        {T::Int16, 300, {44, 44, 300, 300, 300, 300}},
        {T::Int16, -32768, {0, 0, -32768, -32768, -32768, -32768}},
        {T::Int16, -129, {127, 127, -129, -129, -129, -129}},
        {T::Int32, 70000, {112, 112, 4464, 70000, 70000, 70000}},
        {T::Int32, 16777217, {1, 1, 1, 16777217, 16777216, 16777217}},
        {T::Int32, 16777219, {3, 3, 3, 16777219, 16777220, 16777219}},
        {T::Int32, kMin32, {0, 0, 0, kMin32, kMin32, kMin32}},
        {T::Float, -2.9, {254, -2, -2, -2, f29, f29}},
        {T::Float, 255.9, {255, -1, 255, 255, static_cast<double>(255.9f), static_cast<double>(255.9f)}},
        {T::Float, -40000.5, {192, -64, 25536, -40000, -40000.5, -40000.5}},
        {T::Float, 3e9, {0, 0, 0, kMin32, static_cast<double>(3e9f), static_cast<double>(3e9f)}},
        {T::Float, kNaN, {0, 0, 0, kMin32, kNaN, kNaN}},
        {T::Float, kInf, {0, 0, 0, kMin32, kInf, kInf}},
        {T::Float, -kInf, {0, 0, 0, kMin32, -kInf, -kInf}},
        {T::Double, 0.1, {0, 0, 0, 0, f01, 0.1}},
        {T::Double, 2147483647.9, {255, -1, -1, 2147483647, 2147483648.0, 2147483647.9}},
        {T::Double, 2147483648.0, {0, 0, 0, kMin32, 2147483648.0, 2147483648.0}},
        {T::Double, -2147483648.9, {0, 0, 0, kMin32, kMin32, -2147483648.9}},
        {T::Double, -2147483649.0, {0, 0, 0, kMin32, kMin32, -2147483649.0}},
        {T::Double, 1e300, {0, 0, 0, kMin32, kInf, 1e300}},
        {T::Double, -1e300, {0, 0, 0, kMin32, -kInf, -1e300}},
        {T::Double, kNaN, {0, 0, 0, kMin32, kNaN, kNaN}},
        {T::Double, -kInf, {0, 0, 0, kMin32, -kInf, -kInf}},
    };
    for (const Row& row : rows)
        for (int d = 0; d < 6; ++d) {
            const double got = ConvertOne(row.from, row.value, targets[d]);
            EXPECT_TRUE(SameDouble(got, row.to[d])) << ImageTypeName(row.from) << " " << row.value << " -> "
                                                    << ImageTypeName(targets[d]) << " gave " << got
                                                    << ", expected " << row.to[d];
        }
}
