/*
 * Finds the pixels where an object pattern and a background pattern both fit, as the and of two
 * erosions, and either writes these matches or uses them to change a copy of src. ApplyMatches
 * picks the path: plain masks go row by row through MatchedRows, where every range of rows owns a
 * MatchRows with its own windows, while other masks go through whole-image erosions in
 * MatchesInSteps. Skeleton repeats Thinning until the image is stable. The row code is compiled
 * once per SIMD target, the entry points only once, reaching it through KORV_DISPATCH.
 */
#include "ops/morphology/hit_and_miss.h"

#undef HWY_TARGET_INCLUDE
// Highway includes this path again for each target, so it must name this very file; the SHARED
// guard below keeps the target-independent types from being defined more than once.
#define HWY_TARGET_INCLUDE "ops/morphology/hit_and_miss.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "core/image_operators.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/morphology/mask_window.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#include "ops/morphology/mask_window-inl.h"

#ifndef KORV_OPS_MORPHOLOGY_HIT_AND_MISS_SHARED_
#define KORV_OPS_MORPHOLOGY_HIT_AND_MISS_SHARED_
namespace QZ_Korvcore_V3 {

namespace {

using bit_rows::Word;

// One mask's erosion over the object (match 1) or background (match 0) marks, placed in image
// rows: bit x of row y is the erosion at pixel (x, y), 0 in the strips.
template <class T>
struct PlacedErosion {
    PlacedErosion(const Mask<int>& mask, std::int64_t h, std::int64_t w)
        : at(mask, h, w), plan(morph_window::CellsOf(mask, false), w, at.cols) {}
    // Must stay declared before plan, whose initialiser reads at.cols.
    morph_window::Positions at;
    morph_window::Plan plan;
};

enum class MatchUse { Mark, Thicken, Thin };

}  // namespace

}  // namespace QZ_Korvcore_V3
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {

namespace rows = bit_rows::HWY_NAMESPACE;
namespace windows = morph_window::HWY_NAMESPACE;

// row (words of w bits) = the matches of image row y.
template <class T>
struct MatchRows {
    // Keeps references to both erosions, which must outlive it. The windows and other_ are working
    // state, so an instance belongs to one range of rows and is not shared between threads.
    MatchRows(const PlacedErosion<T>& hit, const PlacedErosion<T>& miss, const T* from, std::int64_t w)
        : hit_(hit), miss_(miss), hitWindow_(hit.plan), missWindow_(miss.plan), from_(from), w_(w),
          other_(static_cast<std::size_t>(morph_window::PaddedWords(w))) {}

    void operator()(std::int64_t y, Word* row) {
        const std::int64_t n = bit_rows::WordsOf(w_);
        // Objects are pixels of exactly 1 and background pixels exactly 0, so a pixel of 2
        // satisfies neither a hit cell nor a miss cell.
        auto objects = [this](std::int64_t r, Word* bits) { rows::Pack(from_ + r * w_, w_, T{1}, bits); };
        auto background = [this](std::int64_t r, Word* bits) { rows::Pack(from_ + r * w_, w_, T{0}, bits); };
        // Without a placed row from both masks there can be no match, and the whole row is
        // cleared. A failure of the hit mask skips the miss mask for this row.
        if (!Place(hit_, hitWindow_, objects, y, row) || !Place(miss_, missWindow_, background, y, other_.data())) {
            std::fill_n(row, n, Word{0});
            return;
        }
        Word* __restrict a = row;
        const Word* __restrict b = other_.data();
        // Column x is a match only if its bit is set in both rows: 0110 and 0011 leave 0010.
        for (std::int64_t i = 0; i < n; ++i) a[i] &= b[i];
    }

private:
    template <class Marks>
    bool Place(const PlacedErosion<T>& e, windows::Window<bit_rows::AndOp>& window, Marks& marks, std::int64_t y,
               Word* row) {
        return windows::PlaceRow(e.at, window, marks, y, w_, row);
    }

    const PlacedErosion<T>& hit_;
    const PlacedErosion<T>& miss_;
    windows::Window<bit_rows::AndOp> hitWindow_, missWindow_;
    const T* from_;
    std::int64_t w_;
    std::vector<Word> other_;
};

// Thickening sets the lowest bit at the matches, thinning subtracts 1 there (wrapping).
template <class T>
void SetLowestBit(T* __restrict out, const T* __restrict src, const T* __restrict match, std::int64_t n) {
    // At a match 4 becomes 5, while 5 stays 5.
    for (std::int64_t x = 0; x < n; ++x) out[x] = static_cast<T>(src[x] | match[x]);
}
template <class T>
void SubtractMatch(T* __restrict out, const T* __restrict src, const T* __restrict match, std::int64_t n) {
    using U = std::make_unsigned_t<T>;
    // The hit mask need not cover the origin, so a match may lie on a 0; in an 8-bit unsigned type
    // that pixel becomes 255. Subtracting as unsigned keeps the wrap defined for signed types too.
    for (std::int64_t x = 0; x < n; ++x) out[x] = static_cast<T>(static_cast<U>(src[x]) - static_cast<U>(match[x]));
}

}  // namespace

// Rows [begin, end) of the matches of src (w wide), or of src thickened or thinned by them.
template <class T>
void MatchedRows(MatchUse use, const PlacedErosion<T>& hit, const PlacedErosion<T>& miss, const T* from, T* out,
                 std::int64_t w, std::int64_t begin, std::int64_t end) {
    MatchRows<T> matches(hit, miss, from, w);
    std::vector<Word> row(static_cast<std::size_t>(morph_window::PaddedWords(w)));
    // Plain marking unpacks straight into dest and needs no buffer; the other uses need the
    // matches as pixels to combine with src.
    std::vector<T> marks(use == MatchUse::Mark ? 0 : static_cast<std::size_t>(w));
    for (std::int64_t y = begin; y < end; ++y) {
        matches(y, row.data());
        T* to = out + y * w;
        if (use == MatchUse::Mark) {
            rows::Unpack(row.data(), w, to);
            continue;
        }
        rows::Unpack(row.data(), w, marks.data());
        if (use == MatchUse::Thicken) SetLowestBit(to, from + y * w, marks.data(), w);
        else SubtractMatch(to, from + y * w, marks.data(), w);
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {


// The text for an uninitialised src is a parameter because Thinning words it differently. The
// order of the tests decides which refusal is reported when several apply.
template <class T>
bool PatternEntryChecks(const char* name, const char* uninitialised, const IntImage<T>& src,
                        const IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, uninitialised), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image"), false;
    if (hitMask.size == 0 || missMask.size == 0) return RaiseOrDefer(name, "mask.size == 0"), false;
    return true;
}

// The logical not, in place: 0 becomes 1, anything else 0.
template <class T>
void MarkBackground(IntImage<T>& image) {
    T* p = image.GetFirstPixelPtr();
    for (std::int64_t i = 0, n = image.NrPixels(); i < n; ++i) p[i] = p[i] == T{0} ? T{1} : T{0};
}

// The pattern pixels of `src` into `dest` as two erosions one after the other: the path for
// masks the erosions may refuse, with the refusals in their order.
template <class T>
void MatchesInSteps(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    // dest first serves as scratch for the inverted src, because Erosion looks for pixels of
    // exactly 1. It is free to be overwritten by the hit erosion once the miss erosion is in
    // background. Swapping the two erosions would change which mask's refusal comes first.
    dest = src;
    MarkBackground(dest);
    IntImage<T> background(src.GetHeightWidth());
    Erosion(dest, background, missMask);
    if (DeferredErrorPending()) return;
    Erosion(src, dest, hitMask);
    if (DeferredErrorPending()) return;
    dest &= background;
    dest.SetConnected(src.GetConnected());
}

// dest (src's size and settings) = the matches, or src thickened or thinned by them. Masks the
// erosions may refuse take the steps one after the other.
template <class T>
void ApplyMatches(MatchUse use, const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask,
                  const Mask<int>& missMask) {
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    // A mask whose cells are all 0 also goes this way, although it has a size and passed the entry
    // checks.
    if (!morph_window::PlainMask(hitMask, h, w) || !morph_window::PlainMask(missMask, h, w) ||
        morph_window::CellsOf(hitMask, false).empty() || morph_window::CellsOf(missMask, false).empty()) {
        if (use == MatchUse::Mark) return MatchesInSteps(src, dest, hitMask, missMask);
        IntImage<T> matches(src.GetHeightWidth());
        // Or gives the same result in either order, so thickening can collect its matches in dest
        // and add src afterwards. Subtraction cannot, so thinning keeps them apart, and dest stays
        // untouched if a step is refused.
        MatchesInSteps(src, use == MatchUse::Thicken ? dest : matches, hitMask, missMask);
        if (DeferredErrorPending()) return;
        if (use == MatchUse::Thicken) return dest |= src;
        dest = src;
        dest -= matches;
        return;
    }
    const PlacedErosion<T> hit(hitMask, h, w), miss(missMask, h, w);
    // dest takes src's settings as a copy would; the pad flag can only be copied.
    if (dest.GetPadChannel() != src.GetPadChannel()) dest = src;
    // Leaving the pixels unset is enough because MatchedRows writes every row in full, strips
    // included.
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    dest.SetNrChans(src.GetNrChans());
    dest.SetConnected(src.GetConnected());
    // The cost is measured in 3 x 3 masks: seven cells in the two plans weigh 7/9, about 0.78.
    const double weight = static_cast<double>(hit.plan.cells.size() + miss.plan.cells.size()) / 9.0;
    const bool parallel = UseParallel(OpCode::Erosion, src.NrPixels(), weight);
    const T* from = src.GetFirstPixelPtr();
    T* out = dest.GetFirstPixelPtr();
    // Each range starts with fresh windows and must compute again the rows they share with the
    // range before, hence an argument that grows with both spans.
    ParallelRanges(parallel, h, 4 * (hit.plan.span + miss.plan.span), [&](std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(MatchedRows<T>)(use, hit, miss, from, out, w, begin, end);
    });
}

// The eight skeleton pairs, 3 x 3 with origin (1, 1), hit mask first.
using SkeletonPair = std::array<Mask<int>, 2>;
// Read three cells to a row, the pairs alternate between an edge and a corner: the first wants the
// top row and centre set and the bottom row clear, the second the top, centre and right set and
// the left, bottom left and bottom clear. Every hit mask includes the centre, so a match is always
// a 1 that Thinning turns into 0. Skeleton relies on this: a pass can only remove ones, so the
// passes come to an end.
std::array<SkeletonPair, 8> SkeletonPairs() {
    auto m = [](std::vector<int> cells) { return Mask<int>(3, 3, 1, 1, std::move(cells)); };
    return {{
        {m({1, 1, 1, 0, 1, 0, 0, 0, 0}), m({0, 0, 0, 0, 0, 0, 1, 1, 1})},
        {m({0, 1, 0, 0, 1, 1, 0, 0, 0}), m({0, 0, 0, 1, 0, 0, 1, 1, 0})},
        {m({1, 0, 0, 1, 1, 0, 1, 0, 0}), m({0, 0, 1, 0, 0, 1, 0, 0, 1})},
        {m({0, 1, 0, 1, 1, 0, 0, 0, 0}), m({0, 0, 0, 0, 0, 1, 0, 1, 1})},
        {m({0, 0, 1, 0, 1, 1, 0, 0, 1}), m({1, 0, 0, 1, 0, 0, 1, 0, 0})},
        {m({0, 0, 0, 1, 1, 0, 0, 1, 0}), m({0, 1, 1, 0, 0, 1, 0, 0, 0})},
        {m({0, 0, 0, 0, 1, 0, 1, 1, 1}), m({1, 1, 1, 0, 0, 0, 0, 0, 0})},
        {m({0, 0, 0, 0, 1, 1, 0, 1, 0}), m({1, 1, 0, 1, 0, 0, 0, 0, 0})},
    }};
}

}  // namespace

template <class T>
void HitAndMiss(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("HitAndMiss", "image is not initialised", src, dest, hitMask, missMask)) return;
    ApplyMatches(MatchUse::Mark, src, dest, hitMask, missMask);
}

template <class T>
void Thickening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("Thickening", "image is not initialised", src, dest, hitMask, missMask)) return;
    ApplyMatches(MatchUse::Thicken, src, dest, hitMask, missMask);
}

template <class T>
void Thinning(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("Thinning", "src is not initialised", src, dest, hitMask, missMask)) return;
    ApplyMatches(MatchUse::Thin, src, dest, hitMask, missMask);
}

template <class T>
void Skeleton(const IntImage<T>& src, IntImage<T>& dest) {
    if (!src.IsInitialised()) return RaiseOrDefer("Skeleton", "image is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer("Skeleton", "src and dest are the same image");
    const auto pairs = SkeletonPairs();
    // Thinning refuses to work in place, so the passes alternate between dest and work.
    IntImage<T> previous(src.GetHeightWidth()), work(src.GetHeightWidth());
    dest = src;
    do {
        previous = dest;
        // Two pairs per round bring the result back to dest: pair 0 goes into work, pair 1 returns
        // from it. The number of pairs must therefore stay even, or pairs[k + 1] would run past
        // the end.
        for (std::size_t k = 0; k < pairs.size(); k += 2) {
            Thinning(dest, work, pairs[k][0], pairs[k][1]);
            if (DeferredErrorPending()) return;
            Thinning(work, dest, pairs[k + 1][0], pairs[k + 1][1]);
            if (DeferredErrorPending()) return;
        }
    } while (!(previous == dest));
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void HitAndMiss(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);       \
    template void Thickening(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);       \
    template void Thinning(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);         \
    template void Skeleton(const IntImage<T>&, IntImage<T>&);
// The templates are defined only here, so callers can link against just the pixel types in this
// list.
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
