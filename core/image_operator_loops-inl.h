// The loops that apply an operator's rule to a block of an image (image and value form).
// Included once per target (no include guard of its own) by the operator sources, whose
// HWY_ONCE part (core/image_operator_apply.h) runs those of the target chosen.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <hwy/highway.h>

#include "core/image_operator_rules.h"
#include "simd/byte_channel_runs-inl.h"
#include "simd/cache_line.h"
#include "simd/division_runs-inl.h"
#include "simd/hue_runs-inl.h"
#include "simd/lanes-inl.h"

#if defined(KORV_CORE_IMAGE_OPERATOR_LOOPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_CORE_IMAGE_OPERATOR_LOOPS_INL_H_
#undef KORV_CORE_IMAGE_OPERATOR_LOOPS_INL_H_
#else
#define KORV_CORE_IMAGE_OPERATOR_LOOPS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::operator_rules::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class Op, ColourPixel P>
[[gnu::always_inline]] inline typename P::Channel CombineLane(typename P::Channel x, typename P::Channel y,
                                                               std::uint8_t first, std::uint8_t fourth) {
    using C = typename P::Channel;
    if constexpr (sizeof(C) == 1 && (std::is_same_v<Op, Plus> || std::is_same_v<Op, Minus>)) {
        // Byte channels in byte lanes: x + min(y, 255 - x) is the sum held at 255, x - min(x, y)
        // the difference held at 0, and the plain byte sum or difference the cyclic result.
        static_assert(kPlainChannelRule<P> == ChannelRule::Saturate8);
        constexpr bool kPlus = std::is_same_v<Op, Plus>;
        const C held = kPlus ? static_cast<C>(x + std::min(y, static_cast<C>(~x))) : static_cast<C>(x - std::min(x, y));
        const C cyclic = kPlus ? static_cast<C>(x + y) : static_cast<C>(x - y);
        const C firstChannel = kFirstChannelRule<P> == ChannelRule::Cyclic8 ? cyclic : held;
        return fourth ? x : first ? firstChannel : held;
    } else if constexpr (sizeof(C) == 1 && std::is_same_v<Op, Multiply>) {
        // The product of two bytes fits 16 bits: 16-bit lanes rather than int ones.
        static_assert(kPlainChannelRule<P> == ChannelRule::Saturate8);
        const auto product = static_cast<std::uint16_t>(x * y);
        const C held = product > 255 ? C{255} : static_cast<C>(product);
        const C firstChannel = kFirstChannelRule<P> == ChannelRule::Cyclic8 ? static_cast<C>(product) : held;
        return fourth ? x : first ? firstChannel : held;
    } else if constexpr (kFirstChannelRule<P> == ChannelRule::Hue16 &&
                         (std::is_same_v<Op, Plus> || std::is_same_v<Op, Minus>)) {
        static_assert(sizeof(P) == 3 * sizeof(C));  // no fourth lane
        static_assert(std::is_same_v<C, std::int16_t> && kPlainChannelRule<P> == ChannelRule::Wrap16);
        return hue_runs::HWY_NAMESPACE::SumLane<std::is_same_v<Op, Plus>>(x, y, first != 0);
    } else if constexpr (kFirstChannelRule<P> == ChannelRule::Hue16 && std::is_same_v<Op, Multiply>) {
        const auto wrapped = static_cast<C>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x * y)));
        return first ? hue_runs::HWY_NAMESPACE::ProductHue(x, y) : wrapped;
    } else {
        const int exact = Op::Exact(x, y);
        const auto plain = static_cast<C>(KeepChannel<kPlainChannelRule<P>>(exact));
        const auto firstChannel = static_cast<C>(KeepChannel<kFirstChannelRule<P>>(exact));
        return fourth ? x : first ? firstChannel : plain;
    }
}

// Pixels [begin, end) of t combined with s (the image form) or with the channels of one pixel
// repeated over a run (the value form, `values`); the pixels after the last whole run one by one.
template <bool kMemoryBound, class Op, ColourPixel P>
void CombineChannelRuns(P* t, const P* s, const typename ChannelRuns<P>::C* values, std::int64_t begin,
                        std::int64_t end) {
    using Runs = ChannelRuns<P>;
    using C = typename Runs::C;
    const std::uint8_t* first = Runs::kFirst.data();
    const std::uint8_t* fourth = Runs::kFourth.data();
    std::int64_t i = begin;
    for (; i + Runs::kRunPixels <= end; i += Runs::kRunPixels) {
        C* x = reinterpret_cast<C*>(t + i);
        const C* y = values != nullptr ? values : reinterpret_cast<const C*>(s + i);
        if constexpr (sizeof(C) == 1 && kMemoryBound) {
            // Byte lanes bound by memory: 32 at a time are faster than 64.
#pragma omp simd simdlen(32)
            for (int k = 0; k < Runs::kLanes; ++k) x[k] = CombineLane<Op, P>(x[k], y[k], first[k], fourth[k]);
        } else {
#pragma omp simd
            for (int k = 0; k < Runs::kLanes; ++k) x[k] = CombineLane<Op, P>(x[k], y[k], first[k], fourth[k]);
        }
    }
    for (; i < end; ++i) t[i] = Op::Element(t[i], values != nullptr ? *reinterpret_cast<const P*>(values) : s[i]);
}

template <ColourPixel P>
std::int64_t ByteProductRuns(P* t, const void* y, std::int64_t begin, std::int64_t end, bool repeat) {
    static_assert(sizeof(P) == 4);
    return byte_channel_runs::HWY_NAMESPACE::ProductRuns(reinterpret_cast<std::uint8_t*>(t + begin),
                                          static_cast<const std::uint8_t*>(y), 4 * (end - begin), repeat,
                                          kFirstChannelRule<P> == ChannelRule::Cyclic8) / 4;
}

template <class Op, ColourPixel P>
void CombineHueValueRuns(P* t, const P& v, std::int64_t begin, std::int64_t end) {
    using Runs = ChannelRuns<P>;
    using C = typename Runs::C;
    using U = std::uint16_t;
    constexpr int kVector = 32;  // lanes of one 64-byte vector
    // Prefetched this far ahead: more lines in flight than the loop's own loads keep.
    constexpr std::uintptr_t kAhead = 4096;
    const HueValueRuns<P> h = HueValueRuns<P>::template Of<Op>(v);
    std::int64_t i = begin;
    for (; i + Runs::kRunPixels <= end; i += Runs::kRunPixels) {
        C* x = reinterpret_cast<C*>(t + i);
        const auto ahead = reinterpret_cast<std::uintptr_t>(x) + kAhead;  // an address, not a pointer into t
        for (std::uintptr_t line = 0; line < sizeof(P) * Runs::kRunPixels; line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + line), 1);
        for (int part = 0; part < Runs::kLanes; part += kVector) {
#pragma omp simd simdlen(kVector)
            for (int k = part; k < part + kVector; ++k) {
                const C xk = x[k];
                U w = static_cast<U>(static_cast<U>(xk) + static_cast<U>(h.add[k]));
                w = static_cast<U>(w - (xk > h.above[0][k] ? U{32767} : U{0}));
                w = static_cast<U>(w - (xk > h.above[1][k] ? U{32767} : U{0}));
                x[k] = static_cast<C>(w);
            }
        }
    }
    for (; i < end; ++i) t[i] = Op::Element(t[i], v);
}

// A complex product on the real and imaginary parts laid out in turn, the numbers of
// Multiply::Element.
template <class R>
[[gnu::always_inline]] inline void MultiplyParts(R* re, R* im, R c, R d) {
    const ComplexParts<R> p = ProductParts(*re, *im, c, d);
    *re = p.re;
    *im = p.im;
}

// One block of the image form. The pointers are plain parameters so that byte stores cannot
// alias them (a closure's captures could be), which keeps the loop in vector lanes. Element i
// reads and writes index i only (s is t or a separate buffer): the iterations are independent.
template <bool kMemoryBound, class Op, class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void CombineRange(T* t, const T* s, std::int64_t begin, std::int64_t end) {
    if constexpr (ColourPixel<T> && !Op::kDivides) {
        using C = typename ChannelRuns<T>::C;
        if constexpr (HueSumOrDifference<Op, T>) {
            begin += hue_runs::HWY_NAMESPACE::SumRuns<std::is_same_v<Op, Plus>>(reinterpret_cast<C*>(t + begin),
                                                                 reinterpret_cast<const C*>(s + begin),
                                                                 3 * (end - begin)) / 3;
        } else if constexpr (HueProduct<Op, T>) {
            begin += hue_runs::HWY_NAMESPACE::ProductRuns(reinterpret_cast<C*>(t + begin), reinterpret_cast<const C*>(s + begin),
                                           3 * (end - begin), false) / 3;
        } else if constexpr (ByteChannelProduct<Op, T>) {
            begin += ByteProductRuns(t, s + begin, begin, end, false);
        }
        CombineChannelRuns<kMemoryBound, Op, T>(t, s, nullptr, begin, end);
    } else if constexpr (ComplexPixel<T> && std::is_same_v<Op, Multiply>) {
        using R = typename T::value_type;
        auto* tp = reinterpret_cast<R*>(t);
        const auto* sp = reinterpret_cast<const R*>(s);
#pragma omp simd simdlen(kLanes256<R>)
        for (std::int64_t i = begin; i < end; ++i) MultiplyParts(tp + 2 * i, tp + 2 * i + 1, sp[2 * i], sp[2 * i + 1]);
    } else if constexpr (std::is_arithmetic_v<T> && kMemoryBound) {
        // 256-bit lanes where the loop is bound by memory: faster there than 512-bit ones.
#pragma omp simd simdlen(32 / sizeof(T))
        for (std::int64_t i = begin; i < end; ++i) t[i] = Op::Element(t[i], s[i]);
    } else {
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) t[i] = Op::Element(t[i], s[i]);
    }
}

// Integer elements by DividedElementIn<F>; true when a divisor was zero.
template <class F, class Op, IntegerPixel T>
bool DivideIntegersIn(T* t, const T* s, std::int64_t begin, std::int64_t end) {
    int zeroSeen = 0;
#pragma omp simd reduction(| : zeroSeen)
    for (std::int64_t i = begin; i < end; ++i) {
        zeroSeen |= s[i] == 0;
        t[i] = DividedElementIn<F>(t[i], s[i], Op::kRemainder);
    }
    return zeroSeen != 0;
}

// 8- and 16-bit elements by DivideRange's rule; true when a divisor was zero. Every quotient
// of two such values is exact in float after truncation, and -1 needs no case of its own: the
// negated smallest value (2^7 or 2^15) wraps back to itself when it is stored. A zero divisor
// divides by 1 and its lane is then 0: half the vector instructions of DividedElementIn.
template <class Op, IntegerPixel T>
bool DivideNarrowIn(T* t, const T* s, std::int64_t begin, std::int64_t end) {
    static_assert(sizeof(T) <= 2);
    int zeroSeen = 0;
#pragma omp simd reduction(| : zeroSeen)
    for (std::int64_t i = begin; i < end; ++i) {
        // A mask, not a condition: see DividedElementIn.
        const std::int32_t x = t[i], y = s[i];
        const std::int32_t zero = -static_cast<std::int32_t>(y == 0);
        zeroSeen |= zero;
        const auto q = static_cast<std::int32_t>(static_cast<float>(x) / static_cast<float>(y | (zero & 1)));
        const std::int32_t kept = Op::kRemainder ? x - q * y : q;
        t[i] = static_cast<T>(kept & ~zero);
    }
    return zeroSeen != 0;
}

// 32-bit elements: a double division costs more than the loop's memory traffic, so each block
// is divided in float, in place, while its dividends are kept in a buffer; a block where one of
// them lies outside float's exact range (pixel data almost never does) is divided again in
// double from the buffer. One pass over the image: no division into a buffer copied back, and
// no look over each block before dividing it, which loses the overlap of the division with the
// loads on large images. kLanes divisions at once: 16 (64-byte vectors) are the faster where the
// image is in the cache, 8 where the loop streams from memory.
template <int kLanes, class Op>
bool DivideInt32sIn(std::int32_t* t, const std::int32_t* s, std::int64_t begin, std::int64_t end) {
    constexpr std::int64_t kBlock = 1024;
    constexpr std::uint32_t kBelow2To24 = (1u << 24) - 1;
    alignas(64) std::int32_t dividends[kBlock];
    int zeroSeen = 0;
    for (std::int64_t b = begin; b < end; b += kBlock) {
        const std::int64_t n = std::min(kBlock, end - b);
        std::int32_t* x = t + b;
        const std::int32_t* y = s + b;
        std::uint32_t wide = 0;  // nonzero when a dividend has |x| >= 2^24
#pragma omp simd simdlen(kLanes) reduction(| : wide, zeroSeen)
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int32_t xi = x[i];
            dividends[i] = xi;
            // A wide dividend's float quotient is not kept; 0 in its place keeps the float to
            // int conversion in range.
            const std::uint32_t isWide = static_cast<std::uint32_t>(xi) + kBelow2To24 > 2 * kBelow2To24;
            wide |= isWide;
            zeroSeen |= y[i] == 0;
            const auto dividend = static_cast<std::int32_t>(static_cast<std::uint32_t>(xi) & (isWide - 1u));
            x[i] = DividedElementIn<float>(dividend, y[i], Op::kRemainder);
        }
        if (wide == 0) continue;
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i) x[i] = DividedElementIn<double>(dividends[i], y[i], Op::kRemainder);
    }
    return zeroSeen != 0;
}

// Reals by DivideRange's rule in 256-bit lanes; true when a divisor was zero. Each lane divides
// by its own divisor, a zero one too (its infinity or NaN raises no trap), and the mask (not a
// condition, see DividedElementIn) then puts +0 there: one select fewer than dividing by 1 in
// its place. The flag is as wide as a lane.
template <RealPixel T>
bool DivideRealsIn(T* t, const T* s, std::int64_t begin, std::int64_t end) {
    using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    U zeroSeen = 0;
#pragma omp simd simdlen(kLanes256<T>) reduction(| : zeroSeen)
    for (std::int64_t i = begin; i < end; ++i) {
        const T y = s[i];
        const U zero = U{0} - static_cast<U>(y == 0);
        zeroSeen |= zero;
        const T q = t[i] / y;
        t[i] = std::bit_cast<T>(std::bit_cast<U>(q) & ~zero);
    }
    return zeroSeen != 0;
}

// One block of /= or %= of an image: elements whose divisor is zero become zero; true when
// there was one.
// `cached`: the whole image is small enough for the cache.
template <class Op, class T>
[[KORV_LINE_ALIGNED_LOOPS]]
bool DivideRange(T* t, const T* s, std::int64_t begin, std::int64_t end, [[maybe_unused]] bool cached) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        if constexpr (kDivisionRunBits != 0) {
            const std::int64_t line = FirstOnLine(t, begin, end);
            const bool headZero = DivideIntegersIn<double, Op>(t, s, begin, line);
            bool runZero = false;
            const std::int64_t done = DivideInt32Runs<Op::kRemainder>(t + line, s + line, end - line, runZero);
            const bool tailZero = DivideIntegersIn<double, Op>(t, s, line + done, end);
            return headZero || runZero || tailZero;
        } else {
            return cached ? DivideInt32sIn<16, Op>(t, s, begin, end) : DivideInt32sIn<8, Op>(t, s, begin, end);
        }
    } else if constexpr (IntegerPixel<T> && sizeof(T) <= 2) {
        if constexpr (kDivisionRunBits == 256) {
            const std::int64_t line = FirstOnLine(t, begin, end);
            const bool headZero = DivideNarrowIn<Op>(t, s, begin, line);
            bool runZero = false;
            const std::int64_t done = DivideNarrowRuns<Op::kRemainder>(t + line, s + line, end - line, runZero);
            const bool tailZero = DivideNarrowIn<Op>(t, s, line + done, end);
            return headZero || runZero || tailZero;
        } else {
            return DivideNarrowIn<Op>(t, s, begin, end);
        }
    } else if constexpr (IntegerPixel<T>) {
        return DivideIntegersIn<double, Op>(t, s, begin, end);
    } else if constexpr (RealPixel<T>) {
        bool zeroSeen = false;
        // Streaming from memory, the 256-bit loop is faster than the 512-bit runs.
        if (kDivisionRunBits == 256 || (kDivisionRunBits == 512 && cached)) {
            const std::int64_t line = FirstOnLine(t, begin, end);
            zeroSeen = DivideRealsIn(t, s, begin, line);
            bool runZero = false;
            begin = line + DivideRealRuns(t + line, s + line, end - line, runZero);
            zeroSeen = zeroSeen || runZero;
        }
        const bool restZero = DivideRealsIn(t, s, begin, end);
        return zeroSeen || restZero;
    }
    bool zeroSeen = false;
    for (std::int64_t i = begin; i < end; ++i) {
        if (IsZeroDivisor(s[i])) {
            t[i] = T{};
            zeroSeen = true;
        } else {
            t[i] = Op::Element(t[i], s[i]);
        }
    }
    return zeroSeen;
}

#if HWY_TARGET != HWY_SCALAR
// The high halves of the 32-bit products a * m, lane by lane, m the same in every lane: the
// products of the even lanes and of the odd ones (shifted down onto even places) in 64-bit
// lanes, their high halves put back together.
template <class D>
HWY_INLINE hn::Vec<D> MulHighWords(D d, hn::Vec<D> a, hn::Vec<D> m) {
    const hn::RepartitionToWide<D> dw;
    const auto even = hn::MulEven(a, m);
    const auto odd = hn::MulEven(hn::BitCast(d, hn::ShiftRight<32>(hn::BitCast(dw, a))), m);
    return hn::OddEven(hn::BitCast(d, odd), hn::BitCast(d, hn::ShiftRight<32>(even)));
}

// ValueDivider's quotient (or remainder) of the 32-bit elements of t[0, n) in whole vectors;
// returns the elements done. GCC vectorises the plain loop's 64-bit product with two lane
// shuffles per half vector.
template <bool kRemainder, IntegerPixel T>
HWY_INLINE std::int64_t DivideWordsByValue(T* t, const ValueDivider<T>& divider, std::int64_t n) {
    static_assert(sizeof(T) == 4);
    const hn::ScalableTag<std::uint32_t> d;
    const hn::RebindToSigned<decltype(d)> di;
    auto* words = reinterpret_cast<std::uint32_t*>(t);
    const auto magic = hn::Set(d, divider.Magic()), divisorSign = hn::Set(d, divider.DivisorSign());
    const auto divisor = hn::Set(d, divider.DivisorBits());
    const int firstShift = divider.FirstShift(), secondShift = divider.SecondShift();
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    std::int64_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const auto x = hn::LoadU(d, words + i);
        auto sign = hn::Zero(d);
        if constexpr (std::is_signed_v<T>) sign = hn::BitCast(d, hn::ShiftRight<31>(hn::BitCast(di, x)));
        const auto magnitude = hn::Sub(hn::Xor(x, sign), sign);
        const auto high = MulHighWords(d, magnitude, magic);
        const auto q = hn::ShiftRightSame(
            hn::Add(high, hn::ShiftRightSame(hn::Sub(magnitude, high), firstShift)), secondShift);
        const auto quotientSign = hn::Xor(sign, divisorSign);
        const auto quotient = hn::Sub(hn::Xor(q, quotientSign), quotientSign);
        if constexpr (kRemainder) hn::StoreU(hn::Sub(x, hn::Mul(quotient, divisor)), d, words + i);
        else hn::StoreU(quotient, d, words + i);
    }
    return i;
}
#endif

// A nonzero integer divisor: one divider for the whole range.
template <class Op, IntegerPixel T>
[[KORV_LINE_ALIGNED_LOOPS]]
void DivideRangeByValue(T* t, const ValueDivider<T> divider, std::int64_t begin, std::int64_t end) {
#if HWY_TARGET != HWY_SCALAR
    if constexpr (sizeof(T) == 4) begin += DivideWordsByValue<Op::kRemainder>(t + begin, divider, end - begin);
#endif
#pragma omp simd
    for (std::int64_t i = begin; i < end; ++i)
        t[i] = Op::kRemainder ? divider.Remainder(t[i]) : divider.Quotient(t[i]);
}

template <bool kMemoryBound, class Op, class T>
[[KORV_LINE_ALIGNED_LOOPS]]
void CombineRangeWithValue(T* t, const T v, std::int64_t begin, std::int64_t end) {
    if constexpr (HueSumOrDifference<Op, T>) {
        CombineHueValueRuns<Op>(t, v, begin, end);
    } else if constexpr (ColourPixel<T> && !Op::kDivides) {
        using Runs = ChannelRuns<T>;
        alignas(64) typename Runs::C values[Runs::kLanes];
        for (int p = 0; p < Runs::kRunPixels; ++p) std::memcpy(values + p * Runs::kLanesPerPixel, &v, sizeof(T));
        if constexpr (HueProduct<Op, T>)
            begin += hue_runs::HWY_NAMESPACE::ProductRuns(reinterpret_cast<typename Runs::C*>(t + begin), values, 3 * (end - begin),
                                           true) / 3;
        else if constexpr (ByteChannelProduct<Op, T>)
            begin += ByteProductRuns(t, values, begin, end, true);
        CombineChannelRuns<kMemoryBound, Op, T>(t, nullptr, values, begin, end);
    } else if constexpr (ComplexPixel<T> && std::is_same_v<Op, Multiply>) {
        using R = typename T::value_type;
        auto* tp = reinterpret_cast<R*>(t);
        const R c = v.real(), d = v.imag();
#pragma omp simd simdlen(kLanes256<R>)
        for (std::int64_t i = begin; i < end; ++i) MultiplyParts(tp + 2 * i, tp + 2 * i + 1, c, d);
    } else if constexpr (std::is_arithmetic_v<T> && !Op::kDivides && kMemoryBound) {
#pragma omp simd simdlen(32 / sizeof(T))
        for (std::int64_t i = begin; i < end; ++i) t[i] = Op::Element(t[i], v);
    } else {
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) t[i] = Op::Element(t[i], v);
    }
}
}  // namespace QZ_Korvcore_V3::operator_rules::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
