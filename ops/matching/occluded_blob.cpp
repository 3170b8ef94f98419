// The search for a partly hidden pattern blob: at most 200 pattern pixels, their offsets from
// the pattern centre precomputed for every rotation and scale, tested coarse to fine over four
// resolutions against a mask of the pixels near the source's object pixels.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/matching/occluded_blob.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/matching/find_blob.h"
#include "ops/ordinal/thresholds.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"
#include "simd/lanes-inl.h"

// What the search's kernels share: defined once, not once per target.
#ifndef KORV_OPS_MATCHING_OCCLUDED_BLOB_SHARED_
#define KORV_OPS_MATCHING_OCCLUDED_BLOB_SHARED_
namespace QZ_Korvcore_V3 {

namespace {
constexpr std::int32_t kMaxSamples = 200;
constexpr std::int32_t kRotations = 60;
constexpr std::int16_t kNoFit = -2;

struct Offset {
    double x = 0;
    double y = 0;
};

// Per rotation and scale, the offsets of the sampled pattern pixels, sample by sample.
class SampleOffsetTable {
public:
    explicit SampleOffsetTable(std::int32_t nrScales)
        : scales_(nrScales), offsets_(static_cast<std::size_t>(kRotations) * nrScales * kMaxSamples) {}

    std::int32_t NrScales() const { return scales_; }
    Offset& At(std::int32_t sample, std::int32_t k, std::int32_t l) { return offsets_[Index(k, l) + sample]; }
    const Offset* Placement(std::int32_t k, std::int32_t l) const { return &offsets_[Index(k, l)]; }

    SampleOffsetTable Halved() const {
        SampleOffsetTable half = *this;
        for (Offset& o : half.offsets_) o = {o.x / 2, o.y / 2};
        return half;
    }

private:
    std::size_t Index(std::int32_t k, std::int32_t l) const {
        return (static_cast<std::size_t>(k) * scales_ + static_cast<std::size_t>(l)) * kMaxSamples;
    }

    std::int32_t scales_;
    std::vector<Offset> offsets_;
};

// A sample's position for a centre column c is trunc(x + c + 0.5) in double. Unless x + 0.5 lies
// within 2^-20 of an integer, where the two roundings of that sum can tip it, that is c plus
// floor(x + 0.5), and 0 where it comes out -1 (truncation towards zero of a value in (-1, 0)).
struct Step {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t literal = 0;  // near an integer: computed as written
};

Step StepOf(const Offset& o) {
    constexpr double kTip = 1e-6;
    const double vx = o.x + 0.5, vy = o.y + 0.5;
    const double fx = std::floor(vx), fy = std::floor(vy);
    const bool clear = vx - fx > kTip && vx - fx < 1 - kTip && vy - fy > kTip && vy - fy < 1 - kTip &&
                       std::fabs(vx) < 1e9 && std::fabs(vy) < 1e9;
    if (!clear) return {0, 0, 1};
    return {static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy), 0};
}

struct Search {
    const SampleOffsetTable& table;
    std::vector<Step> steps;  // the table's offsets as steps, in its order
    std::int32_t nrSamples;
    std::int32_t maxMisses;
    std::vector<std::int16_t> codes;  // per scale index: code(l) * 60
    std::int32_t reach = 0;           // the largest |x| of a step

    Search(const SampleOffsetTable& t, std::int32_t samples, std::int32_t misses, const std::vector<std::int16_t>& c)
        : table(t), nrSamples(samples), maxMisses(misses), codes(c) {
        steps.resize(static_cast<std::size_t>(kRotations) * t.NrScales() * kMaxSamples);
        for (std::int32_t k = 0; k < kRotations; ++k)
            for (std::int32_t l = 0; l < t.NrScales(); ++l)
                for (std::int32_t i = 0; i < samples; ++i) {
                    const Step step = StepOf(t.Placement(k, l)[i]);
                    steps[Index(k, l) + static_cast<std::size_t>(i)] = step;
                    reach = std::max(reach, std::abs(step.x));
                }
    }

    std::size_t Index(std::int32_t k, std::int32_t l) const {
        return (static_cast<std::size_t>(k) * table.NrScales() + static_cast<std::size_t>(l)) * kMaxSamples;
    }
};

// The mask's rows as 0/1 bytes between margins wide enough for every step: column x of row y at
// y * Stride() + Margin() + x. The byte before column 0 repeats it (a position that comes out -1
// is truncated to 0), the others in the margins are 0.
class PaddedMask {
public:
    // Reads may run up to `beyond` columns past the last.
    template <class MT>
    PaddedMask(const IntImage<MT>& mask, std::int32_t reach, std::int32_t beyond)
        : h_(mask.GetHeight()), w_(mask.GetWidth()), margin_(reach + 2 + beyond), stride_(w_ + 2 * margin_),
          bytes_(static_cast<std::size_t>(h_) * static_cast<std::size_t>(stride_), 0) {
        for (std::int32_t y = 0; y < h_; ++y) {
            std::uint8_t* row = &bytes_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_)] + margin_;
            const MT* from = mask.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * w_;
            for (std::int32_t x = 0; x < w_; ++x) row[x] = from[x] == 1;
            row[-1] = row[0];
        }
    }
    // Column x (-margin .. width + margin) of row y (0 .. height - 1).
    const std::uint8_t* At(std::int32_t y, std::int32_t x) const {
        return &bytes_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_)] + margin_ + x;
    }

private:
    std::int32_t h_, w_, margin_, stride_;
    std::vector<std::uint8_t> bytes_;
};

// Columns a block of the widest vectors covers: the mask's margins leave room for them.
constexpr std::int32_t kMostBlockColumns = 4 * 64;
}  // namespace
}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

using Bytes = simd::HWY_NAMESPACE::NativeVector<std::uint8_t>::type;
constexpr auto kByteLanes = static_cast<std::int32_t>(simd::HWY_NAMESPACE::NativeVector<std::uint8_t>::kLanes);
constexpr std::int32_t kBlockVectors = 4;
constexpr std::int32_t kBlockColumns = kBlockVectors * kByteLanes;
static_assert(kBlockColumns <= kMostBlockColumns);

// The hits of one placement's samples for the columns [col, col + kBlockColumns) of a row, each
// column's count in a byte lane (at most 200 samples).
inline void BlockHits(const PaddedMask& padded, const Search& search, const Step* steps, const Offset* offsets,
               std::int32_t row, std::int32_t col, std::int32_t h, std::int32_t w, std::uint8_t* out) {
    Bytes hits[kBlockVectors] = {};
    for (std::int32_t i = 0; i < search.nrSamples; ++i) {
        const Step& step = steps[i];
        if (step.literal != 0) {
            alignas(64) std::uint8_t one[kBlockColumns] = {};
            for (std::int32_t c = 0; c < kBlockColumns && col + c < w; ++c) {
                const std::int32_t x = TruncToInt32(offsets[i].x + (col + c) + 0.5);
                const std::int32_t y = TruncToInt32(offsets[i].y + row + 0.5);
                one[c] = x >= 0 && x < w && y >= 0 && y < h && *padded.At(y, x) != 0;
            }
            for (std::int32_t v = 0; v < kBlockVectors; ++v) {
                Bytes b;
                std::memcpy(&b, one + v * kByteLanes, sizeof(b));
                hits[v] += b;
            }
            continue;
        }
        std::int32_t y = row + step.y;
        y += y == -1;
        if (y < 0 || y >= h) continue;
        const std::uint8_t* from = padded.At(y, col + step.x);
#pragma GCC unroll 4
        for (std::int32_t v = 0; v < kBlockVectors; ++v) {
            Bytes b;
            std::memcpy(&b, from + v * kByteLanes, sizeof(b));
            hits[v] += b;
        }
    }
    std::memcpy(out, hits, sizeof(hits));
}

// The first fit of every candidate pixel of one row, -2 elsewhere. The placements are tried in
// their order for the whole row at once: per placement every sample adds its hits to the
// columns' counts, a column fits when at most maxMisses of its samples miss (how many miss
// decides, not in which order they are tested), and the row is done once every candidate has its
// fit.
template <class MT>
void SearchRow(const IntImage<MT>& mask, const PaddedMask& padded, const Search& search, std::int32_t row,
               const std::uint8_t* candidate, std::int16_t* result) {
    const std::int32_t h = mask.GetHeight(), w = mask.GetWidth();
    std::int32_t open = 0;
    for (std::int32_t col = 0; col < w; ++col) {
        result[col] = kNoFit;
        open += candidate[col];
    }
    const std::int32_t needed = search.nrSamples - search.maxMisses;  // hits
    alignas(64) std::uint8_t hits[kBlockColumns];
    for (std::int32_t k = 0; k < kRotations && open > 0; ++k)
        for (std::int32_t l = 0; l < search.table.NrScales() && open > 0; ++l) {
            const Step* steps = &search.steps[search.Index(k, l)];
            const Offset* offsets = search.table.Placement(k, l);
            const auto code = static_cast<std::int16_t>(search.codes[static_cast<std::size_t>(l)] + k);
            for (std::int32_t col = 0; col < w; col += kBlockColumns) {
                const std::int32_t end = std::min(w, col + kBlockColumns);
                bool any = false;
                for (std::int32_t c = col; c < end; ++c) any |= candidate[c] != 0 && result[c] == kNoFit;
                if (!any) continue;
                BlockHits(padded, search, steps, offsets, row, col, h, w, hits);
                for (std::int32_t c = col; c < end; ++c)
                    if (candidate[c] != 0 && result[c] == kNoFit && hits[c - col] >= needed) {
                        result[c] = code;
                        --open;
                    }
            }
        }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

namespace {
// 1 where the 3 x 3 neighbourhood of the finer pixel (2r, 2c) holds a 1.
template <class MT>
IntImage<short> CoarseMask(const IntImage<MT>& mask) {
    const std::int32_t h = mask.GetHeight(), w = mask.GetWidth();
    IntImage<short> coarse((h - 1) / 2 + 1, (w - 1) / 2 + 1);
    const std::int32_t ch = coarse.GetHeight(), cw = coarse.GetWidth();
    for (std::int32_t r = 0; r < ch; ++r) {
        const std::int32_t r0 = std::max(2 * r - 1, 0), r1 = std::min(2 * r + 1, h - 1);
        for (std::int32_t c = 0; c < cw; ++c) {
            const std::int32_t c0 = std::max(2 * c - 1, 0), c1 = std::min(2 * c + 1, w - 1);
            short any = 0;
            for (std::int32_t y = r0; y <= r1 && any == 0; ++y)
                for (std::int32_t x = c0; x <= c1; ++x)
                    if (mask.PixelAt(x, y) == 1) {
                        any = 1;
                        break;
                    }
            coarse.PixelAt(c, r) = any;
        }
    }
    return coarse;
}

// The search at this level over the pixels whose coarser pixel found a fit (every pixel at the
// coarsest level), each row on its own. Each level is an instance of its own, so that each row
// loop learns its own pace (the levels' rows differ in size and in work).
template <int Levels, class MT, class RT>
void OccludedBlobSearch(const IntImage<MT>& mask, IntImage<RT>& result, const SampleOffsetTable& table,
                        std::int32_t nrSamples, std::int32_t maxMisses, const std::vector<std::int16_t>& codes) {
    const std::int32_t h = mask.GetHeight(), w = mask.GetWidth();
    IntImage<short> coarseResult;
    if constexpr (Levels >= 1) {
        const IntImage<short> coarseMask = CoarseMask(mask);
        OccludedBlobSearch<Levels - 1>(coarseMask, coarseResult, table.Halved(), nrSamples, maxMisses, codes);
    }
    result.Resize(HeightWidth(h, w));
    const Search search(table, nrSamples, maxMisses, codes);
    const PaddedMask padded(mask, search.reach, kMostBlockColumns);
    RT* out = result.GetFirstPixelPtr();
    const short* coarse = Levels >= 1 ? coarseResult.GetFirstPixelPtr() : nullptr;
    const std::int32_t coarseWidth = coarseResult.GetWidth();
    // The rows cost very differently (those far from the source's blobs hold no candidate), so
    // every piece of the loop takes rows spread over the whole image: its time tells the loop's.
    std::int64_t stride = std::max<std::int64_t>(1, static_cast<std::int64_t>(h * 0.618));
    while (std::gcd(stride, static_cast<std::int64_t>(h)) != 1) ++stride;
    const auto searchRow = KORV_DISPATCH(SearchRow<MT>);
    ParallelRanges(true, h, [&](std::int64_t begin, std::int64_t end) {
        std::vector<std::uint8_t> candidate(static_cast<std::size_t>(w));
        std::vector<std::int16_t> codesOfRow(static_cast<std::size_t>(w));
        for (std::int64_t i = begin; i < end; ++i) {
            const auto row = static_cast<std::int32_t>(i * stride % h);
            for (std::int32_t col = 0; col < w; ++col)
                candidate[static_cast<std::size_t>(col)] =
                    coarse == nullptr || coarse[static_cast<std::int64_t>(row / 2) * coarseWidth + col / 2] != kNoFit;
            searchRow(mask, padded, search, row, candidate.data(), codesOfRow.data());
            for (std::int32_t col = 0; col < w; ++col)
                out[static_cast<std::int64_t>(row) * w + col] = CastToInt<RT>(codesOfRow[static_cast<std::size_t>(col)]);
        }
    });
}
}  // namespace

std::vector<std::int16_t> OccludedScaleCodes(float margin) {
    // A margin outside 0 .. 0.5 (refused by the search) is held to it.
    const std::int32_t e = std::clamp(TruncToInt32(static_cast<float>(20 * margin) + 0.5), 0, 10);
    const std::int32_t nrScales = 2 * e + 1;
    std::vector<std::int16_t> codes(static_cast<std::size_t>(nrScales));
    for (std::int32_t l = 0; l < nrScales; ++l)
        codes[static_cast<std::size_t>(l)] =
            static_cast<std::int16_t>(TruncToInt32((20 - (nrScales - 1) / 2 + l) * 10.0 / 20 + 0.5));
    return codes;
}

template <class Img>
void FindOccludedBlob(const Img& src, const Img& pattern, Img& dest, float occlusion, std::int32_t maxDistance,
                      float margin) {
    using T = typename Img::PixelType;
    static constexpr const char* kName = "FindOccludedBlob";
    if (!src.IsInitialised()) throw Error(kName, "src image is not initialised");
    if (!pattern.IsInitialised()) throw Error(kName, "pattern image is not initialised");
    if (!(occlusion >= 0 && occlusion <= 1)) throw Error(kName, "occlusion should be [0 .. 1]");
    if (maxDistance < 0) throw Error(kName, "maxDistance should be >= 0");
    if (!(margin >= 0 && margin <= 0.5f)) throw Error(kName, "margin should be [0 .. 0.5]");

    const std::vector<std::int16_t> scaleCodes = OccludedScaleCodes(margin);
    const auto nrScales = static_cast<std::int32_t>(scaleCodes.size());
    const std::int32_t e = (nrScales - 1) / 2;
    SampleOffsetTable table(nrScales);
    std::vector<double> factors(static_cast<std::size_t>(nrScales), 1.0);
    if (e > 0)
        for (std::int32_t l = 0; l < nrScales; ++l)
            factors[static_cast<std::size_t>(l)] = 1 + margin * (static_cast<double>(l) / e - 1);
    std::vector<std::int16_t> codes(scaleCodes.size());
    for (std::size_t l = 0; l < codes.size(); ++l) codes[l] = static_cast<std::int16_t>(scaleCodes[l] * kRotations);

    // The pattern pixels column by column; past the first 200 each may replace a random slot.
    const std::int32_t hp = pattern.GetHeight(), wp = pattern.GetWidth();
    const std::int32_t centreX = (wp - 1) / 2, centreY = (hp - 1) / 2;
    std::int64_t count = 0;
    for (std::int32_t column = 0; column < wp; ++column) {
        for (std::int32_t row = 0; row < hp; ++row) {
            if (pattern.PixelAt(column, row) != 1) continue;
            std::int32_t slot = -1;
            if (count < kMaxSamples) {
                slot = static_cast<std::int32_t>(count);
            } else if (QZ_Util::Random(0, static_cast<int>(std::min<std::int64_t>(count + 1, INT32_MAX))) <
                       kMaxSamples) {
                slot = QZ_Util::Random(0, kMaxSamples - 1);
            }
            ++count;
            if (slot < 0) continue;
            const float dx = static_cast<float>(column - centreX), dy = static_cast<float>(row - centreY);
            for (std::int32_t k = 0; k < kRotations; ++k) {
                const float theta = static_cast<float>(2.0 * k * std::numbers::pi / kRotations);
                const float c = std::cos(theta), s = std::sin(theta);
                const float x = dx * c - dy * s, y = dy * c + dx * s;
                for (std::int32_t l = 0; l < nrScales; ++l)
                    table.At(slot, k, l) = {x * factors[static_cast<std::size_t>(l)],
                                            y * factors[static_cast<std::size_t>(l)]};
            }
        }
    }
    const auto nrSamples = static_cast<std::int32_t>(std::min<std::int64_t>(kMaxSamples, count));

    Img mask = src;
    Not(mask);
    ExactDistanceT(mask, 10);
    Threshold(mask, T{0}, CastToInt<T>(std::int64_t{maxDistance} * 10));
    const std::int32_t maxMisses = TruncToInt32(static_cast<float>(nrSamples) * occlusion);
    OccludedBlobSearch<3>(mask, dest, table, nrSamples, maxMisses, codes);
}

#define KORV_INSTANTIATE(Img) template void FindOccludedBlob(const Img&, const Img&, Img&, float, std::int32_t, float);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
