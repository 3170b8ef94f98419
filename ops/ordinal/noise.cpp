#include "ops/ordinal/noise.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_NOISE_LANES 1
#if defined(__AVX512VPOPCNTDQ__)
#define KORV_NOISE_LISTS 1
#endif
#elif defined(__AVX2__)
#include <immintrin.h>
#define KORV_NOISE_LANES_256 1
#endif
#ifdef KORV_NOISE_LANES_256
// Made out of line, the lanes were stored and loaded again on every call.
#define KORV_NOISE_INLINE [[gnu::always_inline]]
#else
#define KORV_NOISE_INLINE
#endif

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "base/scratch_memory.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
// The numbers of a block taken from the sequence, 64 at a time: 64 lanes each 64 steps apart,
// so the recurrence runs in vector lanes rather than one multiply after the other. The lanes
// make four vectors with a recurrence each: one chain would wait for its own multiply four
// times per 64 numbers, and that latency, not the arithmetic, set the pace.
class NumberLanes {
public:
    static constexpr int kLanes = 16;
    static constexpr int kVectors = 4;
    static constexpr int kStep = kLanes * kVectors;

    explicit NumberLanes(std::uint32_t before) {
        alignas(64) std::uint32_t lane[kStep];
        for (int j = 0; j < kStep; ++j) lane[j] = before = QZ_Util::NextRandomState(before);
#ifdef KORV_NOISE_LANES_256
        // Lane j of vector k holds the number in slot 8 k + j.
        const auto at = [&](int k) {
            alignas(32) std::uint32_t states[8];
            for (int j = 0; j < 8; ++j) states[j] = lane[kPositionOf[8 * k + j]];
            return _mm256_load_si256(reinterpret_cast<const __m256i*>(states));
        };
        l0_ = at(0), l1_ = at(1), l2_ = at(2), l3_ = at(3), l4_ = at(4), l5_ = at(5), l6_ = at(6), l7_ = at(7);
#else
        for (int v = 0; v < kVectors; ++v) {
#ifdef KORV_NOISE_LANES
            lanes_[v] = _mm512_load_si512(lane + kLanes * v);
#else
            for (int j = 0; j < kLanes; ++j) lanes_[v][j] = lane[kLanes * v + j];
#endif
        }
#endif
    }

#ifdef KORV_NOISE_LANES_256
    // The number at position t of a block from what Next64 put in r: the states, each in its
    // slot.
    static std::uint32_t NumberAt(const std::uint32_t* r, int t) {
        return static_cast<std::uint32_t>(QZ_Util::RandomNumberOf(r[kSlotOf[t]]));
    }
#endif

    // The next 64 numbers into r; returns the mask of those below `bound` (bit j for r[j]; with
    // AVX2 bit t for NumberAt(r, t)).
    KORV_NOISE_INLINE std::uint64_t Next64(std::uint32_t* r, std::uint32_t bound) {
        std::uint64_t mask = 0;
#ifdef KORV_NOISE_LANES
        const __m512i a = _mm512_set1_epi32(static_cast<int>(kA)), c = _mm512_set1_epi32(static_cast<int>(kC));
        const __m512i bits = _mm512_set1_epi32(0x7fff), limit = _mm512_set1_epi32(static_cast<int>(bound));
        // The zero-masked shift with every lane set is the plain one; the unmasked form passes
        // GCC 12 an undefined vector it warns about.
        for (int v = 0; v < kVectors; ++v) {
            const __m512i numbers = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, lanes_[v], 16), bits);
            _mm512_store_si512(r + kLanes * v, numbers);
            mask |= static_cast<std::uint64_t>(_mm512_cmplt_epu32_mask(numbers, limit)) << (kLanes * v);
            lanes_[v] = _mm512_add_epi32(_mm512_mullo_epi32(lanes_[v], a), c);
        }
#elif defined(KORV_NOISE_LANES_256)
        // Eight vectors of eight lanes, each a variable of its own so that they stay in
        // registers (in an array they went through memory on every block). r takes the states
        // themselves; a number lies below the bound when its bits, left in place, lie below the
        // bound's: a signed compare, as bit 31 is clear. The compares are packed to bytes in
        // two steps and their signs taken at once: the lanes are laid out so that the packs put
        // the bytes in the numbers' order (kSlotOf).
        const __m256i a = _mm256_set1_epi32(static_cast<int>(kA)), c = _mm256_set1_epi32(static_cast<int>(kC));
        const __m256i bits = _mm256_set1_epi32(0x7fff0000);
        const __m256i limit = _mm256_set1_epi32(bound >= 32768 ? 0x7fffffff : static_cast<int>(bound << 16));
        const auto step = [&](__m256i& lane, int k) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(r + 8 * k), lane);
            const __m256i below = _mm256_cmpgt_epi32(limit, _mm256_and_si256(lane, bits));
            lane = _mm256_add_epi32(_mm256_mullo_epi32(lane, a), c);
            return below;
        };
        const auto signs = [](__m256i c0, __m256i c1, __m256i c2, __m256i c3) {
            const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(c0, c1), _mm256_packs_epi32(c2, c3));
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes)));
        };
        const __m256i b0 = step(l0_, 0), b1 = step(l1_, 1), b2 = step(l2_, 2), b3 = step(l3_, 3);
        const __m256i b4 = step(l4_, 4), b5 = step(l5_, 5), b6 = step(l6_, 6), b7 = step(l7_, 7);
        mask = signs(b0, b1, b2, b3) | signs(b4, b5, b6, b7) << 32;
#else
        for (int v = 0; v < kVectors; ++v) {
            for (int j = 0; j < kLanes; ++j) {
                const int k = kLanes * v + j;
                r[k] = static_cast<std::uint32_t>(QZ_Util::RandomNumberOf(lanes_[v][j]));
                mask |= static_cast<std::uint64_t>(r[k] < bound) << k;
                lanes_[v][j] = lanes_[v][j] * kA + kC;
            }
        }
#endif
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
#ifdef KORV_NOISE_LANES
    __m512i lanes_[kVectors];
#elif defined(KORV_NOISE_LANES_256)
    // The slot of the number at position t, and the position of the number in slot s: the
    // packs of four compare vectors order their bytes as lanes 0-3 of each vector, then lanes
    // 4-7 of each.
    static constexpr auto kSlotOf = [] {
        std::array<std::uint8_t, kStep> slot{};
        for (int t = 0; t < kStep; ++t) {
            const int u = t % 32;
            slot[t] = static_cast<std::uint8_t>(8 * ((u % 16) / 4 + 4 * (t / 32)) + u % 4 + 4 * (u / 16));
        }
        return slot;
    }();
    static constexpr auto kPositionOf = [] {
        std::array<std::uint8_t, kStep> position{};
        for (int t = 0; t < kStep; ++t) position[kSlotOf[t]] = static_cast<std::uint8_t>(t);
        return position;
    }();
    __m256i l0_, l1_, l2_, l3_, l4_, l5_, l6_, l7_;
#else
    std::uint32_t lanes_[kVectors][kLanes];
#endif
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
        // In vector lanes: a division each, which one at a time would cost as much as the
        // look-ups save on a middle-sized image.
#pragma omp simd
        for (std::uint32_t r = 0; r < 32768; ++r) a[r] = amountOf(r);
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

// Where a walk over a stretch of numbers ends: the draws it made (one per pixel) and whether
// the number after its last is the amount of its last pixel.
struct WalkEnd {
    std::int64_t drawn = 0;
    bool carry = false;
};

// Walks `count` numbers of the sequence from the state `before`. With `carry` the first number
// is the amount of pixel cursor - 1; the draws are those of the pixels from `cursor` on.
// add(pixel, number) adds a chosen pixel's amount.
template <class Add>
WalkEnd Walk(std::uint32_t before, std::int64_t count, bool carry, std::uint32_t bound, std::int64_t cursor,
             const Add& add) {
    NumberLanes numbers(before);
    alignas(64) std::uint32_t r[64];
    WalkEnd end{0, carry};
#ifdef KORV_NOISE_LISTS
    // The amounts of a batch of blocks are listed first, with their pixels, in vector lanes and
    // without a branch that depends on the numbers; the list is then added in one plain loop.
    // (Added block by block, the loop over each block's few chosen pixels ends at a different
    // count every time, and the processor mispredicts that end.)
    constexpr int kBatchBlocks = 64;
    alignas(64) std::int32_t pixelOf[64 * kBatchBlocks + 16];
    alignas(64) std::uint32_t amountOf[64 * kBatchBlocks + 16];
    // Lane j: the bits below bit j of a group of 16 positions.
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i below16 = _mm512_sub_epi32(_mm512_sllv_epi32(_mm512_set1_epi32(1), lanes), _mm512_set1_epi32(1));
    std::int64_t left = count;
    while (left > 0) {
        int listed = 0;
        for (int b = 0; b < kBatchBlocks && left > 0; ++b, left -= 64) {
            const int m = left < 64 ? static_cast<int>(left) : 64;
            const std::uint64_t valid = m < 64 ? (std::uint64_t{1} << m) - 1 : ~std::uint64_t{0};
            const std::uint64_t below = numbers.Next64(r, bound) & valid;
            const std::uint64_t amounts64 = AmountPositions(below, end.carry);
            if (m < 64) end.carry = (amounts64 >> m & 1) != 0;  // the number after a short block's last
            const std::uint64_t drawn = valid & ~amounts64;  // one per pixel, in pixel order
            const std::uint64_t amountAt = amounts64 & valid;
            // The amount at position k belongs to the draw before it: the pixel cursor - 1 plus
            // the draws before k (so cursor - 1 for an amount at position 0 that a carry brought).
            std::int64_t pixel = cursor + end.drawn - 1;
            for (int v = 0; v < 4; ++v) {
                const auto group = static_cast<std::uint32_t>(drawn >> (16 * v) & 0xFFFF);
                const auto take = static_cast<__mmask16>(amountAt >> (16 * v) & 0xFFFF);
                const __m512i before16 =
                    _mm512_popcnt_epi32(_mm512_and_si512(_mm512_set1_epi32(static_cast<int>(group)), below16));
                const __m512i at = _mm512_add_epi32(before16, _mm512_set1_epi32(static_cast<int>(pixel)));
                _mm512_storeu_si512(pixelOf + listed, _mm512_maskz_compress_epi32(take, at));
                _mm512_storeu_si512(amountOf + listed,
                                    _mm512_maskz_compress_epi32(take, _mm512_load_si512(r + 16 * v)));
                listed += __builtin_popcount(take);
                pixel += __builtin_popcount(group);
            }
            end.drawn += __builtin_popcountll(drawn);
        }
        for (int j = 0; j < listed; ++j) add(pixelOf[j], amountOf[j]);
    }
#else
    for (std::int64_t left = count; left > 0; left -= 64) {
        const int m = left < 64 ? static_cast<int>(left) : 64;
        const std::uint64_t valid = m < 64 ? (std::uint64_t{1} << m) - 1 : ~std::uint64_t{0};
        const std::uint64_t below = numbers.Next64(r, bound) & valid;
        const bool awaiting = end.carry;
        const std::uint64_t amounts64 = AmountPositions(below, end.carry);
        if (m < 64) end.carry = (amounts64 >> m & 1) != 0;  // the number after a short block's last
        const std::uint64_t drawn = valid & ~amounts64;  // one per pixel, in pixel order
        const std::int64_t first = cursor + end.drawn;  // the pixel of the first draw
#ifdef KORV_NOISE_LANES_256
        if (awaiting) add(first - 1, NumberLanes::NumberAt(r, 0));
        for (std::uint64_t chosen = drawn & below; chosen != 0; chosen &= chosen - 1) {
            const int e = __builtin_ctzll(chosen);
            if (e + 1 < m)
                add(first + __builtin_popcountll(drawn & ((std::uint64_t{1} << e) - 1)), NumberLanes::NumberAt(r, e + 1));
        }
#else
        if (awaiting) add(first - 1, r[0]);
        for (std::uint64_t chosen = drawn & below; chosen != 0; chosen &= chosen - 1) {
            const int e = __builtin_ctzll(chosen);
            if (e + 1 < m) add(first + __builtin_popcountll(drawn & ((std::uint64_t{1} << e) - 1)), r[e + 1]);
        }
#endif
        end.drawn += __builtin_popcountll(drawn);
    }
#endif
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

// Numbers a stretch of a shared walk holds at least (a multiple of 64), the fewest stretches
// worth a shared walk (its count pass and two wake-ups of the team cost a share of a walk on one
// thread), and the most.
constexpr std::int64_t kMinStretch = std::int64_t{1} << 16;
constexpr std::int64_t kFewestStretches = 8;
constexpr std::int64_t kMostStretches = 64;
}  // namespace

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
            const WalkEnd end = Walk(before, left, awaiting, bound, cursor, addAt);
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
        ParallelFor(true, count, [&](std::int64_t k) { ends[k] = CountBoth(start[k], sizeOf(k), bound); });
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
            Walk(start[k], sizeOf(k), from[k].awaiting, bound, from[k].cursor, addAt);
        });
    }
}

#define KORV_INSTANTIATE(T) template void Noise(OrdImage<T>&, double, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
