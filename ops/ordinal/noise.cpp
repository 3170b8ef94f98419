#include "ops/ordinal/noise.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_NOISE_LANES 1
#endif

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/random.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"

namespace QZ_Korvcore_V3 {

namespace {
// The numbers of a block taken from the sequence, 64 at a time: 16 lanes each 16 steps
// apart, so the recurrence runs in vector lanes rather than one multiply after the other.
class NumberLanes {
public:
    static constexpr int kLanes = 16;

    explicit NumberLanes(std::uint32_t before) {
        alignas(64) std::uint32_t lane[kLanes];
        for (int j = 0; j < kLanes; ++j) lane[j] = before = QZ_Util::NextRandomState(before);
#ifdef KORV_NOISE_LANES
        lanes_ = _mm512_load_si512(lane);
#else
        for (int j = 0; j < kLanes; ++j) lanes_[j] = lane[j];
#endif
    }

    // The next 64 numbers into r; returns the mask of those below `bound` (bit j for r[j]).
    std::uint64_t Next64(std::uint32_t* r, std::uint32_t bound) {
        std::uint64_t mask = 0;
#ifdef KORV_NOISE_LANES
        const __m512i a = _mm512_set1_epi32(static_cast<int>(kA)), c = _mm512_set1_epi32(static_cast<int>(kC));
        const __m512i bits = _mm512_set1_epi32(0x7fff), limit = _mm512_set1_epi32(static_cast<int>(bound));
        // The zero-masked shift with every lane set is the plain one; the unmasked form passes
        // GCC 12 an undefined vector it warns about.
        for (int k = 0; k < 64; k += kLanes) {
            const __m512i numbers = _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, lanes_, 16), bits);
            _mm512_store_si512(r + k, numbers);
            mask |= static_cast<std::uint64_t>(_mm512_cmplt_epu32_mask(numbers, limit)) << k;
            lanes_ = _mm512_add_epi32(_mm512_mullo_epi32(lanes_, a), c);
        }
#else
        for (int k = 0; k < 64; k += kLanes) {
            for (int j = 0; j < kLanes; ++j) {
                r[k + j] = static_cast<std::uint32_t>(QZ_Util::RandomNumberOf(lanes_[j]));
                mask |= static_cast<std::uint64_t>(r[k + j] < bound) << (k + j);
                lanes_[j] = lanes_[j] * kA + kC;
            }
        }
#endif
        return mask;
    }

private:
    static constexpr std::uint32_t kA = [] {
        std::uint32_t a = 1;
        for (int i = 0; i < kLanes; ++i) a *= 214013u;
        return a;
    }();
    static constexpr std::uint32_t kC = [] {
        std::uint32_t s = 0;  // the state 16 steps after 0 is the added constant of 16 steps
        for (int i = 0; i < kLanes; ++i) s = QZ_Util::NextRandomState(s);
        return s;
    }();
#ifdef KORV_NOISE_LANES
    __m512i lanes_;
#else
    std::uint32_t lanes_[kLanes];
#endif
};

// From this many chosen pixels on (expected), the amounts are looked up in a table of the 32768
// numbers: about where the divisions the table costs equal those it saves (measured).
constexpr std::int64_t kAmountTableChosen = 8192;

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
    std::vector<Amount> amounts;
    if (n * bound / 32768 >= kAmountTableChosen) {
        amounts.resize(32768);
        Amount* a = amounts.data();
        // In vector lanes: a division each, which one at a time would cost as much as the
        // look-ups save on a middle-sized image.
#pragma omp simd
        for (std::uint32_t r = 0; r < 32768; ++r) a[r] = amountOf(r);
    }
    const Amount* table = amounts.empty() ? nullptr : amounts.data();
    const auto add = [=](T& p, std::uint32_t r) {
        const Amount a = table ? table[r] : amountOf(r);
        if constexpr (std::is_integral_v<T>) p = ordinal_detail::WrapAdd(p, a);
        else p = static_cast<T>(p + static_cast<T>(a));
    };

    // One recurrence feeds every pixel, so the loop stays on this thread whatever the
    // multi-core rule would say: each pixel's draws depend on all the draws before it.
    // Every pixel still to finish takes at least one more number, so a block of that many is
    // used up whole; the chosen pixels take a second, so blocks follow until none remain.
    std::int64_t i = 0;     // the next pixel to draw for, or the one awaiting its amount
    bool awaiting = false;  // pixel i was chosen and its amount is the next number
    alignas(64) std::uint32_t r[64];
    for (std::int64_t left; (left = n - i) > 0;) {
        NumberLanes numbers(QZ_Util::TakeRandomNumbers(static_cast<std::uint64_t>(left)));
        for (; left > 0; left -= 64) {
            std::uint64_t chosen = numbers.Next64(r, bound);
            const int m = left < 64 ? static_cast<int>(left) : 64;
            if (m < 64) chosen &= (std::uint64_t{1} << m) - 1;
            int pos = 0;  // the first number of these 64 not yet used
            if (awaiting) {
                add(pixels[i++], r[0]);
                awaiting = false;
                pos = 1;
            }
            // Each number up to the next chosen one passes over a pixel.
            while (pos < m) {
                const std::uint64_t ahead = chosen >> pos << pos;
                if (ahead == 0) {
                    i += m - pos;
                    break;
                }
                const int e = __builtin_ctzll(ahead);
                i += e - pos;
                if (e + 1 < m) {
                    add(pixels[i++], r[e + 1]);
                    pos = e + 2;
                } else {
                    awaiting = true;
                    pos = m;
                }
            }
        }
    }
}

#define KORV_INSTANTIATE(T) template void Noise(OrdImage<T>&, double, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
