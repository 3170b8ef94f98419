#include "ops/matching/dva_signature.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/matching/dva_signature.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Marks the contour pixels of row y: value 1 on the image border or beside a 0 (left, right,
// above, below). A plain pass over the row, so that the compiler can use vector lanes.
template <class T>
void ContourRow(const T* pixels, std::int32_t h, std::int32_t w, std::int32_t y, std::uint8_t* marks) {
    const T* row = pixels + static_cast<std::int64_t>(y) * w;
    if (y == 0 || y == h - 1 || w <= 2) {
        for (std::int32_t x = 0; x < w; ++x) marks[x] = row[x] == 1;
        return;
    }
    const T* up = row - w;
    const T* down = row + w;
    marks[0] = row[0] == 1;
    marks[w - 1] = row[w - 1] == 1;
#pragma omp simd
    for (std::int32_t x = 1; x < w - 1; ++x)
        marks[x] = (row[x] == 1) & ((row[x - 1] == 0) | (row[x + 1] == 0) | (up[x] == 0) | (down[x] == 0));
}

// The pixels above 0 of a row of w pixels and the sum of their columns (in 32-bit lanes when
// `narrow`: the sum stays below 2^31); nonzero when a pixel is above 1.
template <class T>
int RowSums(const T* row, std::int32_t w, bool narrow, std::int64_t& rowN, std::int64_t& rowX) {
    int above = 0;
    rowN = 0;
    rowX = 0;
    if (narrow) {
        std::int32_t count = 0, columns = 0;
#pragma omp simd reduction(+ : count, columns) reduction(| : above)
        for (std::int32_t x = 0; x < w; ++x) {
            const T v = row[x];
            above |= v > 1;
            count += v > 0;
            columns += v > 0 ? x : 0;
        }
        rowN = count;
        rowX = columns;
    } else {
        for (std::int32_t x = 0; x < w; ++x) {
            const T v = row[x];
            above |= v > 1;
            rowN += v > 0;
            rowX += v > 0 ? x : 0;
        }
    }
    return above;
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/matching/match_constants.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr float kHalfPixelDiagonal = 0.70710677f;  // sqrt(2) / 2
constexpr const char* kSignatureName = "BlobMatcher::DvaSignature";

// The angle of (dx, dy) in [0, 2 pi].
float AngleOf(float dx, float dy) {
    const float angle = std::atan2(dy, dx);
    return angle < 0 ? static_cast<float>(angle + matching::kTwoPi) : angle;
}

// The bin index (before the wrap) of an angle bound: its bin count rounded half up, truncated.
std::int32_t BinOf(float bound, float n) {
    const float scaled = bound * n;
    return TruncToInt32(scaled / matching::kTwoPi + 0.5);
}

// Every contour pixel widens the bins its angular extent covers to its radius.
template <class Img>
void TraceContour(DvaSignature<Img>& sig, const Img& image) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth(), n = sig.nrOfRotations;
    const float nf = static_cast<float>(n);
    thread_local std::vector<std::uint8_t> marks;
    marks.resize(static_cast<std::size_t>(w));
    const auto contourRow = KORV_DISPATCH(ContourRow<typename Img::PixelType>);
    for (std::int32_t y = 0; y < h; ++y) {
        contourRow(image.GetFirstPixelPtr(), h, w, y, marks.data());
        for (std::int32_t x = 0; x < w; ++x) {
            if (marks[static_cast<std::size_t>(x)] == 0) continue;
            const float dx = static_cast<float>(x) - sig.cogX, dy = static_cast<float>(y) - sig.cogY;
            const float r = std::hypot(dx, dy);
            if (!(r > 0)) continue;
            const float angle = AngleOf(dx, dy);
            sig.maxRadius = std::max(sig.maxRadius, r);
            const float half = std::atan(kHalfPixelDiagonal / r);
            const std::int32_t lo = BinOf(angle - half, nf), hi = BinOf(angle + half, nf);
            for (std::int32_t l = lo; l <= hi; ++l) {
                float& bin = sig.radii[static_cast<std::size_t>((n + l) % n)];
                bin = std::max(bin, r);
            }
        }
    }
}

// The random sample of the object pixels, visited column by column: the first S pixels fill the
// sample, each later one replaces a random point with a chance that shrinks as more are taken.
template <class Img>
void DrawSample(DvaSignature<Img>& sig, const Img& image) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth(), s = sig.randomSampleSize;
    const std::size_t slots = sig.samplePoints.size();
    for (std::int32_t x = 0; x < w; ++x) {
        for (std::int32_t y = 0; y < h; ++y) {
            if (image.PixelAt(x, y) != 1) continue;
            if (sig.nrSamplePoints < s) {
                sig.samplePoints[static_cast<std::size_t>(sig.nrSamplePoints)] = {x, y};
                ++sig.nrSamplePoints;
            } else if (QZ_Util::Random(0, sig.nrSamplePoints + 1) < s) {
                const int v = QZ_Util::Random(0, s - 1);
                // Only a blob of more than S pixels gets here, and then the sample has all S slots.
                if (static_cast<std::size_t>(v) < slots) sig.samplePoints[static_cast<std::size_t>(v)] = {x, y};
                ++sig.nrSamplePoints;
            }
        }
    }
}

// Bit l of bin j's mask: whether the l-th of F radial samples along the bin's ray, up to the
// bin's radius, lies on the blob.
template <class Img>
std::uint64_t FillMask(const DvaSignature<Img>& sig, const Img& image, std::int32_t j) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth(), f = sig.fillSampleSize;
    const float theta = static_cast<float>(2.0 * j * std::numbers::pi / sig.nrOfRotations);
    const float c = std::cos(theta), s = std::sin(theta);
    const float step = sig.maxRadius, ff = static_cast<float>(f);
    auto px = [&](std::int32_t l) {
        return TruncToInt32(static_cast<float>(static_cast<float>(l) * step / ff * c + sig.cogX) + 0.5);
    };
    auto py = [&](std::int32_t l) {
        return TruncToInt32(static_cast<float>(static_cast<float>(l) * step / ff * s + sig.cogY) + 0.5);
    };
    auto outside = [&](std::int32_t x, std::int32_t y) { return x < 0 || x >= w || y < 0 || y >= h; };
    std::int32_t k = TruncToInt32(ff * sig.radii[static_cast<std::size_t>(j)] - 1.0f);
    while (k > 0 && outside(px(k), py(k))) --k;
    std::uint64_t mask = 0;
    for (std::int32_t l = 0; l <= k && l < 64; ++l) {
        const std::int32_t x = px(l), y = py(l);
        if (!outside(x, y) && image.PixelAt(x, y) == 1) mask |= std::uint64_t{1} << l;
    }
    return mask;
}
}  // namespace

template <class Img>
bool Calc_COG(const Img& image, float& cogX, float& cogY) {
    using T = typename Img::PixelType;
    static constexpr const char* kName = "BlobMatcher::Calc_COG";
    if (!image.IsInitialised()) {
        RaiseOrDefer(kName, "image is not initialised");
        return false;
    }
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const T* pixels = image.GetFirstPixelPtr();
    std::int64_t n = 0, sumX = 0, sumY = 0;
    bool binary = true;
    // A row's column sum stays below 2^31 up to this width: the lanes can add in 32 bits.
    const bool narrow = w <= 46340;
    const auto rowSums = KORV_DISPATCH(RowSums<T>);
    for (std::int32_t y = 0; y < h; ++y) {
        std::int64_t rowN = 0, rowX = 0;
        const int above = rowSums(pixels + static_cast<std::int64_t>(y) * w, w, narrow, rowN, rowX);
        // Outside a parallel region this throws; inside one the scan goes on.
        if (above != 0 && binary) {
            RaiseOrDefer(kName, "image must be a binary");
            binary = false;
        }
        n += rowN;
        sumX += rowX;
        sumY += rowN * y;
    }
    if (!binary) return false;
    if (n == 0) {
        RaiseOrDefer(kName, "no blob found in image");
        return false;
    }
    const float count = static_cast<float>(n);
    cogX = static_cast<float>(sumX) / count;
    cogY = static_cast<float>(sumY) / count;
    return true;
}

template <class Img>
bool BuildDvaSignature(DvaSignature<Img>& sig, std::int32_t id, const Img& image, std::int32_t nrOfRotations,
                       std::int32_t randomSampleSize, float perimeterFillRatio, std::int32_t fillSampleSize,
                       bool copyImage) {
    using T = typename Img::PixelType;
    sig.id = id;
    sig.nrOfRotations = nrOfRotations;
    sig.randomSampleSize = randomSampleSize;
    sig.perimeterFillRatio = perimeterFillRatio;
    sig.fillSampleSize = fillSampleSize;
    if (copyImage) sig.image = image;
    else sig.image = Img();
    if (!Calc_COG(image, sig.cogX, sig.cogY)) return false;
    if (randomSampleSize > 0) {
        sig.distanceImage = image;
        Not(sig.distanceImage);
        ExactDistanceT(sig.distanceImage, 10);
    } else {
        sig.distanceImage = Img();
    }
    sig.maxRadius = 0;
    sig.radii.assign(static_cast<std::size_t>(nrOfRotations), 0.0f);
    if (perimeterFillRatio > 0) sig.fillMasks.assign(static_cast<std::size_t>(nrOfRotations), 0);
    else sig.fillMasks.clear();
    // No more points than the blob has pixels can ever be valid.
    const std::int64_t slots =
        randomSampleSize > 0 ? std::min<std::int64_t>(randomSampleSize, CountPixel(image, T{1})) : 0;
    sig.samplePoints.assign(static_cast<std::size_t>(slots), SamplePoint{});
    sig.nrSamplePoints = 0;

    TraceContour(sig, image);
    if (randomSampleSize > 0) DrawSample(sig, image);
    if (sig.maxRadius == 0) {
        RaiseOrDefer(kSignatureName, "blob must be bigger then 1 pixel");
        return false;
    }
    sig.nrSamplePoints = std::min(randomSampleSize, sig.nrSamplePoints);
    for (float& r : sig.radii) r = r / sig.maxRadius;
    if (perimeterFillRatio > 0)
        for (std::int32_t j = 0; j < nrOfRotations; ++j) sig.fillMasks[static_cast<std::size_t>(j)] = FillMask(sig, image, j);
    return true;
}

#define KORV_INSTANTIATE(Img)                                                                               \
    template bool Calc_COG(const Img&, float&, float&);                                                     \
    template bool BuildDvaSignature(DvaSignature<Img>&, std::int32_t, const Img&, std::int32_t, std::int32_t, \
                                    float, std::int32_t, bool);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
