// Included once per target (no include guard of its own): the placing of bit rows inside an
// image row, for the mask dilation, erosion and the pattern operations.
#if defined(KORV_OPS_MORPHOLOGY_MASK_WINDOW_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_MORPHOLOGY_MASK_WINDOW_INL_H_
#undef KORV_OPS_MORPHOLOGY_MASK_WINDOW_INL_H_
#else
#define KORV_OPS_MORPHOLOGY_MASK_WINDOW_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

#include "ops/morphology/mask_window.h"
#include "ops/morphology/binary_window-inl.h"
#include "ops/morphology/bit_rows-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::morph_window::HWY_NAMESPACE {

// row (n words) gets bit u = bit (u - up) of `in` for u in [from, from + count), every other bit
// 0. `in` is readable up to word n - 1 - up / 64.
inline void PlaceBits(Word* __restrict row, std::int64_t n, const Word* __restrict in, std::int64_t up,
                      std::int64_t from, std::int64_t count) {
    rows::CopyShiftedUp(row, in, up, n);
    rows::KeepBits(row, from, from + count, n);
}

// row (WordsOf(w) words) = output row y - orgY of an erosion's window placed at column orgX,
// every other bit 0; false, with row untouched, for the rows of the strips.
template <class Op, class Mark>
bool PlaceRow(const Positions& at, Window<Op>& window, Mark& mark, std::int64_t y, std::int64_t w, Word* row) {
    const std::int64_t p = y - at.orgY;
    if (p < 0 || p >= at.rows) return false;
    PlaceBits(row, bit_rows::WordsOf(w), window.Row(p, mark), at.orgX, at.orgX, at.cols);
    return true;
}

}  // namespace QZ_Korvcore_V3::morph_window::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
