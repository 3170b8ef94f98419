#include "ops/matching/shift_search.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/matching/shift_search.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace shift_sums {

// A shift's sum per double lane: the single-precision sums travel as floats, each addition
// is made in double.
using Doubles = simd::HWY_NAMESPACE::NativeVector<double>::type;
inline constexpr auto kLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<double>::kLanes);
using Floats = simd::HWY_NAMESPACE::NativeVector<float, kLanes * sizeof(float)>::type;

// Groups x kLanes shifts from `first` at once, each group's sum in its own register.
template <int Groups>
void Block(const float* ra, const float* rb, std::int32_t n, std::int32_t first, float* out) {
    Floats sum[Groups] = {};
    for (std::int32_t j = 0; j < n; ++j) {
        const float* aj = ra + first + j;
        const float bj = rb[j];
#pragma GCC unroll 12
        for (int g = 0; g < Groups; ++g) {
            Floats a;
            std::memcpy(&a, aj + g * kLanes, sizeof(a));
            const Doubles diff = __builtin_convertvector(a - bj, Doubles);
            sum[g] = __builtin_convertvector(__builtin_convertvector(sum[g], Doubles) + diff * diff, Floats);
        }
    }
    std::memcpy(out, sum, sizeof(sum));
}

inline constexpr std::int32_t kMaxGroups = 12;
using BlockFn = void (*)(const float*, const float*, std::int32_t, std::int32_t, float*);
inline constexpr BlockFn kBlocks[kMaxGroups] = {&Block<1>, &Block<2>, &Block<3>, &Block<4>,  &Block<5>,  &Block<6>,
                                                &Block<7>, &Block<8>, &Block<9>, &Block<10>, &Block<11>, &Block<12>};

}  // namespace shift_sums

// The sums of squared bin differences of the shifts start .. start + count - 1 of the bins ra
// (repeated, see ShiftSums) against rb. Blocks of up to kMaxGroups register groups; the last
// takes what is left, so that no group of a few lanes runs alone along its chain of additions.
void RadiusShiftSums(const float* ra, const float* rb, std::int32_t n, std::int32_t start, std::int32_t count,
                     float* sums) {
    using namespace shift_sums;
    for (std::int32_t k = 0; k < count; k += kMaxGroups * kLanes) {
        const std::int32_t groups = std::min(kMaxGroups, (count - k + kLanes - 1) / kLanes);
        alignas(64) float block[kMaxGroups * kLanes];
        kBlocks[groups - 1](ra, rb, n, start + k, block);
        std::copy_n(block, std::min(kMaxGroups * kLanes, count - k), sums + k);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/matching/match_constants.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

float Normalised(float theta) { return theta < 0 ? static_cast<float>(theta + matching::kTwoPi) : theta; }

std::int32_t Mod(std::int64_t v, std::int32_t n) { return static_cast<std::int32_t>(((v % n) + n) % n); }

// The sums of squared bin differences of the shifts (with the fill term when w >= 1), each in
// single precision with every term added in double. Every term of every shift is added: a sum
// only grows, so a shift that reaches the best sum part way ends at or above it, and whether it
// stops there or not, it never becomes the best; summing all of them at once lets the shifts
// share the vector lanes.
class ShiftSums {
public:
    template <class Img>
    ShiftSums(const DvaSignature<Img>& a, const DvaSignature<Img>& b)
        : n_(a.nrOfRotations), w_(TruncToInt32(a.perimeterFillRatio)), f_(a.fillSampleSize),
          rb_(b.radii.data()), mb_(b.fillMasks.data()) {
        // a's bins three times over (and a lane block beyond): bin (s + j) mod N is entry s + j.
        thread_local std::vector<float> radii;
        ra_ = Repeated(a.radii, radii);
        if (w_ >= 1) {
            thread_local std::vector<std::uint64_t> masks;
            ma_ = Repeated(a.fillMasks, masks);
        }
    }

    std::int32_t Weight() const { return w_; }

    // The sums of the shifts start, start + 1, ... start + count - 1 (start below N).
    void All(std::int32_t start, std::int32_t count, float* sums) const {
        if (w_ >= 1) {
            for (std::int32_t k = 0; k < count; ++k) sums[k] = Full(start + k);
            return;
        }
        KORV_DISPATCH(RadiusShiftSums)(ra_, rb_, n_, start, count, sums);
    }

    // The sum of one shift (0 .. 2N - 1).
    float Full(std::int32_t shift) const {
        float sum = 0;
        for (std::int32_t j = 0; j < n_; ++j) {
            const float diff = ra_[shift + j] - rb_[j];
            double term = static_cast<double>(diff) * diff;
            if (w_ >= 1) {
                const double c = std::popcount(ma_[shift + j] ^ mb_[j]) / static_cast<double>(f_);
                term += w_ * (c * c);
            }
            sum = static_cast<float>(sum + term);
        }
        return sum;
    }

private:
    // Shifts RadiusShiftSums reads past the last: a block of the widest vectors, 8 doubles.
    static constexpr std::int32_t kBeyond = 12 * 8;

    // The N values over and over, 3N + kBeyond of them.
    template <class V>
    static const V* Repeated(const std::vector<V>& values, std::vector<V>& into) {
        const std::size_t n = values.size(), wide = 3 * n + kBeyond;
        into.resize(wide);
        for (std::size_t v = 0; v < wide; v += n) std::copy_n(values.begin(), std::min(n, wide - v), into.begin() + v);
        return into.data();
    }

    std::int32_t n_, w_, f_;
    const float* ra_ = nullptr;
    const float* rb_;
    const std::uint64_t* ma_ = nullptr;
    const std::uint64_t* mb_;
};
}  // namespace

ShiftRange ShiftRangeOf(std::int32_t n, float beginAngle, float endAngle) {
    const float delta = endAngle - beginAngle;
    const float nf = static_cast<float>(n);
    const float begin = Normalised(beginAngle), end = Normalised(endAngle);
    ShiftRange range;
    std::int32_t d = 0;
    if (delta > matching::kFloatEpsilon) {
        range.start = Mod(TruncToInt64(std::floor(static_cast<float>(nf * begin) / matching::kTwoPi)), n);
        const std::int32_t last = Mod(TruncToInt64(std::ceil(static_cast<float>(nf * end) / matching::kTwoPi)), n);
        d = std::abs(range.start - last);
    } else {
        range.start = Mod(TruncToInt64(static_cast<float>(nf * begin) / matching::kTwoPi + 0.5), n);
    }
    const std::int32_t halfN = n / 2;
    if (delta >= std::numbers::pi_v<float>) {
        if (d == 0) range.count = n;
        else if (d < halfN) range.count = n - d;
        else range.count = d + 1;
    } else {
        range.count = d > halfN ? n - d : d + 1;
    }
    return range;
}

template <class Img>
void BestShift(const DvaSignature<Img>& a, const DvaSignature<Img>& b, float beginAngle, float endAngle, float& error,
               float& angle) {
    const std::int32_t n = a.nrOfRotations;
    const ShiftRange range = ShiftRangeOf(n, beginAngle, endAngle);
    const ShiftSums sums(a, b);
    const float m = static_cast<float>(sums.Weight() < 1 ? n : (sums.Weight() + 1) * static_cast<std::int64_t>(n));
    thread_local std::vector<float> shiftSums;
    shiftSums.resize(static_cast<std::size_t>(range.count));
    sums.All(range.start, range.count, shiftSums.data());
    // The earliest of equal sums stays.
    float best = std::numeric_limits<float>::max();
    std::int32_t bestIndex = -1;
    for (std::int32_t k = 0; k < range.count; ++k) {
        if (shiftSums[static_cast<std::size_t>(k)] < best) {
            best = shiftSums[static_cast<std::size_t>(k)];
            bestIndex = Mod(static_cast<std::int64_t>(range.start) + k, n);
        }
    }
    error = std::sqrt(best / m);
    if (bestIndex < 0) RaiseOrDefer("BlobMatcher::BestShift", "internal error");
    const std::int32_t p = Mod(static_cast<std::int64_t>(bestIndex) - 1 + n, n), q = Mod(bestIndex + 1, n);
    // A neighbour among the examined shifts has its sum already.
    auto full = [&](std::int32_t shift) {
        const std::int32_t k = Mod(static_cast<std::int64_t>(shift) - range.start, n);
        return k < range.count ? shiftSums[static_cast<std::size_t>(k)] : sums.Full(shift);
    };
    const float ep = std::sqrt(full(p) / m), eq = std::sqrt(full(q) / m);
    const float dp = ep - error, dq = eq - error;
    float shift = static_cast<float>(bestIndex);
    if ((dp > 0 || dq > 0) && dq + dp != 0) shift = static_cast<float>(bestIndex) - 0.5f * (dq - dp) / (dq + dp);
    angle = static_cast<float>(matching::kTwoPi * shift / n);
    if (angle > std::numbers::pi_v<float>) angle = static_cast<float>(angle - matching::kTwoPi);
}

template <class Img>
float SampleDistance(const DvaSignature<Img>& from, const DvaSignature<Img>& to, float angle) {
    if (from.nrSamplePoints <= 0) return 0;
    const float r = to.maxRadius / from.maxRadius;
    const float c = r * std::cos(angle), s = r * std::sin(angle);
    const Img& dist = to.distanceImage;
    const std::int32_t h = dist.GetHeight(), w = dist.GetWidth();
    const float outside = static_cast<float>(std::max(h, w));
    float sum = 0;
    for (std::int32_t i = 0; i < from.nrSamplePoints; ++i) {
        const SamplePoint& point = from.samplePoints[static_cast<std::size_t>(i)];
        const float dx = static_cast<float>(point.x) - from.cogX, dy = static_cast<float>(point.y) - from.cogY;
        const std::int32_t column = TruncToInt32(static_cast<float>(dx * c + to.cogX - dy * s) + 0.5);
        const std::int32_t row = TruncToInt32(static_cast<float>(dx * s + to.cogY + dy * c) + 0.5);
        if (column >= 0 && column < w && row >= 0 && row < h) {
            const float v = static_cast<float>(dist.PixelAt(column, row)) / 10.0f;
            sum += v * v;
        } else {
            sum += outside;
        }
    }
    return std::sqrt(sum / static_cast<float>(from.nrSamplePoints)) / to.maxRadius;
}

#define KORV_INSTANTIATE(Img)                                                                                    \
    template void BestShift(const DvaSignature<Img>&, const DvaSignature<Img>&, float, float, float&, float&); \
    template float SampleDistance(const DvaSignature<Img>&, const DvaSignature<Img>&, float);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
