// The search for a partly hidden pattern blob: at most 200 pattern pixels, their offsets from
// the pattern centre precomputed for every rotation and scale, tested coarse to fine over four
// resolutions against a mask of the pixels near the source's object pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/random.h"
#include "ops/blob_analysis/vector_distance.h"
#include "ops/integer/integer_point_ops.h"
#include "ops/matching/find_blob.h"
#include "ops/ordinal/thresholds.h"
#include "parallel/parallel_loop.h"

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

struct Search {
    const SampleOffsetTable& table;
    std::int32_t nrSamples;
    std::int32_t maxMisses;
    std::vector<std::int16_t> codes;  // per scale index: code(l) * 60
};

// The placement's samples, centred on (col, row): true when at most maxMisses miss the mask.
template <class MT>
bool Fits(const IntImage<MT>& mask, const Offset* samples, const Search& search, std::int32_t col, std::int32_t row) {
    const std::int32_t h = mask.GetHeight(), w = mask.GetWidth();
    const MT* m = mask.GetFirstPixelPtr();
    std::int32_t misses = 0;
    for (std::int32_t i = 0; i < search.nrSamples; ++i) {
        const std::int32_t x = TruncToInt32(samples[i].x + col + 0.5);
        const std::int32_t y = TruncToInt32(samples[i].y + row + 0.5);
        const bool hit = x >= 0 && x < w && y >= 0 && y < h && m[static_cast<std::int64_t>(y) * w + x] == 1;
        if (!hit && ++misses > search.maxMisses) return false;
    }
    return true;
}

// The first fitting placement at (col, row), rotation before scale; -2 when none fits.
template <class MT>
std::int16_t FirstFit(const IntImage<MT>& mask, const Search& search, std::int32_t col, std::int32_t row) {
    for (std::int32_t k = 0; k < kRotations; ++k)
        for (std::int32_t l = 0; l < search.table.NrScales(); ++l)
            if (Fits(mask, search.table.Placement(k, l), search, col, row))
                return static_cast<std::int16_t>(search.codes[static_cast<std::size_t>(l)] + k);
    return kNoFit;
}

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
// coarsest level), each row on its own.
template <class MT, class RT>
void OccludedBlobSearch(const IntImage<MT>& mask, IntImage<RT>& result, const SampleOffsetTable& table,
                        std::int32_t nrSamples, std::int32_t maxMisses, const std::vector<std::int16_t>& codes,
                        std::int32_t levels) {
    const std::int32_t h = mask.GetHeight(), w = mask.GetWidth();
    IntImage<short> coarseResult;
    if (levels >= 1) {
        const IntImage<short> coarseMask = CoarseMask(mask);
        OccludedBlobSearch(coarseMask, coarseResult, table.Halved(), nrSamples, maxMisses, codes, levels - 1);
    }
    result.Resize(HeightWidth(h, w));
    const Search search{table, nrSamples, maxMisses, codes};
    RT* out = result.GetFirstPixelPtr();
    const short* coarse = levels >= 1 ? coarseResult.GetFirstPixelPtr() : nullptr;
    const std::int32_t coarseWidth = coarseResult.GetWidth();
    ParallelRanges(true, h, [&](std::int64_t begin, std::int64_t end) {
        for (auto row = static_cast<std::int32_t>(begin); row < end; ++row) {
            for (std::int32_t col = 0; col < w; ++col) {
                const bool candidate =
                    coarse == nullptr || coarse[static_cast<std::int64_t>(row / 2) * coarseWidth + col / 2] != kNoFit;
                const std::int16_t v = candidate ? FirstFit(mask, search, col, row) : kNoFit;
                out[static_cast<std::int64_t>(row) * w + col] = CastToInt<RT>(v);
            }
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
    OccludedBlobSearch(mask, dest, table, nrSamples, maxMisses, codes, 3);
}

#define KORV_INSTANTIATE(Img) template void FindOccludedBlob(const Img&, const Img&, Img&, float, std::int32_t, float);
KORV_INSTANTIATE(ByteImage)
KORV_INSTANTIATE(Int8Image)
KORV_INSTANTIATE(Int16Image)
KORV_INSTANTIATE(Int32Image)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
