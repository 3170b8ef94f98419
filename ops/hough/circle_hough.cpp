#include "ops/hough/circle_hough.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/hough/circle_hough.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "core/xy_coord.h"
#include "ops/hough/circle_votes.h"
#include "ops/hough/circle_vote_planes.h"
#include "ops/hough/hough_votes.h"

#include "ops/hough/circle_vote_planes-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE {

// The words of the counting's blocks (VoterBits' blockWords) on this target.
std::int32_t BlockWords() { return kBlockWords; }

// The fast transform's votes of count passes (whole blocks of kPassBlock; NaN passes never
// vote) at distance r into pixels (height x width, cleared).
template <class T, std::size_t kPassBlock>
void VotePasses(const double* passX, const double* passY, const double* passC, const double* passS, std::size_t count,
                double r, std::int32_t height_, std::int32_t width_, T* pixels) {
    const double width = width_, height = height_;
#if HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL
    // Without masked vector instructions GCC moves the products only the passes inside take into
    // branches, which kept the plain loop below scalar: the same rule on whole vectors, each
    // pass's row (-1 outside) and column kept for the votes.
    using V = simd::HWY_NAMESPACE::NativeVector<double>::type;
    constexpr std::size_t kN = simd::HWY_NAMESPACE::NativeVector<double>::kLanes;
    typedef std::int32_t I32 __attribute__((vector_size(kN * 4)));
    static_assert(kPassBlock % kN == 0);
    const V zero{};
    std::int32_t rowOf[kPassBlock], colOf[kPassBlock];
    for (std::size_t first = 0; first < count; first += kPassBlock) {
        for (std::size_t k = 0; k < kPassBlock; k += kN) {
            V x, y, c, s;
            std::memcpy(&x, passX + first + k, sizeof x);
            std::memcpy(&y, passY + first + k, sizeof y);
            std::memcpy(&c, passC + first + k, sizeof c);
            std::memcpy(&s, passS + first + k, sizeof s);
            const V col = x - c * r + 0.5, row = y - s * r + 0.5;
            const auto inside = (col > -1.0) & (col < width) & (row > -1.0) & (row < height);
            // Inside the image the values are below 2^31: a 32-bit truncation is the rule's.
            const I32 wholeCol = __builtin_convertvector(inside ? col : zero, I32);
            const I32 wholeRow = __builtin_convertvector(inside ? row : zero, I32);
            const I32 rows = __builtin_convertvector(inside, I32) ? wholeRow : I32{} - 1;
            std::memcpy(rowOf + k, &rows, sizeof rows);
            std::memcpy(colOf + k, &wholeCol, sizeof wholeCol);
        }
        for (std::size_t k = 0; k < kPassBlock; ++k)
            if (rowOf[k] >= 0) Vote(pixels[std::int64_t{rowOf[k]} * width_ + colOf[k]]);
    }
#else
    std::int64_t at[kPassBlock];
    for (std::size_t first = 0; first < count; first += kPassBlock) {
        const double* x = passX + first;
        const double* y = passY + first;
        const double* c = passC + first;
        const double* s = passS + first;
#pragma omp simd
        for (std::size_t k = 0; k < kPassBlock; ++k) {
            // Truncated toward zero, a column lies in [0, width) exactly when the value lies in
            // (-1, width); NaN lies nowhere.
            const double col = x[k] - c[k] * r + 0.5, row = y[k] - s[k] * r + 0.5;
            const bool inside = col > -1.0 && col < width && row > -1.0 && row < height;
            const auto wholeCol = static_cast<std::int64_t>(inside ? col : 0.0);
            const auto wholeRow = static_cast<std::int64_t>(inside ? row : 0.0);
            at[k] = inside ? wholeRow * width_ + wholeCol : -1;
        }
        for (std::size_t k = 0; k < kPassBlock; ++k)
            if (at[k] >= 0) Vote(pixels[at[k]]);
    }
#endif
}

}  // namespace QZ_Korvcore_V3::hough_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

using hough_detail::CircleCells;
using hough_detail::Vote;

namespace {
constexpr double kCellLimit = 2147483648.0;  // 2^31 accumulator cells in the whole table
// What a radius step costs besides its cells (its accumulator's record, its search), counted as
// cells: the step count of a small image is bounded too.
constexpr double kStepCells = 4096.0;

// Counting cell by cell reads every cell of a circle once per 512 accumulator cells; casting the
// votes writes it once per voter. Counting pays off from about one voter in kDenseShare pixels
// (both ways timed on a 512 x 512 scene of circles of radius 12 to 28, one voter in 55 pixels:
// counting took a fifth of the time, and casting takes time in proportion to the voters).
constexpr std::int64_t kDenseShare = 300;
// The largest voter mask made; beyond it the votes are cast.
constexpr std::int64_t kMaskBytesLimit = std::int64_t{1} << 28;
// Counting keeps counts modulo 256: what an 8-bit type's votes give, and exact below 256 cells.
template <class T>
bool Countable(const CircleCells& cells) {
    return sizeof(T) == 1 || cells.dx.size() < 256;
}

// The radius-range checks both transforms share; NaN fails them too.
bool RadiusRangeValid(const char* name, double minR, double maxR, double deltaR) {
    if (!(minR >= 0)) return RaiseOrDefer(name, "InvalidOperand minR"), false;
    if (!(maxR >= minR)) return RaiseOrDefer(name, "InvalidOperand maxR"), false;
    if (!(deltaR > 0)) return RaiseOrDefer(name, "InvalidOperand deltaR"), false;
    return true;
}

// The table length for a valid range, or -1 (reported) when the table would be too large.
int CheckedTableLength(const char* name, const Image& src, double minR, double maxR, double deltaR) {
    const double steps = maxR == minR ? 1.0 : std::ceil((maxR - minR) / deltaR);
    if (!(steps * (static_cast<double>(src.NrPixels()) + kStepCells) < kCellLimit)) {
        RaiseOrDefer(name, "too many radius steps: the accumulator table would exceed 2^31 cells");
        return -1;
    }
    return static_cast<int>(steps);
}

// n accumulators of src's size, all 0; entries already there are reused.
template <class T>
bool PrepareTable(CircleAccumulatorTab<T>& tab, int n, const HeightWidth& hw) {
    tab.resize(static_cast<std::size_t>(n));
    for (NumImage<T>& acc : tab)
        if (!hough_detail::ClearedAccumulator(acc, hw)) return false;
    return true;
}

CircleCells MakeCircleCells(std::int64_t r, std::int32_t height, std::int32_t width) {
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;  // (dy, dx)
    auto add = [&](std::int64_t x, std::int64_t y) {
        if (x < width && -x < width && y < height && -y < height)
            cells.emplace_back(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x));
    };
    add(r, 0), add(0, r), add(-r, 0), add(0, -r);
    std::int64_t x = r, y = 0, d = 1 - r;
    while (y < x) {
        if (d < 0) {
            d += 2 * y + 3;
        } else {
            d += 2 * (y - x) + 5;
            --x;
        }
        ++y;
        if (x >= y) add(y, x), add(-y, x), add(y, -x), add(-y, -x);
        if (x > y) add(x, y), add(-x, y), add(x, -y), add(-x, -y);
    }
    std::sort(cells.begin(), cells.end());
    CircleCells out;
    out.reach = static_cast<std::int32_t>(std::min<std::int64_t>(r, height - 1));
    out.radius = r;
    out.dx.reserve(cells.size());
    out.offsets.reserve(cells.size());
    for (const auto& [dy, dx] : cells) out.offsets.push_back(static_cast<std::int64_t>(dy) * width + dx);
    out.rowAt.assign(static_cast<std::size_t>(2 * out.reach + 2), 0);
    for (const auto& [dy, dx] : cells) {
        out.dx.push_back(dx);
        ++out.rowAt[static_cast<std::size_t>(dy + out.reach + 1)];
    }
    for (std::size_t i = 1; i < out.rowAt.size(); ++i) out.rowAt[i] += out.rowAt[i - 1];
    return out;
}

// The votes of every voter into the accumulator. Every vote adds 1, so their order does not
// change a count.
template <class T>
void VoteCircles(NumImage<T>& acc, const CircleCells& cells, const std::vector<XYCoord>& voters) {
    const std::int32_t height = acc.GetHeight(), width = acc.GetWidth();
    T* const pixels = acc.GetFirstPixelPtr();
    const std::int64_t r = cells.radius;
    for (auto v = voters.begin(); v != voters.end(); ++v) {
        // A circle that lies wholly inside the image needs no clipping: its cells are fixed
        // offsets from the voter's pixel.
        if (v->x >= r && v->x + r < width && v->y >= r && v->y + r < height) {
            T* const centre = pixels + static_cast<std::int64_t>(v->y) * width + v->x;
            for (const std::int64_t offset : cells.offsets) Vote(centre[offset]);
            continue;
        }
        const std::int32_t dyLow = std::max(-cells.reach, -v->y);
        const std::int32_t dyHigh = std::min(cells.reach, height - 1 - v->y);
        for (std::int32_t dy = dyLow; dy <= dyHigh; ++dy) {
            T* row = pixels + static_cast<std::int64_t>(v->y + dy) * width;
            const std::int64_t end = cells.rowAt[static_cast<std::size_t>(dy + cells.reach + 1)];
            for (std::int64_t k = cells.rowAt[static_cast<std::size_t>(dy + cells.reach)]; k < end; ++k) {
                const std::int32_t x = v->x + cells.dx[static_cast<std::size_t>(k)];
                if (x >= 0 && x < width) Vote(row[x]);
            }
        }
    }
}

// Bit i set where pick accepts v[i], i < n <= 64. The flags as bytes come without a branch per
// value (the loop vectorises for a constant n); eight of them gather into their bits with one
// multiplication, as each byte's 1 lands on its own bit of the top byte.
template <class T, class Pick>
std::uint64_t PickedBits(const T* v, std::int32_t n, Pick pick) {
    std::uint8_t flags[64] = {};
    for (std::int32_t i = 0; i < n; ++i) flags[i] = pick(v[i]) ? 1 : 0;
    std::uint64_t bits = 0;
    for (int g = 0; g < 8; ++g) {
        std::uint64_t eight;
        std::memcpy(&eight, flags + 8 * g, sizeof(eight));
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        bits |= ((eight * 0x0102040810204080ull) >> 56) << (8 * g);
    }
    return bits;
}

// visit(x, y) for every pixel of src that pick accepts, in storage order. Such pixels are few (the
// voters, the edges): each run of 64 is tested at once, and only its accepted pixels are visited.
template <class T, class Pick, class Visit>
void ForEachPicked(const NumImage<T>& src, Pick pick, Visit visit) {
    constexpr std::int32_t kRun = 64;
    const std::int32_t width = src.GetWidth();
    for (std::int32_t y = 0; y < src.GetHeight(); ++y) {
        const T* row = src.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * width;
        for (std::int32_t x0 = 0; x0 < width; x0 += kRun) {
            const std::int32_t n = std::min(kRun, width - x0);
            for (std::uint64_t bits = n == kRun ? PickedBits(row + x0, kRun, pick) : PickedBits(row + x0, n, pick);
                 bits != 0; bits &= bits - 1)
                visit(x0 + std::countr_zero(bits), y);
        }
    }
}

template <class T>
std::vector<XYCoord> VotersOf(const NumImage<T>& src) {
    std::vector<XYCoord> voters;
    ForEachPicked(src, [](T v) { return hough_detail::IsVoter(v); },
                  [&](std::int32_t x, std::int32_t y) { voters.push_back({x, y}); });
    return voters;
}

double WrapBelowMinusPi(double theta) {
    return theta < -std::numbers::pi ? theta + 2 * std::numbers::pi : theta;
}

// The cosine and sine of the directions of an integer gradient image, each computed once per
// transform: the edge pixels of an image take a few thousand directions (whole radians times
// kAngleScale), and the two calls cost more than the rest of a pixel's preparation.
class TurnMemo {
public:
    explicit TurnMemo(std::int32_t reach)
        : reach_(reach), known_(static_cast<std::size_t>(2 * reach + 1), 0),
          turns_(new double[2 * static_cast<std::size_t>(2 * reach + 1)]) {}

    // (cos, sin) of theta(), the angle of direction dir.
    template <class Theta>
    std::pair<double, double> At(std::int64_t dir, Theta&& theta) {
        if (dir < -reach_ || dir > reach_) {
            const double t = theta();
            return {std::cos(t), std::sin(t)};
        }
        const auto at = static_cast<std::size_t>(dir + reach_);
        double* turn = turns_.get() + 2 * at;
        if (!known_[at]) {
            const double t = theta();
            turn[0] = std::cos(t);
            turn[1] = std::sin(t);
            known_[at] = 1;
        }
        return {turn[0], turn[1]};
    }

private:
    std::int64_t reach_;
    std::vector<unsigned char> known_;
    std::unique_ptr<double[]> turns_;  // cos, sin of each direction; read only where known
};
}  // namespace

int NrRadii(double minR, double maxR, double deltaR) {
    if (maxR == minR) return 1;
    return TruncToInt32(std::ceil((maxR - minR) / deltaR));
}

namespace hough_detail {

template <class T>
CircleVotes<T>::CircleVotes() = default;
template <class T>
CircleVotes<T>::~CircleVotes() = default;

template <class T>
bool CircleVotes<T>::PreparePlain(const NumImage<T>& src, double minR, double maxR, double deltaR) {
    static constexpr const char* kName = "HoughCircleT";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised"), false;
    if (!RadiusRangeValid(kName, minR, maxR, deltaR)) return false;
    steps_ = CheckedTableLength(kName, src, minR, maxR, deltaR);
    if (steps_ < 0) return false;
    height_ = src.GetHeight();
    width_ = src.GetWidth();
    minR_ = minR;
    deltaR_ = deltaR;
    voters_ = VotersOf(src);
    cells_.clear();
    if (voters_.empty()) return true;
    // No cell of a circle wider than the image's diagonal lands in it; the radii grow with the
    // step, so the steps beyond the first such one land none either.
    const double noCellBeyond = std::hypot(static_cast<double>(height_), static_cast<double>(width_)) + 2.0;
    for (int i = 0; i < steps_; ++i) {
        const double r = i * deltaR + minR + 0.5;
        if (!(r < noCellBeyond)) break;
        const auto radius = static_cast<std::int64_t>(r);
        if (cells_.empty() || cells_.back().radius != radius) cells_.push_back(MakeCircleCells(radius, height_, width_));
    }
    if (static_cast<std::int64_t>(voters_.size()) * kDenseShare >= src.NrPixels()) {
        // The widest column offset any step keeps frames the mask's rows.
        std::int64_t pad = 0;
        for (const CircleCells& cells : cells_)
            if (!cells.dx.empty()) pad = std::max(pad, std::min<std::int64_t>(cells.radius, width_ - 1));
        const auto pad32 = static_cast<std::int32_t>(pad);
        const std::int32_t blockWords = KORV_DISPATCH(BlockWords)();
        if (VoterBits::Bytes(height_, width_, pad32, blockWords) <= kMaskBytesLimit)
            mask_ = std::make_unique<VoterBits>(voters_, height_, width_, pad32, blockWords);
    }
    return true;
}

template <class T>
bool CircleVotes<T>::PrepareFast(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR,
                                 double maxR, double deltaR) {
    static constexpr const char* kName = "FastHoughCircleT";
    fast_ = true;
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised"), false;
    if (!(edgeMin > T(0))) return RaiseOrDefer(kName, "InvalidOperand edgeMin"), false;
    if (!RadiusRangeValid(kName, minR, maxR, deltaR)) return false;
    if constexpr (std::is_same_v<T, unsigned char>) {
        (void)brightness;
        return RaiseOrDefer(kName, "operator is not supported for ByteImages"), false;
    } else {
        steps_ = CheckedTableLength(kName, src, minR, maxR, deltaR);
        if (steps_ < 0) return false;
        NumImage<T> magnitude, direction;
        HoughGradients(src, magnitude, direction, edgeMin);
        if (!magnitude.IsInitialised() || !direction.IsInitialised()) return false;
        height_ = src.GetHeight();
        width_ = src.GetWidth();
        // The radii as the running sum minR, minR + deltaR, ... that every pass takes.
        double r = minR;
        for (int i = 0; i < steps_; ++i, r += deltaR) radii_.push_back(r);
        const double scale = static_cast<double>(kAngleScale<T>);
        // One pass along the line through (x, y) at the angle (of cosine and sine) turn.
        auto pass = [&](std::int32_t x, std::int32_t y, std::pair<double, double> turn) {
            passX_.push_back(x);
            passY_.push_back(y);
            passC_.push_back(turn.first);
            passS_.push_back(turn.second);
        };
        auto turnOf = [](double theta) { return std::pair<double, double>{std::cos(theta), std::sin(theta)}; };
        // Integer directions lie within pi times the scale; two memos, for the angle and for
        // the angle turned by pi.
        const auto reach = static_cast<std::int32_t>(std::ceil(std::numbers::pi * scale)) + 1;
        std::optional<TurnMemo> along, against;
        if constexpr (std::is_integral_v<T>) {
            if (brightness != CircleBrightness::BrightCircle) along.emplace(reach);
            if (brightness != CircleBrightness::DarkCircle) against.emplace(reach);
        }
        const T* const dirs = direction.GetFirstPixelPtr();
        ForEachPicked(magnitude, [edgeMin](T m) { return m >= edgeMin; }, [&](std::int32_t x, std::int32_t y) {
            const T* dir = dirs + static_cast<std::int64_t>(y) * width_ + x;
            // The angle is only worked out where a memo does not know its direction yet.
            auto theta = [dir, scale] { return static_cast<double>(*dir) / scale; };
            auto turned = [theta] { return WrapBelowMinusPi(theta() - std::numbers::pi); };
            if (brightness != CircleBrightness::BrightCircle) {
                if constexpr (std::is_integral_v<T>) {
                    pass(x, y, along->At(*dir, theta));
                } else {
                    pass(x, y, turnOf(theta()));
                }
            }
            if (brightness != CircleBrightness::DarkCircle) {
                if constexpr (std::is_integral_v<T>) {
                    pass(x, y, against->At(*dir, turned));
                } else {
                    pass(x, y, turnOf(turned()));
                }
            }
        });
        const std::size_t padded = (passX_.size() + kPassBlock - 1) / kPassBlock * kPassBlock;
        for (auto* v : {&passX_, &passY_, &passC_, &passS_}) v->resize(padded, std::numeric_limits<double>::quiet_NaN());
        return true;
    }
}

template <class T>
const CircleCells* CircleVotes<T>::CellsOfStep(int i) const {
    const double r = i * deltaR_ + minR_ + 0.5;
    if (cells_.empty() || !(r < static_cast<double>(cells_.back().radius + 1))) return nullptr;
    const auto radius = static_cast<std::int64_t>(r);
    const auto found = std::lower_bound(cells_.begin(), cells_.end(), radius,
                                        [](const CircleCells& c, std::int64_t v) { return c.radius < v; });
    return found != cells_.end() && found->radius == radius && !found->dx.empty() ? &*found : nullptr;
}

template <class T>
void CircleVotes<T>::VoteStep(int i, NumImage<T>& acc) const {
    T* const pixels = acc.GetFirstPixelPtr();
    if (!fast_) {
        const CircleCells* cells = CellsOfStep(i);
        if (cells != nullptr && mask_ && Countable<T>(*cells))
            return KORV_DISPATCH(CountCircleVotes<T>)(*mask_, *cells, acc);
        std::fill_n(pixels, acc.NrPixels(), T{});
        if (cells != nullptr) VoteCircles(acc, *cells, voters_);
        return;
    }
    std::fill_n(pixels, acc.NrPixels(), T{});
    // One vote per pass, at distance radii_[i] against its direction. The cells of a block of
    // passes are found apart from the votes, in a loop of constant length that vectorises.
    KORV_DISPATCH(VotePasses<T, kPassBlock>)(passX_.data(), passY_.data(), passC_.data(), passS_.data(),
                                             passX_.size(), radii_[static_cast<std::size_t>(i)], height_, width_,
                                             pixels);
}

}  // namespace hough_detail

template <class T>
void HoughCircleT(const NumImage<T>& src, double minR, double maxR, double deltaR, CircleAccumulatorTab<T>& destTab) {
    hough_detail::CircleVotes<T> votes;
    if (!votes.PreparePlain(src, minR, maxR, deltaR)) return;
    if (!PrepareTable(destTab, votes.Steps(), votes.Size())) return;
    for (int i = 0; i < votes.Steps(); ++i) votes.VoteStep(i, destTab[static_cast<std::size_t>(i)]);
}

template <class T>
void FastHoughCircleT(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR, double maxR,
                      double deltaR, CircleAccumulatorTab<T>& destTab) {
    hough_detail::CircleVotes<T> votes;
    if (!votes.PrepareFast(src, brightness, edgeMin, minR, maxR, deltaR)) return;
    if (!PrepareTable(destTab, votes.Steps(), votes.Size())) return;
    for (int i = 0; i < votes.Steps(); ++i) votes.VoteStep(i, destTab[static_cast<std::size_t>(i)]);
}

#define KORV_INSTANTIATE(T)                                                                                       \
    template class hough_detail::CircleVotes<T>;                                                                 \
    template void HoughCircleT(const NumImage<T>&, double, double, double, CircleAccumulatorTab<T>&);             \
    template void FastHoughCircleT(const NumImage<T>&, CircleBrightness, T, double, double, double,              \
                                   CircleAccumulatorTab<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
