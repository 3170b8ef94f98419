// The ordinal conversion kernel against the one scalar rule (NumericCast): every value of the
// 8- and 16-bit sources, random and edge values (NaN, infinities, signed zeros, denormals,
// huge, the 32-bit limits) of the others, into every ordinal type, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <typeinfo>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "ops/convert/convert.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "simd/cast_kernel.h"
#include "simd/cast_streaming.h"
#include "simd/streaming_store.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// check.template operator()<S, D>() for every source S and target D among the ordinal types.
template <class S, class Check>
void ForEveryTarget(Check check) {
    check.template operator()<S, unsigned char>();
    check.template operator()<S, char>();
    check.template operator()<S, short>();
    check.template operator()<S, int>();
    check.template operator()<S, float>();
    check.template operator()<S, double>();
}
template <class Check>
void ForEveryPair(Check check) {
    ForEveryTarget<unsigned char>(check);
    ForEveryTarget<char>(check);
    ForEveryTarget<short>(check);
    ForEveryTarget<int>(check);
    ForEveryTarget<float>(check);
    ForEveryTarget<double>(check);
}

template <class T>
std::vector<T> Sources() {
    std::vector<T> v;
    if constexpr (sizeof(T) <= 2) {
        for (std::int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
            v.push_back(static_cast<T>(x));
    } else if constexpr (std::is_integral_v<T>) {
        v = {0, 1, -1, 127, 128, 255, 256, -129, 32767, 32768, -32769, 65535, 65536,
             std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 16777217, -16777217};
        std::mt19937 gen(3);
        std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        while (v.size() < 20000) v.push_back(any(gen));
    } else {
        constexpr T inf = std::numeric_limits<T>::infinity();
        v = {T(0), T(-0.0), T(0.5), T(-0.5), T(0.999), T(-0.999), T(1), T(-1), T(255.9), T(256), T(-128.5),
             T(32767.9), T(-32768.9), T(65535.5), inf, -inf, std::numeric_limits<T>::quiet_NaN(),
             -std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::denorm_min(),
             -std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(),
             T(2147483647.0), T(2147483648.0), T(-2147483648.0), T(-2147483649.0), T(2147483520.0),
             T(-2147483904.0), T(4294967296.0), T(1e30), T(-1e30)};
        // Neighbours of the 32-bit limits, where truncation meets the range test.
        for (T edge : {T(2147483648.0), T(-2147483648.0), T(-2147483649.0)}) {
            T a = edge, b = edge;
            for (int k = 0; k < 4; ++k) v.push_back(a = std::nextafter(a, T(0))), v.push_back(b = std::nextafter(b, inf));
        }
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> wide(-3e9, 3e9);
        std::uniform_int_distribution<std::uint64_t> bits;
        while (v.size() < 20000) {
            if (v.size() % 2) {
                v.push_back(static_cast<T>(wide(gen)));
            } else {
                // Any bit pattern: NaN payloads, denormals, huge values.
                using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
                const U u = static_cast<U>(bits(gen));
                T t;
                std::memcpy(&t, &u, sizeof(T));
                v.push_back(t);
            }
        }
    }
    return v;
}

template <class S, class D>
void CheckPair() {
    const std::vector<S> values = Sources<S>();
    OrdImage<S> src(1, static_cast<std::int32_t>(values.size()));
    std::memcpy(src.GetFirstPixelPtr(), values.data(), values.size() * sizeof(S));
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        OrdImage<D> dest(3, 5);  // another size: the conversion sizes it
        OrdImageTConversion(src, dest);
        ASSERT_EQ(dest.NrPixels(), static_cast<std::int64_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const D expected = NumericCast<D>(values[i]);
            const D got = dest.GetFirstPixelPtr()[i];
            if (std::memcmp(&expected, &got, sizeof(D)) != 0) {
                ADD_FAILURE() << typeid(S).name() << " -> " << typeid(D).name() << " of " << +values[i] << ": "
                              << +got << ", expected " << +expected;
                return;
            }
        }
    }
}

TEST(CastKernel, EveryOrdinalPairMatchesTheScalarRule) {
    ForEveryPair([]<class S, class D>() { CheckPair<S, D>(); });
}

TEST(CastKernel, LaneRuleEqualsScalarRuleOnEveryFloatBitPattern) {
    // A strided sweep of all 2^32 float patterns, every sign, exponent and many mantissas.
    for (std::uint64_t u = 0; u < (std::uint64_t{1} << 32); u += 65521) {
        const auto bits = static_cast<std::uint32_t>(u);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        ASSERT_EQ(TruncLane<int>(f), NumericCast<int>(f)) << f;
        ASSERT_EQ(TruncLane<char>(f), NumericCast<char>(f)) << f;
        ASSERT_EQ(TruncLane<short>(static_cast<double>(f)), NumericCast<short>(static_cast<double>(f))) << f;
    }
}

// Lengths around the vector width and a 64-byte line of the result (the whole lines, the runs
// and the elements after them), on and off the vector boundaries, from every source type into
// every target: the kernel alone (nothing past the range written), and images of one row and
// one column, on one thread and on all.
template <class S, class D>
void CheckShortPair() {
    const std::vector<S> values = Sources<S>();
    std::vector<std::int32_t> widths;
    for (std::int32_t w = 1; w <= 70; ++w) widths.push_back(w);
    for (std::int32_t w : {127, 128, 129}) widths.push_back(w);
    auto same = [](D expected, D got) { return std::memcmp(&expected, &got, sizeof(D)) == 0; };
    for (std::int32_t width : widths) {
        for (std::size_t start : {std::size_t{0}, std::size_t{13}}) {
            const S* from = values.data() + start;
            for (std::size_t offset : {std::size_t{0}, std::size_t{5}}) {
                std::vector<D> out(static_cast<std::size_t>(width) + 16, D(0x5A));
                CastRange(from, out.data() + offset, width);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const bool inside = i >= offset && i < offset + static_cast<std::size_t>(width);
                    const D expected = inside ? NumericCast<D>(from[i - offset]) : D(0x5A);
                    if (!same(expected, out[i])) {
                        ADD_FAILURE() << typeid(S).name() << " -> " << typeid(D).name() << " width " << width
                                      << " start " << start << " offset " << offset << " element " << i << ": "
                                      << +out[i] << ", expected " << +expected;
                        return;
                    }
                }
            }
        }
        for (HeightWidth hw : {HeightWidth(1, width), HeightWidth(width, 1)}) {
            OrdImage<S> src(hw);
            std::memcpy(src.GetFirstPixelPtr(), values.data() + 13, sizeof(S) * static_cast<std::size_t>(width));
            for (bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                OrdImage<D> dest;
                OrdImageTConversion(src, dest);
                for (std::int32_t x = 0; x < width; ++x) {
                    const S v = src.GetFirstPixelPtr()[x];
                    if (!same(NumericCast<D>(v), dest.GetFirstPixelPtr()[x])) {
                        ADD_FAILURE() << typeid(S).name() << " -> " << typeid(D).name() << " image " << hw.height
                                      << " x " << hw.width << " pixel " << x << " of " << +v << ": "
                                      << +dest.GetFirstPixelPtr()[x] << ", expected " << +NumericCast<D>(v);
                        return;
                    }
                }
            }
        }
    }
}

TEST(CastKernel, ShortRowsMatchTheScalarRule) {
    ForEveryPair([]<class S, class D>() { CheckShortPair<S, D>(); });
}

// The kernel for results too large for the caches, at every start within a 64-byte line of the
// target and lengths around a line: the elements before the first line, the whole lines and the
// rest.
// The source starts 7 * start elements past a 64-byte boundary, so it lies on and off the
// boundaries (whole aligned vectors are read where it lies off them).
template <class S, class D>
void CheckStreamingPair() {
    const std::vector<S> sources = Sources<S>();
    std::vector<S> storage;  // the 8-bit sources repeated, long enough for every start
    while (storage.size() < 2048 + 64) storage.insert(storage.end(), sources.begin(), sources.end());
    const S* values = storage.data();
    while (reinterpret_cast<std::uintptr_t>(values) % 64 != 0) ++values;
    constexpr std::size_t kLine = 64 / sizeof(D);
    std::vector<D> out(8 * kLine + 64);
    for (std::size_t start = 0; start < 64 / sizeof(D) + 1; ++start) {
        for (std::size_t n :
             {std::size_t{0}, std::size_t{1}, kLine - 1, kLine, kLine + 1, 2 * kLine + 3, 7 * kLine + 5}) {
            std::fill(out.begin(), out.end(), D(0x5A));
            const S* from = values + 7 * start;
            CastRangeStreaming(from, out.data() + start, static_cast<std::int64_t>(n));
            for (std::size_t i = 0; i < out.size(); ++i) {
                const bool inside = i >= start && i < start + n;
                const D expected = inside ? NumericCast<D>(from[i - start]) : D(0x5A);
                if (std::memcmp(&expected, &out[i], sizeof(D)) != 0) {
                    ADD_FAILURE() << typeid(S).name() << " -> " << typeid(D).name() << " start " << start << " n "
                                  << n << " element " << i << ": " << +out[i] << ", expected " << +expected;
                    return;
                }
            }
        }
    }
}

// Every pair: narrower, wider from bytes and from 16 bits and more, and the pairs it writes
// plainly (the same type, signed and unsigned bytes).
TEST(CastKernel, StreamingKernelMatchesTheScalarRule) {
    ForEveryPair([]<class S, class D>() { CheckStreamingPair<S, D>(); });
}

// Results too large for the caches take another way to memory; the values are the same, on
// one thread and on all. An odd width keeps the pieces off the vector boundaries. One pair of
// each way: narrower (from floating, from integer values, into bytes and 16 bits), wider from
// bytes, and wider from 16 and 32 bits (in place on one thread, past the caches on all).
template <class S, class D>
void CheckLargePair() {
    const std::vector<S> values = Sources<S>();
    constexpr std::int32_t kWidth = 4099;
    OrdImage<S> src(static_cast<std::int32_t>(kStreamingBytes / (kWidth * std::int64_t{sizeof(D)})) + 1, kWidth);
    S* p = src.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) p[i] = values[static_cast<std::size_t>(i) % values.size()];
    ASSERT_GE(src.NrPixels() * static_cast<std::int64_t>(sizeof(D)), kStreamingBytes);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        OrdImage<D> dest;
        OrdImageTConversion(src, dest);
        const D* q = dest.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
            const D expected = NumericCast<D>(p[i]);
            if (std::memcmp(&expected, &q[i], sizeof(D)) != 0) {
                ADD_FAILURE() << typeid(S).name() << " -> " << typeid(D).name() << " pixel " << i << " of " << +p[i]
                              << ": " << +q[i] << ", expected " << +expected;
                return;
            }
        }
    }
}

TEST(CastKernel, ResultLargerThanTheCachesMatchesTheScalarRule) {
    CheckLargePair<float, unsigned char>();
    CheckLargePair<double, float>();
    CheckLargePair<int, short>();
    CheckLargePair<int, char>();
    CheckLargePair<short, unsigned char>();
    CheckLargePair<unsigned char, short>();
    CheckLargePair<char, double>();
    CheckLargePair<short, float>();
    CheckLargePair<short, int>();
    CheckLargePair<int, double>();
    CheckLargePair<float, double>();
}

// A conversion into a destination that already held pixels writes each of them: none of the old
// values survives, whether the buffer is reused or new.
TEST(CastKernel, ReusedDestinationIsFullyWritten) {
    ByteImage src(4, 6);
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = static_cast<unsigned char>(i);
    for (auto hw : {HeightWidth(4, 6), HeightWidth(6, 4), HeightWidth(2, 3), HeightWidth(8, 8)}) {
        Int16Image dest(hw);
        for (std::int64_t i = 0; i < dest.NrPixels(); ++i) dest.GetFirstPixelPtr()[i] = -7;
        Convert(src, dest);
        ASSERT_EQ(dest.GetHeight(), 4);
        ASSERT_EQ(dest.GetWidth(), 6);
        for (std::int64_t i = 0; i < dest.NrPixels(); ++i) EXPECT_EQ(dest.GetFirstPixelPtr()[i], i);
    }
}

}  // namespace
