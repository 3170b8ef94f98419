#include "ops/convert/cfa_conversion.h"

#include <array>
#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {

enum class Filter { Red, Green, Blue };

// The filter colour at [row parity][column parity] of each placement.
constexpr Filter kPattern[4][2][2] = {
    {{Filter::Green, Filter::Blue}, {Filter::Red, Filter::Green}},  // BayerGB
    {{Filter::Green, Filter::Red}, {Filter::Blue, Filter::Green}},  // BayerGR
    {{Filter::Blue, Filter::Green}, {Filter::Green, Filter::Red}},  // BayerBG
    {{Filter::Red, Filter::Green}, {Filter::Green, Filter::Blue}},  // BayerRG
};

// An out-of-range value never indexes past the pattern table.
unsigned PatternIndex(CFAType cfa) { return static_cast<unsigned>(cfa) % 4u; }

Filter FilterAt(CFAType cfa, std::int32_t x, std::int32_t y) { return kPattern[PatternIndex(cfa)][y & 1][x & 1]; }

// Where a channel of a pixel comes from: its own sample or the mean over a neighbour set.
enum class Source { Own, Cross, Horizontal, Vertical, Diagonals };

struct Sources {
    Source r, g, b;
};

Sources SourcesAt(CFAType cfa, std::int32_t x, std::int32_t y) {
    switch (FilterAt(cfa, x, y)) {
        case Filter::Red: return {Source::Own, Source::Cross, Source::Diagonals};
        case Filter::Blue: return {Source::Diagonals, Source::Cross, Source::Own};
        case Filter::Green: break;
    }
    // A green site's row holds red or blue beside it.
    const bool redRow = FilterAt(cfa, x + 1, y) == Filter::Red;
    if (redRow) return {Source::Horizontal, Source::Own, Source::Vertical};
    return {Source::Vertical, Source::Own, Source::Horizontal};
}

struct Neighbour {
    std::int32_t dx, dy;
};

struct NeighbourSet {
    std::array<Neighbour, 4> cells;
    int size;
};

const NeighbourSet& SetOf(Source source) {
    static const NeighbourSet kCross{{{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}}, 4};
    static const NeighbourSet kHorizontal{{{{-1, 0}, {1, 0}}}, 2};
    static const NeighbourSet kVertical{{{{0, -1}, {0, 1}}}, 2};
    static const NeighbourSet kDiagonals{{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}, 4};
    switch (source) {
        case Source::Cross: return kCross;
        case Source::Horizontal: return kHorizontal;
        case Source::Vertical: return kVertical;
        default: return kDiagonals;
    }
}

// The samples of one frame with the buffer offsets of every neighbour set for its width.
template <class T>
class Frame {
public:
    explicit Frame(const IntImage<T>& src)
        : samples_(src.GetFirstPixelPtr()), width_(src.GetWidth()), height_(src.GetHeight()) {
        for (Source s : {Source::Cross, Source::Horizontal, Source::Vertical, Source::Diagonals}) {
            const NeighbourSet& set = SetOf(s);
            auto& offsets = offsets_[static_cast<int>(s)];
            for (int k = 0; k < set.size; ++k)
                offsets[k] = static_cast<std::int64_t>(set.cells[k].dy) * width_ + set.cells[k].dx;
        }
    }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

    // A channel value at (x, y). Sums are formed in 64 bits, so extreme Int32Image samples
    // cannot overflow; the mean truncates toward zero.
    template <bool kInterior>
    std::int64_t Value(std::int32_t x, std::int32_t y, Source source) const {
        const std::int64_t at = static_cast<std::int64_t>(y) * width_ + x;
        if (source == Source::Own) return samples_[at];
        const NeighbourSet& set = SetOf(source);
        const auto& offsets = offsets_[static_cast<int>(source)];
        std::int64_t sum = 0;
        int count = 0;
        for (int k = 0; k < set.size; ++k) {
            if constexpr (!kInterior) {
                const std::int32_t nx = x + set.cells[k].dx, ny = y + set.cells[k].dy;
                if (nx < 0 || nx >= width_ || ny < 0 || ny >= height_) continue;
            }
            sum += samples_[at + offsets[k]];
            ++count;
        }
        return sum / count;  // every set keeps a member inside a frame of at least 2 x 2
    }

private:
    const T* samples_;
    std::int32_t width_, height_;
    std::array<std::int64_t, 4> offsets_[5]{};
};

template <bool kInterior, class T, class P>
void DemosaicPixel(const Frame<T>& frame, P* dest, CFAType cfa, std::int32_t x, std::int32_t y) {
    using Channel = typename P::Channel;
    const Sources s = SourcesAt(cfa, x, y);
    dest[static_cast<std::int64_t>(y) * frame.Width() + x] =
        P(static_cast<Channel>(frame.template Value<kInterior>(x, y, s.r)),
          static_cast<Channel>(frame.template Value<kInterior>(x, y, s.g)),
          static_cast<Channel>(frame.template Value<kInterior>(x, y, s.b)));
}

}  // namespace

template <class T, class P>
void ConvertCFAToRGBImage(const IntImage<T>& src, ColorImage<P>& dest, CFAType cfa) {
    static constexpr const char* kName = "ConvertCFAToRGBImage";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetHeight() < 3 || src.GetWidth() < 3)
        return RaiseOrDefer(kName, "src image shoud have at least 3x3 pixels");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;

    const Frame<T> frame(src);
    const std::int32_t w = frame.Width(), h = frame.Height();
    P* to = dest.GetFirstPixelPtr();
    for (std::int32_t y = 1; y < h - 1; ++y)
        for (std::int32_t x = 1; x < w - 1; ++x) DemosaicPixel<true>(frame, to, cfa, x, y);
    for (std::int32_t x = 0; x < w; ++x) DemosaicPixel<false>(frame, to, cfa, x, 0);
    for (std::int32_t y = 1; y < h - 1; ++y) {
        DemosaicPixel<false>(frame, to, cfa, 0, y);
        DemosaicPixel<false>(frame, to, cfa, w - 1, y);
    }
    for (std::int32_t x = 0; x < w; ++x) DemosaicPixel<false>(frame, to, cfa, x, h - 1);
}

CFAType CFATypeROIConversion(CFAType cfa, int topleftX, int topleftY) {
    const auto& rows = kPattern[PatternIndex(cfa)];
    const Filter first = rows[topleftY & 1][topleftX & 1];
    const Filter second = rows[topleftY & 1][(topleftX & 1) ^ 1];
    for (int t = 0; t < 4; ++t)
        if (kPattern[t][0][0] == first && kPattern[t][0][1] == second) return static_cast<CFAType>(t);
    return cfa;  // not reached: every row of a Bayer pattern starts one of the four placements
}

#define KORV_INSTANTIATE(T)                                                                        \
    template void ConvertCFAToRGBImage(const IntImage<T>&, ColorImage<RGB888Pixel>&, CFAType);    \
    template void ConvertCFAToRGBImage(const IntImage<T>&, ColorImage<RGB161616Pixel>&, CFAType);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
