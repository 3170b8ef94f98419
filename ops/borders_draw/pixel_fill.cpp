// The entry points of the fills for callers outside a per-target region.
#include "ops/borders_draw/pixel_fill.h"

#undef HWY_TARGET_INCLUDE
// Highway's foreach_target.h includes the file named here again for each further target, so the
// macro must be set before that include. The code above the HWY_ONCE block is compiled once per
// target, the block itself only once.
#define HWY_TARGET_INCLUDE "ops/borders_draw/pixel_fill.cpp"
#include <hwy/foreach_target.h>

#include "ops/borders_draw/frame_row-inl.h"
#include "ops/borders_draw/pixel_fill-inl.h"
#include "ops/borders_draw/register_fill-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE {

template <class T>
void FillPixelsEntry(T* p, std::int64_t n, const T value, bool pastCaches) {
    // Unqualified lookup stops at this target's namespace, so the call reaches the kernel and not
    // the dispatching template of the same name in the enclosing namespace.
    FillPixels(p, n, value, pastCaches);
}
template <class T>
void FillInCacheEntry(T* p, std::int64_t n, const T value) {
    FillInCache(p, n, value);
}
template <class T>
void FillFromRegistersEntry(T* p, std::int64_t n, const T value, bool pastCaches) {
    FillFromRegisters(p, n, value, pastCaches);
}
// The flag decides, not the vector size: a target with 64-byte line vectors still reports 0,
// because kRegisterFill is false there.
inline std::int64_t FillVectorBytesEntry() { return kRegisterFill ? kFillVectorBytes : 0; }
template <bool kStream, class T>
void FrameRowEntry(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right,
                   const T& leftValue, const T& rightValue) {
    FrameRow<kStream>(row, src, left, middle, right, leftValue, rightValue);
    // Settled at compile time: the streaming variant calls the fence once per row, after the row
    // is written, and the plain variant has no such call.
    if constexpr (kStream) FrameRowFence();
}

}  // namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "core/image.h"
#include "core/pixel_bits.h"
#include "ops/borders_draw/frame_row.h"
#include "ops/borders_draw/register_fill.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::fill_detail {

// The fills only move bits: the kernels take the pixels as bits of their size, one per size.
using pixel_bits::AsBits;
using pixel_bits::BitsOf;

template <class T>
void FillPixels(T* p, std::int64_t n, const T& value, bool pastCaches) {
    // The entry takes the value as a copy, so the fill does not depend on the caller's object
    // while it stores, even if that object lies in the run.
    KORV_DISPATCH(FillPixelsEntry<BitsOf<T>>)(AsBits(p), n, *AsBits(&value), pastCaches);
}

template <class T>
void FillInCache(T* p, std::int64_t n, const T& value) {
    KORV_DISPATCH(FillInCacheEntry<BitsOf<T>>)(AsBits(p), n, *AsBits(&value));
}

std::int64_t FillVectorBytes() { return KORV_DISPATCH(FillVectorBytesEntry)(); }

template <class T>
void FillFromRegisters(T* p, std::int64_t n, const T& value, bool pastCaches) {
    KORV_DISPATCH(FillFromRegistersEntry<BitsOf<T>>)(AsBits(p), n, *AsBits(&value), pastCaches);
}

template <bool kStream, class T>
void FrameRow(T* row, const T* src, std::int64_t left, std::int64_t middle, std::int64_t right, const T& leftValue,
              const T& rightValue) {
    // Unlike the fills, FrameRowEntry takes its two border values by reference and hands them on
    // to the kernel that way.
    KORV_DISPATCH(FrameRowEntry<kStream, BitsOf<T>>)(AsBits(row), AsBits(src), left, middle, right, *AsBits(&leftValue),
                                                     *AsBits(&rightValue));
}

#define KORV_INSTANTIATE(T)                                                                                     \
    template void FillPixels(T*, std::int64_t, const T&, bool);                                                 \
    template void FillInCache(T*, std::int64_t, const T&);                                                      \
    template void FillFromRegisters(T*, std::int64_t, const T&, bool);                                          \
    template void FrameRow<false>(T*, const T*, std::int64_t, std::int64_t, std::int64_t, const T&, const T&); \
    template void FrameRow<true>(T*, const T*, std::int64_t, std::int64_t, std::int64_t, const T&, const T&);
// The template bodies are in this source file, so the types in this list are the ones callers can
// link against. FrameRow needs both values of kStream listed for each.
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3::fill_detail
#endif
