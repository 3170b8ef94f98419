#pragma once
// What one element becomes under each in-place operator, and what the loops that apply a rule
// to a whole image share (core/image_operator_loops-inl.h, core/image_operator_apply.h).

#include <algorithm>
#include <array>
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
#include "simd/complex_product.h"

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

    // The numbers of QuotientBits, for its form in vector lanes.
    std::uint32_t Magic() const { return magic; }
    int FirstShift() const { return shift1; }
    int SecondShift() const { return shift2; }
    std::uint32_t DivisorSign() const { return dSign; }
    std::uint32_t DivisorBits() const { return Bits(d); }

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

// ---- What the loops share.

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

// The value form of + and - on HSV161616 pixels. With the value fixed, the exact hue x + c (c
// the value's hue, negated for a difference) is a multiple of 32767 away from its remainder by
// thresholds of x alone: 32767 less above 32766 - c and above 65533 - c, 32767 more below
// -32766 - c and below -65533 - c. A lower one is taken as 32767 more throughout and 32767 less
// above it, so that every lane subtracts 32767 for each threshold x lies above; no value
// reaches more than two of them, and the other channels take thresholds no 16-bit x passes. Two
// compares and two masked subtractions per vector, where the image form (simd/hue_runs-inl.h)
// computes four thresholds from each source value.
template <class Op, class P>
concept HueSumOrDifference = ColourPixel<P> && kFirstChannelRule<P> == ChannelRule::Hue16 &&
                             (std::is_same_v<Op, Plus> || std::is_same_v<Op, Minus>);

// A product on HSV161616 pixels: simd/hue_runs-inl.h has a vector form for both the image and the
// value form.
template <class Op, class P>
concept HueProduct = ColourPixel<P> && kFirstChannelRule<P> == ChannelRule::Hue16 && std::is_same_v<Op, Multiply>;

// A product on 888 pixels: simd/byte_channel_runs-inl.h has a vector form for both the image and the
// value form.
template <class Op, class P>
concept ByteChannelProduct = ColourPixel<P> && sizeof(typename P::Channel) == 1 && std::is_same_v<Op, Multiply>;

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

// Images of up to this many elements count as held in the cache (8 MB for target and source).
inline constexpr std::int64_t kCachedInt32Elements = std::int64_t{1} << 20;

// Images from this many bytes on do not stay in the cache between operations: the loops above
// are bound by memory there, where 256-bit lanes are faster than 512-bit ones; smaller images
// keep the compiler's widest lanes, the faster in the cache.
inline constexpr std::int64_t kMemoryBoundBytes = std::int64_t{4} << 20;

}  // namespace QZ_Korvcore_V3::operator_rules
