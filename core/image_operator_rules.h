#pragma once
// What one element becomes under each in-place operator, and the two loops (image and value
// form) that apply a rule to a whole image. Included only by the operator translation units.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/error.h"
#include "core/image.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/byte_channel_runs.h"
#include "simd/cache_line.h"
#include "simd/complex_product.h"
#include "simd/division_runs.h"
#include "simd/hue_runs.h"

namespace QZ_Korvcore_V3::operator_rules {

template <class T> struct IsComplexPixel : std::false_type {};
template <class R> struct IsComplexPixel<std::complex<R>> : std::true_type {};

template <class T> concept IntegerPixel = std::is_integral_v<T>;
template <class T> concept RealPixel = std::is_floating_point_v<T>;
template <class T> concept ComplexPixel = IsComplexPixel<T>::value;
template <class T> concept ColourPixel = requires { typename T::ColorModel; };

// ---- Integers: +, -, * wrap around modulo the pixel width (done in 32-bit unsigned so the
// int case cannot overflow); / and % truncate toward zero.

template <IntegerPixel T>
T Wrapped(std::uint32_t bits) {
    return static_cast<T>(bits);  // keeps the low bits, two's complement
}
template <IntegerPixel T>
std::uint32_t Bits(T v) {
    return static_cast<std::uint32_t>(v);
}

// ---- Colour channels: every operation is computed exactly in int (channels are 8-bit
// unsigned or 16-bit signed, so nothing overflows), then kept by the channel's rule.

enum class ChannelRule {
    Saturate8,  // clamped to 0..255
    Cyclic8,    // modulo 256 (the hue of an 888 pixel)
    Wrap16,     // low 16 bits
    Hue16,      // remainder by 32767, sign of the exact result
};

template <ColourPixel P>
inline constexpr ChannelRule kPlainChannelRule =
    sizeof(typename P::Channel) == 1 ? ChannelRule::Saturate8 : ChannelRule::Wrap16;

// The first channel of an HSV pixel is the hue, which is cyclic.
template <ColourPixel P>
inline constexpr ChannelRule kFirstChannelRule =
    !std::is_same_v<typename P::ColorModel, HSVModel> ? kPlainChannelRule<P>
    : sizeof(typename P::Channel) == 1                ? ChannelRule::Cyclic8
                                                      : ChannelRule::Hue16;

template <ChannelRule Rule>
[[gnu::always_inline]] inline int KeepChannel(int exact) {
    if constexpr (Rule == ChannelRule::Saturate8) return std::clamp(exact, 0, 255);
    else if constexpr (Rule == ChannelRule::Cyclic8) return exact & 0xFF;
    else if constexpr (Rule == ChannelRule::Wrap16) return static_cast<std::int16_t>(exact);
    else return exact % 32767;
}

template <class Op, ChannelRule Rule, class C>
C CombineChannel(C x, C y) {
    // A divisor pixel with only some channels zero is no zero divisor: those channels become 0.
    if constexpr (Op::kDivides)
        if (y == 0) return 0;
    return static_cast<C>(KeepChannel<Rule>(Op::Exact(x, y)));
}

// The fourth byte of an 888 pixel rides along unchanged.
template <class Op, ColourPixel P>
P CombineChannels(P x, const P& y) {
    x.first = CombineChannel<Op, kFirstChannelRule<P>>(x.first, y.first);
    x.second = CombineChannel<Op, kPlainChannelRule<P>>(x.second, y.second);
    x.third = CombineChannel<Op, kPlainChannelRule<P>>(x.third, y.third);
    return x;
}

// ---- The operations. Element(x, y) is target op source for one element; Exact(x, y) the exact
// integer result on colour channels.

struct Multiply {
    static constexpr bool kDivides = false;
    static int Exact(int x, int y) { return x * y; }
    template <IntegerPixel T> static T Element(T x, T y) { return Wrapped<T>(Bits(x) * Bits(y)); }
    template <RealPixel T> static T Element(T x, T y) { return x * y; }
    template <ComplexPixel T> static T Element(const T& x, const T& y) {
        const auto p = ProductParts(x.real(), x.imag(), y.real(), y.imag());
        return T(p.re, p.im);
    }
    template <ColourPixel T> static T Element(const T& x, const T& y) { return CombineChannels<Multiply>(x, y); }
};

struct Plus {
    static constexpr bool kDivides = false;
    static int Exact(int x, int y) { return x + y; }
    template <IntegerPixel T> static T Element(T x, T y) { return Wrapped<T>(Bits(x) + Bits(y)); }
    template <RealPixel T> static T Element(T x, T y) { return x + y; }
    template <ComplexPixel T> static T Element(const T& x, const T& y) {
        return T(x.real() + y.real(), x.imag() + y.imag());
    }
    template <ColourPixel T> static T Element(const T& x, const T& y) { return CombineChannels<Plus>(x, y); }
};

struct Minus {
    static constexpr bool kDivides = false;
    static int Exact(int x, int y) { return x - y; }
    template <IntegerPixel T> static T Element(T x, T y) { return Wrapped<T>(Bits(x) - Bits(y)); }
    template <RealPixel T> static T Element(T x, T y) { return x - y; }
    template <ComplexPixel T> static T Element(const T& x, const T& y) {
        return T(x.real() - y.real(), x.imag() - y.imag());
    }
    template <ColourPixel T> static T Element(const T& x, const T& y) { return CombineChannels<Minus>(x, y); }
};

// Element is never called with a zero divisor: the loops test for it first.
struct Divide {
    static constexpr bool kDivides = true;
    static constexpr bool kRemainder = false;
    static int Exact(int x, int y) { return x / y; }
    template <IntegerPixel T> static T Element(T x, T y) {
        // Division by -1 negates with wrap-around, so the smallest int stays itself, as the
        // narrower types do when their quotient is stored back.
        if constexpr (std::is_signed_v<T>)
            if (y == -1) return Wrapped<T>(0u - Bits(x));
        return static_cast<T>(static_cast<int>(x) / static_cast<int>(y));
    }
    template <RealPixel T> static T Element(T x, T y) { return x / y; }
    template <ComplexPixel T> static T Element(const T& x, const T& y) {
        using R = typename T::value_type;
        const R a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
        const T nan(std::numeric_limits<R>::quiet_NaN(), std::numeric_limits<R>::quiet_NaN());
        if (std::isnan(c) || std::isnan(d)) return nan;
        if (std::abs(c) > std::abs(d)) {
            const R r = d / c;
            const R den = r * d + c;
            if (std::isnan(den) || den == 0) return nan;
            return T((a + b * r) / den, (b - a * r) / den);
        }
        if (d == 0) return nan;
        const R r = c / d;
        const R den = r * c + d;
        if (std::isnan(den) || den == 0) return nan;
        return T((a * r + b) / den, (b * r - a) / den);
    }
    template <ColourPixel T> static T Element(const T& x, const T& y) { return CombineChannels<Divide>(x, y); }
};

struct Modulo {
    static constexpr bool kDivides = true;
    static constexpr bool kRemainder = true;
    template <IntegerPixel T> static T Element(T x, T y) {
        if constexpr (std::is_signed_v<T>)
            if (y == -1) return 0;  // the remainder of any division by -1, the smallest int included
        return static_cast<T>(static_cast<int>(x) % static_cast<int>(y));
    }
};

struct BitAnd {
    static constexpr bool kDivides = false;
    template <IntegerPixel T> static T Element(T x, T y) { return static_cast<T>(x & y); }
};
struct BitOr {
    static constexpr bool kDivides = false;
    template <IntegerPixel T> static T Element(T x, T y) { return static_cast<T>(x | y); }
};
struct BitExOr {
    static constexpr bool kDivides = false;
    template <IntegerPixel T> static T Element(T x, T y) { return static_cast<T>(x ^ y); }
};

// ---- Zero divisors: an integer 0, a real +0 or -0 (NaN is none), a complex 0 + 0i, a colour
// pixel with all three channels 0 (the fourth byte is not looked at).

template <class T>
bool IsZeroDivisor(const T& y) {
    if constexpr (ComplexPixel<T>) return y.real() == 0 && y.imag() == 0;
    else if constexpr (ColourPixel<T>) return y.first == 0 && y.second == 0 && y.third == 0;
    else return y == 0;
}

// ---- Integer division without a divide instruction per element, written so that the loops
// stay in vector lanes. Both give exactly what Divide::Element and Modulo::Element give.

// Division of every element by one nonzero value: the quotient of the magnitudes by a
// multiply-high and two shifts (exact for every 32-bit magnitude, the divisor 1 included), then
// the sign of the exact quotient. INT_MIN / -1 comes out as INT_MIN, the remainder of any
// division by -1 as 0, as the element rules say.
template <IntegerPixel T>
class ValueDivider {
public:
    explicit ValueDivider(T divisor) : d(divisor) {
        const std::uint32_t m = Magnitude(divisor);
        const int log2Up = m < 2 ? 0 : 32 - std::countl_zero(m - 1);  // ceil(log2 m)
        magic = static_cast<std::uint32_t>((std::uint64_t{1} << 32) * ((std::uint64_t{1} << log2Up) - m) / m + 1);
        shift1 = log2Up > 0 ? 1 : 0;
        shift2 = log2Up > 0 ? log2Up - 1 : 0;
        dSign = SignMask(divisor);
    }

    std::uint32_t QuotientBits(T x) const {
        const std::uint32_t ax = Magnitude(x);
        const std::uint32_t t = static_cast<std::uint32_t>((std::uint64_t{ax} * magic) >> 32);
        const std::uint32_t q = (t + ((ax - t) >> shift1)) >> shift2;
        const std::uint32_t sign = SignMask(x) ^ dSign;
        return (q ^ sign) - sign;
    }
    T Quotient(T x) const { return Wrapped<T>(QuotientBits(x)); }
    T Remainder(T x) const { return Wrapped<T>(Bits(x) - QuotientBits(x) * Bits(d)); }

private:
    static std::uint32_t SignMask(T v) {
        if constexpr (std::is_signed_v<T>) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) >> 31);
        else return 0;
    }
    static std::uint32_t Magnitude(T v) {
        const std::uint32_t s = SignMask(v);
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) ^ s) - s;
    }

    T d;
    std::uint32_t magic = 0;
    int shift1 = 0, shift2 = 0;
    std::uint32_t dSign = 0;
};

// Division by a divisor image: a zero divisor gives 0 and is reported, -1 negates with
// wrap-around; other quotients come from a correctly rounded floating division in F, truncated.
// Its exactness: a quotient that is not whole lies at least 1/|y| below the next whole number,
// more than half a unit in the last place as long as |x| < 2^24 for float (so every 16-bit
// pixel) or |x| < 2^53 for double (every 32-bit one). A divisor too wide for float's mantissa
// is then larger than |x| and still gives 0.
template <class F, IntegerPixel T>
T DividedElementIn(T x, T y, bool remainder) {
    // All-ones masks rather than conditions: a division under a condition is not speculated
    // (it could trap), which would keep the loop out of vector lanes.
    const std::uint32_t zero = 0u - static_cast<std::uint32_t>(y == 0);
    const std::uint32_t minusOne = std::is_signed_v<T> ? 0u - static_cast<std::uint32_t>(y == static_cast<T>(-1)) : 0u;
    const std::uint32_t special = zero | minusOne;  // divided by 1 instead, then fixed up
    const auto ys = static_cast<std::int32_t>((Bits(y) & ~special) | (special & 1u));
    const auto q = static_cast<std::int32_t>(static_cast<F>(static_cast<std::int32_t>(x)) / static_cast<F>(ys));
    const std::uint32_t quotient = (static_cast<std::uint32_t>(q) ^ minusOne) - minusOne;  // negated for -1
    const std::uint32_t bits = remainder ? Bits(x) - quotient * Bits(y) : quotient;
    return Wrapped<T>(bits & ~zero);
}

// ---- The loops.

struct OperatorNames {
    OpCode imageCode;           // the parallel decision of the image form
    OpCode valueCode;           // ... and of the value form
    const char* sizeOperation;  // the operation named by the size error
    const char* zeroOperation;  // the operation named by the divide-by-zero error
};

inline constexpr const char* kSizeMismatch = "height and/or width do not match";
inline constexpr const char* kDivideByZero = "divide by zero error";

// Loops that divide, or shuffle the parts of complex numbers, run eight floats or four doubles
// at a time: their 512-bit forms cost more per element and made the loops slower than their
// memory traffic.
template <RealPixel F>
inline constexpr int kLanes256 = static_cast<int>(32 / sizeof(F));

// Colour pixels as runs of channels: kRunPixels pixels (64 bytes of 888 pixels, 192 of 161616
// ones) whose lanes (third, second, first channel and the fourth byte of an 888 pixel, in
// memory order) follow a constant pattern, so a run is a few whole vectors and the lane's rule
// a select. Each lane: the exact int result kept by the channel's rule, or the target's fourth
// byte; the same numbers as CombineChannels.
template <ColourPixel P>
struct ChannelRuns {
    using C = typename P::Channel;
    static constexpr int kLanesPerPixel = static_cast<int>(sizeof(P) / sizeof(C));
    static constexpr int kRunPixels = sizeof(C) == 1 ? 16 : 32;
    static constexpr int kLanes = kLanesPerPixel * kRunPixels;
    // 1 in the lanes of the first channel, and of the fourth byte.
    static constexpr std::array<std::uint8_t, kLanes> Pattern(int lane) {
        std::array<std::uint8_t, kLanes> a{};
        for (int k = 0; k < kLanes; ++k) a[static_cast<std::size_t>(k)] = k % kLanesPerPixel == lane;
        return a;
    }
    static constexpr std::array<std::uint8_t, kLanes> kFirst = Pattern(2);
    static constexpr std::array<std::uint8_t, kLanes> kFourth = Pattern(3);
};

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
        return hue_runs::SumLane<std::is_same_v<Op, Plus>>(x, y, first != 0);
    } else if constexpr (kFirstChannelRule<P> == ChannelRule::Hue16 && std::is_same_v<Op, Multiply>) {
        const auto wrapped = static_cast<C>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x * y)));
        return first ? hue_runs::ProductHue(x, y) : wrapped;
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

// The value form of + and - on HSV161616 pixels. With the value fixed, the exact hue x + c (c
// the value's hue, negated for a difference) is a multiple of 32767 away from its remainder by
// thresholds of x alone: 32767 less above 32766 - c and above 65533 - c, 32767 more below
// -32766 - c and below -65533 - c. A lower one is taken as 32767 more throughout and 32767 less
// above it, so that every lane subtracts 32767 for each threshold x lies above; no value
// reaches more than two of them, and the other channels take thresholds no 16-bit x passes. Two
// compares and two masked subtractions per vector, where the image form (simd/hue_runs.h)
// computes four thresholds from each source value.
template <class Op, class P>
concept HueSumOrDifference = ColourPixel<P> && kFirstChannelRule<P> == ChannelRule::Hue16 &&
                             (std::is_same_v<Op, Plus> || std::is_same_v<Op, Minus>);

// A product on HSV161616 pixels: simd/hue_runs.h has a vector form for both the image and the
// value form.
template <class Op, class P>
concept HueProduct = ColourPixel<P> && kFirstChannelRule<P> == ChannelRule::Hue16 && std::is_same_v<Op, Multiply>;

// A product on 888 pixels: simd/byte_channel_runs.h has a vector form for both the image and the
// value form.
template <class Op, class P>
concept ByteChannelProduct = ColourPixel<P> && sizeof(typename P::Channel) == 1 && std::is_same_v<Op, Multiply>;

template <ColourPixel P>
std::int64_t ByteProductRuns(P* t, const void* y, std::int64_t begin, std::int64_t end, bool repeat) {
    static_assert(sizeof(P) == 4);
    return byte_channel_runs::ProductRuns(reinterpret_cast<std::uint8_t*>(t + begin),
                                          static_cast<const std::uint8_t*>(y), 4 * (end - begin), repeat,
                                          kFirstChannelRule<P> == ChannelRule::Cyclic8) / 4;
}

template <ColourPixel P>
struct HueValueRuns {
    using Runs = ChannelRuns<P>;
    using C = typename Runs::C;
    static_assert(kFirstChannelRule<P> == ChannelRule::Hue16);
    static constexpr int kNever = std::numeric_limits<C>::max();

    alignas(64) C add[Runs::kLanes];
    alignas(64) C above[2][Runs::kLanes];

    template <class Op>
    static HueValueRuns Of(const P& v) {
        const int third = v.third, second = v.second, first = v.first;
        const int c[3] = {std::is_same_v<Op, Plus> ? third : -third, std::is_same_v<Op, Plus> ? second : -second,
                          std::is_same_v<Op, Plus> ? first : -first};
        // The hue's thresholds, as "x above t": sum and difference reach -65536..65535.
        int hueAdd = c[2];
        int thresholds[2] = {kNever, kNever};
        int count = 0;  // at most two are reachable, as said above
        auto take = [&](int t) {
            if (t < kNever) thresholds[count++] = t;
        };
        take(32766 - c[2]);
        take(65533 - c[2]);
        for (const int below : {-32766 - c[2], -65533 - c[2]}) {
            if (below > std::numeric_limits<C>::min()) {
                hueAdd += 32767;
                take(below - 1);
            }
        }
        HueValueRuns r;
        for (int k = 0; k < Runs::kLanes; ++k) {
            const int lane = k % Runs::kLanesPerPixel;
            const bool hue = lane == 2;  // the first channel comes last in memory
            r.add[k] = static_cast<C>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(hue ? hueAdd : c[lane])));
            for (int j = 0; j < 2; ++j) r.above[j][k] = static_cast<C>(hue ? thresholds[j] : kNever);
        }
        return r;
    }
};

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
void CombineRange(T* t, const T* s, std::int64_t begin, std::int64_t end) {
    if constexpr (ColourPixel<T> && !Op::kDivides) {
        using C = typename ChannelRuns<T>::C;
        if constexpr (HueSumOrDifference<Op, T>) {
            begin += hue_runs::SumRuns<std::is_same_v<Op, Plus>>(reinterpret_cast<C*>(t + begin),
                                                                 reinterpret_cast<const C*>(s + begin),
                                                                 3 * (end - begin)) / 3;
        } else if constexpr (HueProduct<Op, T>) {
            begin += hue_runs::ProductRuns(reinterpret_cast<C*>(t + begin), reinterpret_cast<const C*>(s + begin),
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

// Images of up to this many elements count as held in the cache (8 MB for target and source).
inline constexpr std::int64_t kCachedInt32Elements = std::int64_t{1} << 20;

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
bool DivideRange(T* t, const T* s, std::int64_t begin, std::int64_t end, bool cached) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
#if defined(KORV_DIVISION_RUNS) || defined(KORV_DIVISION_RUNS_AVX2)
        static_cast<void>(cached);
        const std::int64_t line = FirstOnLine(t, begin, end);
        const bool headZero = DivideIntegersIn<double, Op>(t, s, begin, line);
        bool runZero = false;
        const std::int64_t done = DivideInt32Runs<Op::kRemainder>(t + line, s + line, end - line, runZero);
        const bool tailZero = DivideIntegersIn<double, Op>(t, s, line + done, end);
        return headZero || runZero || tailZero;
#else
        return cached ? DivideInt32sIn<16, Op>(t, s, begin, end) : DivideInt32sIn<8, Op>(t, s, begin, end);
#endif
    } else if constexpr (IntegerPixel<T> && sizeof(T) <= 2) {
#ifdef KORV_DIVISION_RUNS_AVX2
        const std::int64_t line = FirstOnLine(t, begin, end);
        const bool headZero = DivideNarrowIn<Op>(t, s, begin, line);
        bool runZero = false;
        const std::int64_t done = DivideNarrowRuns<Op::kRemainder>(t + line, s + line, end - line, runZero);
        const bool tailZero = DivideNarrowIn<Op>(t, s, line + done, end);
        return headZero || runZero || tailZero;
#else
        return DivideNarrowIn<Op>(t, s, begin, end);
#endif
    } else if constexpr (IntegerPixel<T>) {
        return DivideIntegersIn<double, Op>(t, s, begin, end);
    } else if constexpr (RealPixel<T>) {
        bool zeroSeen = false;
#ifdef KORV_DIVISION_RUNS
        // Streaming from memory the 256-bit loop is the faster.
        if (cached) {
            const std::int64_t line = FirstOnLine(t, begin, end);
            zeroSeen = DivideRealsIn(t, s, begin, line);
            bool runZero = false;
            begin = line + DivideRealRuns(t + line, s + line, end - line, runZero);
            zeroSeen = zeroSeen || runZero;
        }
#elif defined(KORV_DIVISION_RUNS_AVX2)
        static_cast<void>(cached);
        const std::int64_t line = FirstOnLine(t, begin, end);
        zeroSeen = DivideRealsIn(t, s, begin, line);
        bool runZero = false;
        begin = line + DivideRealRuns(t + line, s + line, end - line, runZero);
        zeroSeen = zeroSeen || runZero;
#endif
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

// A nonzero integer divisor: one divider for the whole range.
template <class Op, IntegerPixel T>
void DivideRangeByValue(T* t, const ValueDivider<T> divider, std::int64_t begin, std::int64_t end) {
#pragma omp simd
    for (std::int64_t i = begin; i < end; ++i)
        t[i] = Op::kRemainder ? divider.Remainder(t[i]) : divider.Quotient(t[i]);
}

template <bool kMemoryBound, class Op, class T>
void CombineRangeWithValue(T* t, const T v, std::int64_t begin, std::int64_t end) {
    if constexpr (HueSumOrDifference<Op, T>) {
        CombineHueValueRuns<Op>(t, v, begin, end);
    } else if constexpr (ColourPixel<T> && !Op::kDivides) {
        using Runs = ChannelRuns<T>;
        alignas(64) typename Runs::C values[Runs::kLanes];
        for (int p = 0; p < Runs::kRunPixels; ++p) std::memcpy(values + p * Runs::kLanesPerPixel, &v, sizeof(T));
        if constexpr (HueProduct<Op, T>)
            begin += hue_runs::ProductRuns(reinterpret_cast<typename Runs::C*>(t + begin), values, 3 * (end - begin),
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

// Images from this many bytes on do not stay in the cache between operations: the loops above
// are bound by memory there, where 256-bit lanes are faster than 512-bit ones; smaller images
// keep the compiler's widest lanes, the faster in the cache.
inline constexpr std::int64_t kMemoryBoundBytes = std::int64_t{4} << 20;

template <class Op, class T>
void CombineWithImage(NumImage<T>& target, const NumImage<T>& source, const OperatorNames& names) {
    if (!target.SameHeightWidth(source)) {
        RaiseOrDefer(names.sizeOperation, kSizeMismatch);
        return;
    }
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    const bool parallel = UseParallel(names.imageCode, n);
    T* t = target.GetFirstPixelPtr();
    const T* s = source.GetFirstPixelPtr();  // may be t itself: each element reads both first
    if constexpr (!Op::kDivides) {
        const bool memoryBound = target.GetBufSize() >= kMemoryBoundBytes;
        ParallelRanges(parallel, n, [t, s, memoryBound](std::int64_t begin, std::int64_t end) {
            if (memoryBound) CombineRange<true, Op>(t, s, begin, end);
            else CombineRange<false, Op>(t, s, begin, end);
        }, LoopCost::Steady);
    } else {
        std::atomic<bool> zeroDivisor{false};
        const bool cached = n <= kCachedInt32Elements;
        ParallelRanges(parallel, n, [t, s, cached, &zeroDivisor](std::int64_t begin, std::int64_t end) {
            if (DivideRange<Op>(t, s, begin, end, cached)) zeroDivisor.store(true, std::memory_order_relaxed);
        }, LoopCost::Steady);
        if (zeroDivisor.load(std::memory_order_relaxed)) RaiseOrDefer(names.zeroOperation, kDivideByZero);
    }
}

template <class Op, class T>
void CombineWithValue(NumImage<T>& target, const T& value, const OperatorNames& names) {
    if constexpr (Op::kDivides) {
        if (IsZeroDivisor(value)) {
            RaiseOrDefer(names.zeroOperation, kDivideByZero);
            return;
        }
    }
    const T v = value;  // the value may be one of the target's own pixels
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    T* t = target.GetFirstPixelPtr();
    const bool parallel = UseParallel(names.valueCode, n);
    if constexpr (Op::kDivides && IntegerPixel<T>) {
        const ValueDivider<T> divider(v);
        ParallelRanges(parallel, n, [t, divider](std::int64_t begin, std::int64_t end) {
            DivideRangeByValue<Op>(t, divider, begin, end);
        }, LoopCost::Steady);
    } else {
        const bool memoryBound = target.GetBufSize() >= kMemoryBoundBytes;
        ParallelRanges(parallel, n, [t, v, memoryBound](std::int64_t begin, std::int64_t end) {
            if (memoryBound) CombineRangeWithValue<true, Op>(t, v, begin, end);
            else CombineRangeWithValue<false, Op>(t, v, begin, end);
        }, LoopCost::Steady);
    }
}

}  // namespace QZ_Korvcore_V3::operator_rules
