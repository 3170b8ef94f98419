#include "ops/ordinal/noise.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/noise.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "base/scratch_memory.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"

#ifndef KORV_OPS_ORDINAL_NOISE_SHARED_
#define KORV_OPS_ORDINAL_NOISE_SHARED_
namespace QZ_Korvcore_V3::noise_detail {
// Where a walk over a stretch of numbers ends: the draws it made (one per pixel) and whether
// the number after its last is the amount of its last pixel.
struct WalkEnd {
    std::int64_t drawn = 0;
    bool carry = false;
};

}  // namespace QZ_Korvcore_V3::noise_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::noise_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The numbers of a block taken from the sequence, 64 at a time: 64 lanes each 64 steps apart,
// so the recurrence runs in vector lanes rather than one multiply after the other. The lanes
// make several vectors with a recurrence each: one chain would wait for its own multiply
// several times per 64 numbers, and that latency, not the arithmetic, set the pace.
class NumberLanes {
public:
    using D = hn::ScalableTag<std::uint32_t>;
    static constexpr int kStep = 64;
    static constexpr int kLanes = static_cast<int>(hn::MaxLanes(D()));
    static constexpr int kVectors = kStep / kLanes;

    explicit NumberLanes(std::uint32_t before) {
        alignas(64) std::uint32_t lane[kStep];
        for (int j = 0; j < kStep; ++j) lane[j] = before = QZ_Util::NextRandomState(before);
        for (int v = 0; v < kVectors; ++v) lanes_[v] = hn::Load(D(), lane + kLanes * v);
    }

    // The next 64 numbers into r; returns the mask of those below `bound` (bit j for r[j]).
    HWY_INLINE std::uint64_t Next64(std::uint32_t* r, std::uint32_t bound) {
        const D d;
        const auto a = hn::Set(d, kA), c = hn::Set(d, kC);
        const auto bits = hn::Set(d, 0x7fff), limit = hn::Set(d, bound);
        std::uint64_t mask = 0;
#pragma GCC unroll 64
        for (int v = 0; v < kVectors; ++v) {
            const auto numbers = hn::And(hn::ShiftRight<16>(lanes_[v]), bits);
            hn::Store(numbers, d, r + kLanes * v);
            // The numbers lie below 2^15: a signed compare is the unsigned one.
            const hn::RebindToSigned<D> di;
            std::uint8_t below[8] = {};
            hn::StoreMaskBits(di, hn::Lt(hn::BitCast(di, numbers), hn::BitCast(di, limit)), below);
            std::uint64_t word = below[0];
            if constexpr (kLanes > 8) word |= std::uint64_t{below[1]} << 8;
            mask |= word << (kLanes * v);
            lanes_[v] = hn::Add(hn::Mul(lanes_[v], a), c);
        }
        return mask;
    }

private:
    static constexpr std::uint32_t kA = [] {
        std::uint32_t a = 1;
        for (int i = 0; i < kStep; ++i) a *= 214013u;
        return a;
    }();
    static constexpr std::uint32_t kC = [] {
        std::uint32_t s = 0;  // the state kStep steps after 0 is the added constant of kStep steps
        for (int i = 0; i < kStep; ++i) s = QZ_Util::NextRandomState(s);
        return s;
    }();
    hn::Vec<D> lanes_[kVectors];
};

// Which of 64 numbers are amounts rather than draws: the number after a chosen draw is its
// pixel's amount, so a run of numbers below the bound alternates draw, amount, draw, ...
// from its first number that is a draw. `carry`: in, number 0 is an amount; out, the number
// after number 63 is. A run that starts on an odd position carries through its end when added
// to its start bit, which tells the runs' phases apart without a walk from number to number.
std::uint64_t AmountPositions(std::uint64_t below, bool& carry) {
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const std::uint64_t in = carry ? 1 : 0;
    below &= ~in;
    const std::uint64_t follows = below << 1 | in;
    const std::uint64_t oddStarts = below & ~kEven & ~follows;
    std::uint64_t evenRuns;
    carry = __builtin_add_overflow(oddStarts, below, &evenRuns);
    return (kEven ^ (evenRuns << 1)) & follows;
}

// Walks `count` numbers of the sequence from the state `before`. With `carry` the first number
// is the amount of pixel cursor - 1; the draws are those of the pixels from `cursor` on.
// add(pixel, number) adds a chosen pixel's amount.
template <class Add>
WalkEnd Walk(std::uint32_t before, std::int64_t count, bool carry, std::uint32_t bound, std::int64_t cursor,
             const Add& add) {
    NumberLanes numbers(before);
    alignas(64) std::uint32_t r[64];
    WalkEnd end{0, carry};
    for (std::int64_t left = count; left > 0; left -= 64) {
        const int m = left < 64 ? static_cast<int>(left) : 64;
        const std::uint64_t valid = m < 64 ? (std::uint64_t{1} << m) - 1 : ~std::uint64_t{0};
        const std::uint64_t below = numbers.Next64(r, bound) & valid;
        const bool awaiting = end.carry;
        const std::uint64_t amounts64 = AmountPositions(below, end.carry);
        if (m < 64) end.carry = (amounts64 >> m & 1) != 0;  // the number after a short block's last
        const std::uint64_t drawn = valid & ~amounts64;  // one per pixel, in pixel order
        const std::int64_t first = cursor + end.drawn;  // the pixel of the first draw
        if (awaiting) add(first - 1, r[0]);
        for (std::uint64_t chosen = drawn & below; chosen != 0; chosen &= chosen - 1) {
            const int e = __builtin_ctzll(chosen);
            if (e + 1 < m) add(first + __builtin_popcountll(drawn & ((std::uint64_t{1} << e) - 1)), r[e + 1]);
        }
        end.drawn += __builtin_popcountll(drawn);
    }
    return end;
}

// Walk's ends from both carries at once, without adding: the numbers are made once.
std::pair<WalkEnd, WalkEnd> CountBoth(std::uint32_t before, std::int64_t count, std::uint32_t bound) {
    NumberLanes numbers(before);
    alignas(64) std::uint32_t r[64];
    WalkEnd none{0, false}, one{0, true};
    for (std::int64_t left = count; left > 0; left -= 64) {
        const int m = left < 64 ? static_cast<int>(left) : 64;
        const std::uint64_t valid = m < 64 ? (std::uint64_t{1} << m) - 1 : ~std::uint64_t{0};
        const std::uint64_t below = numbers.Next64(r, bound) & valid;
        for (WalkEnd* end : {&none, &one}) {
            const std::uint64_t amounts64 = AmountPositions(below, end->carry);
            if (m < 64) end->carry = (amounts64 >> m & 1) != 0;
            end->drawn += __builtin_popcountll(valid & ~amounts64);
        }
    }
    return {none, one};
}

// The amounts of the 32768 numbers into a, in vector lanes: a division each, which one at a
// time would cost as much as the look-ups save on a middle-sized image.
template <class Amount, class AmountOf>
void FillAmounts(Amount* a, AmountOf amountOf) {
#pragma omp simd
    for (std::uint32_t r = 0; r < 32768; ++r) a[r] = amountOf(r);
}

}  // namespace QZ_Korvcore_V3::noise_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace noise_detail {
// From this many chosen pixels on (expected), the amounts are looked up in a table of the 32768
// numbers: about where the divisions the table costs equal those it saves (measured).
constexpr std::int64_t kAmountTableChosen = 8192;

// The amounts of the 32768 numbers for the range from .. to, kept by each thread from its last
// table of the pixel type (by the scratch owner): a call with the same range (noise added frame after frame) looks its
// amounts up without making them again. The range is compared bit for bit, so -0 and +0 (and every
// NaN) keep tables of their own.
template <class Amount>
struct KeptAmounts {
    std::uint32_t from = 0, to = 0;
    std::vector<Amount> values;

    std::size_t Bytes() const { return values.capacity() * sizeof(Amount); }

    template <class AmountOf>
    const Amount* For(float low, float high, AmountOf amountOf) {
        const auto lowBits = std::bit_cast<std::uint32_t>(low), highBits = std::bit_cast<std::uint32_t>(high);
        if (!values.empty() && from == lowBits && to == highBits) return values.data();
        values.resize(32768);
        Amount* a = values.data();
        KORV_DISPATCH(FillAmounts<Amount, AmountOf>)(a, amountOf);
        from = lowBits;
        to = highBits;
        return a;
    }
};

// The first number r whose selection value float(RandomValueOf(r, 0, 100)) exceeds prop (32768
// if none does): that value grows with r (each rounding keeps the order), so the chosen pixels
// are those whose first number lies below this bound.
std::uint32_t ChosenBound(double prop) {
    const auto chosen = [prop](int r) {
        return prop >= static_cast<double>(static_cast<float>(QZ_Util::RandomValueOf(r, 0.0, 100.0)));
    };
    int lo = 0, hi = 32768;  // every number below lo is chosen; none from hi on
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (chosen(mid)) lo = mid + 1;
        else hi = mid;
    }
    return static_cast<std::uint32_t>(lo);
}

// Numbers a stretch of a shared walk holds at least (a multiple of 64), the fewest stretches
// worth a shared walk (its count pass and two wake-ups of the team cost a share of a walk on one
// thread), and the most.
constexpr std::int64_t kMinStretch = std::int64_t{1} << 16;
constexpr std::int64_t kFewestStretches = 8;
constexpr std::int64_t kMostStretches = 64;
}  // namespace noise_detail

using namespace noise_detail;

template <class T>
void Noise(OrdImage<T>& image, double prop, T low, T high) {
    static constexpr const char* kName = "Noise";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (high < low) return RaiseOrDefer(kName, "high < low");

    const float from = static_cast<float>(low), to = static_cast<float>(high);
    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    // The amount number r adds, float for the real types and already cast for the integer ones.
    using Amount = std::conditional_t<std::is_integral_v<T>, T, float>;
    const auto amountOf = [=](std::uint32_t r) -> Amount {
        const auto v = static_cast<float>(QZ_Util::RandomValueOf(static_cast<int>(r), from, to));
        if constexpr (std::is_integral_v<T>) return CastToInt<T>(v);
        else return v;
    };
    const std::uint32_t bound = ChosenBound(prop);
    const ScratchLease<KeptAmounts<Amount>> kept;
    const Amount* table = n * bound / 32768 >= kAmountTableChosen ? kept->For(from, to, amountOf) : nullptr;
    const auto add = [=](T& p, std::uint32_t r) {
        const Amount a = table ? table[r] : amountOf(r);
        if constexpr (std::is_integral_v<T>) p = ordinal_detail::WrapAdd(p, a);
        else p = static_cast<T>(p + static_cast<T>(a));
    };

    const auto addAt = [=](std::int64_t pixel, std::uint32_t r) { add(pixels[pixel], r); };

    // One recurrence feeds every pixel, and a pixel's draws follow from how many pixels before
    // it were chosen. Every pixel still to finish takes at least one more number, so a round of
    // that many is used up whole; the chosen pixels take a second, so rounds follow until none
    // remain. On all cores a round is cut into stretches of numbers: each stretch counts its
    // draws for both ways it can begin (its first number a draw or an amount), the counts in
    // turn give each stretch its first pixel, and the stretches then add their amounts apart.
    const bool parallel = UseParallel(OpCode::Noise, n);
    std::int64_t cursor = 0;  // the pixel of the next draw
    bool awaiting = false;    // pixel cursor - 1 was chosen and its amount is the next number
    for (std::int64_t left; (left = n - cursor + (awaiting ? 1 : 0)) > 0;) {
        const std::uint32_t before = QZ_Util::TakeRandomNumbers(static_cast<std::uint64_t>(left));
        const std::int64_t stretches = std::min(kMostStretches, left / kMinStretch);
        if (!parallel || stretches < kFewestStretches) {
            const WalkEnd end = KORV_DISPATCH(Walk<decltype(addAt)>)(before, left, awaiting, bound, cursor, addAt);
            cursor += end.drawn;
            awaiting = end.carry;
            continue;
        }
        const std::int64_t size = (left / stretches + 63) / 64 * 64;
        const std::int64_t count = (left + size - 1) / size;
        std::vector<std::uint32_t> start(static_cast<std::size_t>(count));
        for (std::int64_t k = 0; k < count; ++k)
            start[k] = QZ_Util::AdvanceRandomState(before, static_cast<std::uint64_t>(k * size));
        const auto sizeOf = [=](std::int64_t k) { return std::min(size, left - k * size); };
        std::vector<std::pair<WalkEnd, WalkEnd>> ends(static_cast<std::size_t>(count));
        ParallelFor(true, count, [&](std::int64_t k) { ends[k] = KORV_DISPATCH(CountBoth)(start[k], sizeOf(k), bound); });
        struct Start {
            std::int64_t cursor;
            bool awaiting;
        };
        std::vector<Start> from(static_cast<std::size_t>(count));
        for (std::int64_t k = 0; k < count; ++k) {
            from[k] = {cursor, awaiting};
            const WalkEnd& end = awaiting ? ends[k].second : ends[k].first;
            cursor += end.drawn;
            awaiting = end.carry;
        }
        ParallelFor(true, count, [&](std::int64_t k) {
            KORV_DISPATCH(Walk<decltype(addAt)>)(start[k], sizeOf(k), from[k].awaiting, bound, from[k].cursor, addAt);
        });
    }
}

#define KORV_INSTANTIATE(T) template void Noise(OrdImage<T>&, double, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
