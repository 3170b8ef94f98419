#include "ops/matching/shift_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/matching/match_constants.h"

namespace QZ_Korvcore_V3 {

namespace {

float Normalised(float theta) { return theta < 0 ? static_cast<float>(theta + matching::kTwoPi) : theta; }

std::int32_t Mod(std::int64_t v, std::int32_t n) { return static_cast<std::int32_t>(((v % n) + n) % n); }

// The sum of squared bin differences at one shift (with the fill term when w >= 1), in single
// precision, each term added in double. With `limit` the sum stops as soon as it reaches it.
class ShiftSums {
public:
    template <class Img>
    ShiftSums(const DvaSignature<Img>& a, const DvaSignature<Img>& b)
        : n_(a.nrOfRotations), w_(TruncToInt32(a.perimeterFillRatio)), f_(a.fillSampleSize),
          ra_(a.radii.data()), rb_(b.radii.data()), ma_(a.fillMasks.data()), mb_(b.fillMasks.data()) {}

    std::int32_t Weight() const { return w_; }

    // False when the sum reached `limit` before its last bin.
    bool Sum(std::int32_t shift, float limit, float& sum) const {
        sum = 0;
        for (std::int32_t j = 0, i = shift; j < n_; ++j) {
            const float diff = ra_[i] - rb_[j];
            double term = static_cast<double>(diff) * diff;
            if (w_ >= 1) {
                const double c = std::popcount(ma_[i] ^ mb_[j]) / static_cast<double>(f_);
                term += w_ * (c * c);
            }
            sum = static_cast<float>(sum + term);
            if (sum >= limit) return false;
            if (++i == n_) i = 0;
        }
        return true;
    }

    float Full(std::int32_t shift) const {
        float sum = 0;
        Sum(shift, std::numeric_limits<float>::infinity(), sum);
        return sum;
    }

private:
    std::int32_t n_, w_, f_;
    const float* ra_;
    const float* rb_;
    const std::uint64_t* ma_;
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
    float best = std::numeric_limits<float>::max();
    std::int32_t bestIndex = -1;
    for (std::int32_t k = 0; k < range.count; ++k) {
        const std::int32_t shift = Mod(static_cast<std::int64_t>(range.start) + k, n);
        float sum = 0;
        if (sums.Sum(shift, best, sum) && sum < best) {
            best = sum;
            bestIndex = shift;
        }
    }
    error = std::sqrt(best / m);
    if (bestIndex < 0) RaiseOrDefer("BlobMatcher::BestShift", "internal error");
    const std::int32_t p = Mod(static_cast<std::int64_t>(bestIndex) - 1 + n, n), q = Mod(bestIndex + 1, n);
    const float ep = std::sqrt(sums.Full(p) / m), eq = std::sqrt(sums.Full(q) / m);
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
