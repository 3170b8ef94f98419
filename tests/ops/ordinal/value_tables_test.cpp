// The look-up forms of the per-value operations (a table of the 256 byte values, or of the
// 65536 values of a large 16-bit image, or the results a wider image remembers) give what the
// rule gives pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"
#include "ops/ordinal/remembered_slots.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

TEST(LookUpBytes, EveryValueAtEveryAlignmentAndLength) {
    unsigned char table[256];
    for (int u = 0; u < 256; ++u) table[u] = static_cast<unsigned char>(u * 37 + 11);
    std::vector<unsigned char> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 151 + i / 256);
    for (std::int64_t offset : {0, 1, 63}) {
        for (std::int64_t length : {0, 1, 31, 32, 33, 63, 64, 65, 300, 937}) {
            std::vector<unsigned char> looked = data;
            ordinal_detail::LookUpBytes(table, looked.data() + offset, length);
            for (std::size_t i = 0; i < data.size(); ++i) {
                const bool inside =
                    static_cast<std::int64_t>(i) >= offset && static_cast<std::int64_t>(i) < offset + length;
                ASSERT_EQ(looked[i], inside ? table[data[i]] : data[i]) << offset << " " << length << " " << i;
            }
        }
    }
}

// Ranges of one vector's entries, of two, and wider; ranges that wrap past 255; ranges that end
// on either side of a 16-entry block, of 128 entries and of the block after.
TEST(LookUpByteRange, EveryValueOfTheRangeAtEveryAlignmentAndLength) {
    unsigned char table[256];
    for (int u = 0; u < 256; ++u) table[u] = static_cast<unsigned char>(u * 37 + 11);
    const std::pair<int, int> ranges[] = {{0, 1},    {17, 64},   {0, 65},   {100, 101}, {200, 100}, {128, 128},
                                          {5, 129},  {0, 256},   {3, 16},   {3, 17},    {129, 127}, {250, 144},
                                          {77, 145}, {255, 255}, {200, 32}, {64, 48}};
    for (const auto& [first, count] : ranges) {
        std::vector<unsigned char> data(1000);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(first + static_cast<int>((i * 151 + i / 256) % count));
        for (std::int64_t offset : {0, 1, 63}) {
            for (std::int64_t length : {0, 1, 63, 64, 65, 300, 937}) {
                std::vector<unsigned char> looked = data;
                ordinal_detail::LookUpByteRange(table, static_cast<unsigned char>(first), count, looked.data() + offset,
                                                length);
                for (std::size_t i = 0; i < data.size(); ++i) {
                    const bool inside =
                        static_cast<std::int64_t>(i) >= offset && static_cast<std::int64_t>(i) < offset + length;
                    ASSERT_EQ(looked[i], inside ? table[data[i]] : data[i])
                        << first << "+" << count << " " << offset << " " << length << " " << i;
                }
            }
        }
    }
}

TEST(ValueTables, LargeInt16ImagesMapAsSmallOnesDo) {
    // 65536 pixels stay below the table's threshold; four times that and more use the table.
    Int16Image small(1, 65536), large(5, 65536);
    for (std::int64_t i = 0; i < large.NrPixels(); ++i) {
        const auto v = static_cast<short>(static_cast<std::uint16_t>(i * 7));
        large.GetFirstPixelPtr()[i] = v;
        if (i < small.NrPixels()) small.GetFirstPixelPtr()[i] = v;
    }
    const std::vector<std::pair<const char*, void (*)(Int16Image&)>> ops = {
        {"PowPixel", [](Int16Image& img) { PowPixel(img, short(3)); }},
        {"Gamma", [](Int16Image& img) { Gamma(img, 0.4); }},
        {"ContrastStretch", [](Int16Image& img) { ContrastStretch(img, short(-5), short(300)); }},
    };
    for (const auto& [name, op] : ops) {
        Int16Image s(small), l(large);
        op(s);
        op(l);
        for (std::int64_t i = 0; i < l.NrPixels(); ++i)
            ASSERT_EQ(l.GetFirstPixelPtr()[i], s.GetFirstPixelPtr()[i % 65536]) << name << " pixel " << i;
    }
}

TEST(ValueTables, BytePowersAsOnePixelAtATime) {
    ByteImage all(1, 256);
    for (int u = 0; u < 256; ++u) all.GetFirstPixelPtr()[u] = static_cast<unsigned char>(u);
    PowPixel(all, static_cast<unsigned char>(3));
    for (int u = 0; u < 256; ++u) {
        ByteImage one(1, 1);
        one.PixelAt(0, 0) = static_cast<unsigned char>(u);
        PowPixel(one, static_cast<unsigned char>(3));
        ASSERT_EQ(all.GetFirstPixelPtr()[u], one.PixelAt(0, 0)) << u;
    }
}

// The 16-bit look-up against the table read one value at a time: tables up to and past the
// vector form's 256 entries and on either side of a 16-entry block, ranges that start at the
// type's lowest value or wrap past 0, at every alignment and at lengths around one and two
// vectors. Entries of many high bytes, of one (a table within one 256-aligned window, whose low
// bytes alone may be looked up), and of one but for the last entry.
TEST(LookUpWords, EveryValueOfTheRangeAtEveryAlignmentAndLength) {
    enum class Highs { Many, One, OneButLast };
    struct Case {
        std::int64_t count;
        std::uint16_t first;  // the range's first value as stored
        Highs highs;
    };
    const Case cases[] = {{1, 7, Highs::Many},          {64, 0, Highs::Many},        {65, 0x8000, Highs::Many},
                          {128, 0xFF80, Highs::Many},   {129, 0x7FC0, Highs::Many},  {200, 0xFFB0, Highs::Many},
                          {256, 0x7F80, Highs::Many},   {257, 3, Highs::Many},       {4000, 0xF000, Highs::Many},
                          {16, 0x10, Highs::Many},      {17, 0xFFF8, Highs::Many},   {144, 0x7F00, Highs::Many},
                          {145, 9, Highs::Many},        {1, 7, Highs::One},          {200, 0xFFB0, Highs::One},
                          {256, 0x7F80, Highs::One},    {17, 0xFFF8, Highs::One},    {200, 0, Highs::OneButLast},
                          {256, 0x8000, Highs::OneButLast}};
    for (const Case& c : cases) {
        std::vector<std::uint16_t> table(static_cast<std::size_t>(c.count));
        for (std::size_t k = 0; k < table.size(); ++k) {
            table[k] = static_cast<std::uint16_t>(k * 40503u + 17);
            if (c.highs != Highs::Many) table[k] = static_cast<std::uint16_t>(0xAB00 | (table[k] & 0xFF));
        }
        if (c.highs == Highs::OneButLast) table.back() ^= 0x0100;
        std::vector<std::uint16_t> data(1200);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint16_t>(c.first + (i * 7919 + i / 13) % static_cast<std::size_t>(c.count));
        for (std::int64_t offset : {0, 1, 31}) {
            for (std::int64_t length : {0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 257, 1100}) {
                std::vector<std::uint16_t> looked = data;
                ordinal_detail::LookUpWords(table.data(), c.count, c.first, looked.data() + offset, length);
                for (std::size_t i = 0; i < data.size(); ++i) {
                    const auto k = static_cast<std::int64_t>(i);
                    const bool inside = k >= offset && k < offset + length;
                    const std::uint16_t index = static_cast<std::uint16_t>(data[i] - c.first);
                    ASSERT_EQ(looked[i], inside ? table[index] : data[i])
                        << c.count << " " << static_cast<int>(c.highs) << " " << offset << " " << length << " " << i;
                }
            }
        }
    }
}

namespace {
// A wide image of many repeated values: a few thousand distinct ones, so the remembered results
// are met again, displaced and met anew, with the special values of a real type among them.
template <class T>
std::vector<T> RepeatedValues(std::int64_t n) {
    std::vector<T> values;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t k = (i * 7919 + i / 97) % 5003;
        values.push_back(std::is_integral_v<T> ? static_cast<T>(k * 7 - 3000)
                                               : static_cast<T>(static_cast<double>(k) * 0.37 + 0.01));
    }
    if constexpr (!std::is_integral_v<T>) {
        const T special[] = {T(0), -T(0), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::denorm_min(), T(-2.5)};
        for (std::int64_t i = 0; i < n; i += 611) values[static_cast<std::size_t>(i)] = special[(i / 611) % 7];
    }
    return values;
}

template <class T>
bool SameBitsNaNsAlike(T a, T b) {
    if constexpr (std::is_integral_v<T>) return a == b;
    else return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(a) ==
                                                        std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(b);
}

// A wide image of few values met over and over, so whole vectors of pixels find their results
// remembered: the type's extremes, the values whose bits are 0 and 1 (those an empty slot
// holds), for a real type NaN (quiet and signalling, either sign), the infinities, -0, and
// three values that pick the same pair of slots (one of them displaced by the others in turn),
// each at scattered places.
template <class T>
std::vector<T> FewValues(std::int64_t n) {
    using Slot = ordinal_detail::RememberedSlot<T>;
    using Bits = typename Slot::Bits;
    using L = std::numeric_limits<T>;
    std::vector<T> set = {L::lowest(), L::max(), L::min(), T(0), std::bit_cast<T>(Bits{1}), T(1), T(3), T(250)};
    if constexpr (!std::is_integral_v<T>) {
        const T special[] = {L::quiet_NaN(), -L::quiet_NaN(), L::signaling_NaN(), L::infinity(), -L::infinity(),
                             -T(0), T(-2.5), T(0.37)};
        set.insert(set.end(), std::begin(special), std::end(special));
    }
    const std::size_t pair = Slot::PairOf(std::bit_cast<Bits>(T(7))), want = set.size() + 3;
    set.push_back(T(7));
    for (Bits b = std::bit_cast<Bits>(T(7)) + 1; set.size() < want; ++b)
        if (Slot::PairOf(b) == pair) set.push_back(std::bit_cast<T>(b));
    std::vector<T> values;
    std::uint32_t seed = 12345;
    for (std::int64_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(set[(seed >> 8) % set.size()]);
    }
    return values;
}

template <class T>
void ExpectRememberedAsPerPixel(const std::vector<T>& values, int width, int height) {
    const auto image = [&] {
        OrdImage<T> img(height, width);
        for (std::size_t i = 0; i < values.size(); ++i) img.GetFirstPixelPtr()[i] = values[i];
        return img;
    };
    // PowPixel: v to the power 0.9 (2 for the integer type), cast to the pixel type.
    const T exponent = std::is_integral_v<T> ? T(2) : T(0.9);
    // Gamma 0.4 over the image's range; the extremes of the real images are the infinities,
    // which make every finite value NaN, so the real images are taken without them there.
    std::vector<T> finite = values;
    for (T& v : finite)
        if (!std::isfinite(static_cast<double>(v))) v = T(1);
    T lo = finite[0], hi = finite[0];
    for (T v : finite) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // Differences exact for the integer types, in the pixel's precision for the reals.
    using D = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
    const auto difference = [](T a, T b) {
        return static_cast<double>(static_cast<D>(static_cast<D>(a) - static_cast<D>(b)));
    };
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        OrdImage<T> powered = image();
        PowPixel(powered, exponent);
        OrdImage<T> curved(height, width);
        for (std::size_t i = 0; i < finite.size(); ++i) curved.GetFirstPixelPtr()[i] = finite[i];
        Gamma(curved, 0.4);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const T power = NumericCast<T>(std::pow(static_cast<double>(values[i]), static_cast<double>(exponent)));
            ASSERT_TRUE(SameBitsNaNsAlike(powered.GetFirstPixelPtr()[i], power))
                << "PowPixel pixel " << i << " of " << width << "x" << height << " parallel " << parallel;
            const double span = difference(hi, lo);
            const double q = difference(finite[i], lo) / span;
            // An image of one value stays as it is.
            const T curve = lo == hi ? finite[i] : NumericCast<T>(std::pow(q, 0.4) * span + static_cast<double>(lo));
            ASSERT_TRUE(SameBitsNaNsAlike(curved.GetFirstPixelPtr()[i], curve))
                << "Gamma pixel " << i << " of " << width << "x" << height << " parallel " << parallel;
        }
    }
}
}  // namespace

TEST(RememberedValues, WidePowersAndGammaAsPixelByPixel) {
    // Below the 4096 pixels from which results are remembered, at them, and images of many pieces.
    for (int width : {1, 4095, 4096, 4097}) ExpectRememberedAsPerPixel(RepeatedValues<float>(width), width, 1);
    ExpectRememberedAsPerPixel(RepeatedValues<float>(333 * 257), 333, 257);
    ExpectRememberedAsPerPixel(RepeatedValues<double>(257 * 333), 257, 333);
    ExpectRememberedAsPerPixel(RepeatedValues<int>(511 * 129), 511, 129);
}

TEST(RememberedValues, FewValuesAsPixelByPixel) {
    // Widths that end in part of a vector of pixels, and an image of many pieces.
    for (int width : {4096, 4103}) {
        ExpectRememberedAsPerPixel(FewValues<float>(width), width, 1);
        ExpectRememberedAsPerPixel(FewValues<double>(width), width, 1);
        ExpectRememberedAsPerPixel(FewValues<int>(width), width, 1);
    }
    ExpectRememberedAsPerPixel(FewValues<float>(333 * 257), 333, 257);
    ExpectRememberedAsPerPixel(FewValues<double>(257 * 333), 257, 333);
    ExpectRememberedAsPerPixel(FewValues<int>(511 * 129), 511, 129);
}

namespace {
// An image made from 8-bit data: the 200 integers from `first` on, in runs of whole vectors,
// and where `strays` holds values, one of them every 509 pixels (values next to the integers'
// or outside their range, -0, NaN). `unlistedHead` pixels first take a quarter more: a start
// of other values, and the integers after it.
template <class T>
std::vector<T> IntegerValues(std::int64_t n, std::int64_t first, const std::vector<T>& strays,
                             std::int64_t unlistedHead = 0) {
    std::vector<T> values;
    for (std::int64_t i = 0; i < n; ++i) {
        const auto v = static_cast<T>(first + (i * 7919 + i / 4093) % 200);
        if constexpr (std::is_integral_v<T>) values.push_back(v);
        else values.push_back(i < unlistedHead ? v + T(0.25) : v);
    }
    if (!strays.empty())
        for (std::int64_t i = 300; i < n; i += 509)
            values[static_cast<std::size_t>(i)] = strays[static_cast<std::size_t>(i / 509) % strays.size()];
    return values;
}
}  // namespace

TEST(RememberedValues, IntegerImagesAsPixelByPixel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using IntLimits = std::numeric_limits<int>;
    struct FloatCase {
        std::int64_t first;
        std::vector<float> strays;
        std::int64_t unlistedHead;
    };
    const FloatCase floats[] = {
        {0, {}, 0},
        {0, {-0.0f, 0.5f, 255.0f, 256.0f, 1e9f, nan, -1.0f}, 0},
        {-100, {-100.5f, 156.0f, 155.0f, -0.0f, 2147483648.0f, -2147483648.0f}, 0},
        {0, {}, 40000},                // other values first
        {16777000, {16777216.0f}, 0},  // up to the floats' exact integers and beyond
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.first);
        for (int width : {4096, 4103}) ExpectRememberedAsPerPixel(IntegerValues<float>(width, c.first, c.strays, c.unlistedHead), width, 1);
        ExpectRememberedAsPerPixel(IntegerValues<float>(333 * 257, c.first, c.strays, c.unlistedHead), 333, 257);
    }
    struct IntCase {
        std::int64_t first;
        std::vector<int> strays;
    };
    const IntCase ints[] = {
        {-5, {}},
        {-5, {-6, 251, 250, IntLimits::min(), IntLimits::max()}},
        {std::int64_t{IntLimits::max()} - 199, {IntLimits::min(), IntLimits::min() + 60}},  // a list past the largest
        {IntLimits::min(), {IntLimits::max()}},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.first);
        ExpectRememberedAsPerPixel(IntegerValues<int>(4103, c.first, c.strays), 4103, 1);
        ExpectRememberedAsPerPixel(IntegerValues<int>(511 * 129, c.first, c.strays), 511, 129);
    }
}

// Each call computes its own rule: results remembered by one call (on any thread) are not met
// again by the next, which maps the same values by another rule.
TEST(RememberedValues, NoResultCarriesOverToTheNextCall) {
    const std::vector<float> values = RepeatedValues<float>(std::int64_t{333} * 257);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const float exponent : {2.0f, 3.0f, 2.0f, 0.5f}) {
            OrdImage<float> img(257, 333);
            std::copy(values.begin(), values.end(), img.GetFirstPixelPtr());
            PowPixel(img, exponent);
            for (std::size_t i = 0; i < values.size(); ++i)
                ASSERT_TRUE(SameBitsNaNsAlike(img.GetFirstPixelPtr()[i],
                                     static_cast<float>(std::pow(static_cast<double>(values[i]), double{exponent}))))
                    << "pixel " << i << " to the power " << exponent << " parallel " << parallel;
        }
    }
}

namespace {
// Gamma of one value v of an image whose extremes are lo and hi, taken from an image of three
// pixels: no more pixels than values in its range, so it goes pixel by pixel, with no table.
template <class T>
T GammaOfOne(T v, T lo, T hi, double gamma) {
    OrdImage<T> three(1, 3);
    three.PixelAt(0, 0) = lo;
    three.PixelAt(1, 0) = hi;
    three.PixelAt(2, 0) = v;
    Gamma(three, gamma);
    return three.PixelAt(2, 0);
}

// A width x 1 image of the values lo..hi in a scrambled order, every value present.
template <class T>
OrdImage<T> Spread(T lo, T hi, int width) {
    OrdImage<T> img(1, width);
    const int count = static_cast<int>(hi) - static_cast<int>(lo) + 1;
    for (int i = 0; i < width; ++i) img.GetFirstPixelPtr()[i] = static_cast<T>(lo + (i * 7919 + i / count) % count);
    return img;
}

template <class T>
void ExpectKeptTablesFollowTheirKeys() {
    struct Call {
        T lo, hi;
        double gamma;
    };
    // The same gamma over other extremes, another gamma over the same ones, and back: a table
    // kept from the call before must serve only a call with the same gamma and extremes.
    const Call calls[] = {{T(3), T(90), 0.4}, {T(3), T(90), 0.4},  {T(0), T(90), 0.4}, {T(3), T(91), 0.4},
                          {T(3), T(90), 2.5}, {T(3), T(90), 0.4},  {T(3), T(90), -0.0}, {T(3), T(90), 0.0}};
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const Call& c : calls) {
            OrdImage<T> img = Spread(c.lo, c.hi, 3001);
            const OrdImage<T> start = img;
            Gamma(img, c.gamma);
            for (int i = 0; i < 3001; ++i) {
                const T v = start.GetFirstPixelPtr()[i];
                ASSERT_EQ(img.GetFirstPixelPtr()[i], GammaOfOne(v, c.lo, c.hi, c.gamma))
                    << "value " << +v << " of " << +c.lo << ".." << +c.hi << " gamma " << c.gamma << " parallel "
                    << parallel;
            }
        }
    }
}
}  // namespace

TEST(KeptTables, GammaTablesServeOnlyTheirGammaAndExtremes) {
    ExpectKeptTablesFollowTheirKeys<unsigned char>();
    ExpectKeptTablesFollowTheirKeys<char>();
    ExpectKeptTablesFollowTheirKeys<short>();
}

TEST(KeptTables, PowerTablesServeOnlyTheirExponent) {
    // Bytes and 16-bit images large enough for a table, exponents in turn and back.
    ByteImage bytes(1, 256);
    for (int u = 0; u < 256; ++u) bytes.GetFirstPixelPtr()[u] = static_cast<unsigned char>(u);
    Int16Image small(1, 65536), large(5, 65536);
    for (std::int64_t i = 0; i < large.NrPixels(); ++i) {
        const auto v = static_cast<short>(static_cast<std::uint16_t>(i * 7));
        large.GetFirstPixelPtr()[i] = v;
        if (i < small.NrPixels()) small.GetFirstPixelPtr()[i] = v;
    }
    for (int exponent : {3, 2, 3, 0, 3}) {
        ByteImage powered(bytes);
        PowPixel(powered, static_cast<unsigned char>(exponent));
        for (int u = 0; u < 256; ++u) {
            ByteImage one(1, 1);
            one.PixelAt(0, 0) = static_cast<unsigned char>(u);
            PowPixel(one, static_cast<unsigned char>(exponent));
            ASSERT_EQ(powered.GetFirstPixelPtr()[u], one.PixelAt(0, 0)) << u << "^" << exponent;
        }
        Int16Image s(small), l(large);
        PowPixel(s, static_cast<short>(exponent));  // pixel by pixel: smaller than a few tables
        PowPixel(l, static_cast<short>(exponent));
        for (std::int64_t i = 0; i < l.NrPixels(); ++i)
            ASSERT_EQ(l.GetFirstPixelPtr()[i], s.GetFirstPixelPtr()[i % 65536]) << "pixel " << i << " ^" << exponent;
    }
}
