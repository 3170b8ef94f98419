#include "ops/borders_draw/borders.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/borders_draw/borders.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

#include "ops/borders_draw/frame_row-inl.h"
#include "ops/borders_draw/pixel_fill-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// The rows of dest from `begin` on that have a src row, up to `end`: row r is a left run, the src
// row rowOf(r) and a right run, each run filled by the given pixel function of the src row.
// Returns the first row past them. Out of line, every value a parameter, and without the fills
// of rows that have no src row: a loop that also called those kept its values in memory.
template <bool kStream, class T, class RowOf, class Left, class Right>
[[gnu::noinline, KORV_LINE_ALIGNED_LOOPS]] std::int64_t FramedRowRun(T* to, const T* from, std::int64_t srcWidth, std::int64_t destWidth,
                                            std::int64_t leftRun, std::int64_t rightRun, RowOf rowOf, Left leftValue,
                                            Right rightValue, std::int64_t begin, std::int64_t end) {
    std::int64_t r = begin;
    for (const T* srcRow; r < end && (srcRow = rowOf(r, from, srcWidth)) != nullptr; ++r)
        fill_detail::HWY_NAMESPACE::FrameRow<kStream>(to + r * destWidth, srcRow, leftRun, srcWidth, rightRun, leftValue(srcRow),
                                       rightValue(srcRow));
    return r;
}

// Rows [begin, end) of dest: the runs of rows with a src row by FramedRowRun, a run of rows
// without one the left value whole, in one fill (long enough for the string store).
template <bool kStream, class T, class RowOf, class Left, class Right>
void FrameRowRange(T* to, const T* from, std::int64_t srcWidth, std::int64_t destWidth, std::int64_t leftRun,
                   std::int64_t rightRun, RowOf rowOf, Left leftValue, Right rightValue, std::int64_t begin,
                   std::int64_t end) {
    for (std::int64_t r = begin; r < end;) {
        std::int64_t filled = r;
        while (filled < end && rowOf(filled, from, srcWidth) == nullptr) ++filled;
        if (filled > r) {
            fill_detail::HWY_NAMESPACE::FillPixels(to + r * destWidth, (filled - r) * destWidth, leftValue(nullptr));
            r = filled;
        } else {
            r = FramedRowRun<kStream>(to, from, srcWidth, destWidth, leftRun, rightRun, rowOf, leftValue, rightValue,
                                      r, end);
        }
    }
    if constexpr (kStream) fill_detail::HWY_NAMESPACE::FrameRowFence();
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_bits.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"
#include "simd/streaming_store.h"  // kStreamingBytes

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kWidthsMessage = "top, left, right and bottom should be >= 0";

bool AnyNegative(int top, int left, int right, int bottom) { return top < 0 || left < 0 || right < 0 || bottom < 0; }

// The framed size, summed in 64 bits; a sum past a 32-bit size is refused under `name`. A refusal
// deferred inside a parallel region gives the empty size.
HeightWidth FramedSize(const char* name, const Image& image, int top, int left, int right, int bottom) {
    if (AnyNegative(top, left, right, bottom)) return RaiseOrDefer(Error(name, kWidthsMessage)), HeightWidth();
    const std::int64_t height = std::int64_t{top} + image.GetHeight() + bottom;
    const std::int64_t width = std::int64_t{left} + image.GetWidth() + right;
    if (height > INT32_MAX || width > INT32_MAX)
        return RaiseOrDefer(Error(name, ImageTooLargeMessage(height, width))), HeightWidth();
    return {static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)};
}

// The checks both operations share, in their order; false when one failed inside a region.
template <class T>
bool Checked(const char* name, const NumImage<T>& src, const NumImage<T>& dest, int top, int left, int right,
             int bottom) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised"), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image"), false;
    if (AnyNegative(top, left, right, bottom)) return RaiseOrDefer(name, kWidthsMessage), false;
    const std::int64_t height = std::int64_t{top} + src.GetHeight() + bottom;
    const std::int64_t width = std::int64_t{left} + src.GetWidth() + right;
    if (!ImageSizeAllowed(height, width, sizeof(T)))
        return RaiseOrDefer(name, ImageTooLargeMessage(height, width)), false;
    return true;
}

struct MaskWidths {
    int top, left, right, bottom;
};

// The four widths of a mask; an origin outside it gives a negative one (differences that leave
// the int range are held at its ends, keeping their sign).
MaskWidths WidthsOf(const MaskBase& mask) {
    auto held = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {mask.orgY, mask.orgX, held(std::int64_t{mask.width} - mask.orgX - 1),
            held(std::int64_t{mask.height} - mask.orgY - 1)};
}

template <class T>
void TakeConnected(const NumImage<T>& src, NumImage<T>& dest) {
    if constexpr (std::is_integral_v<T>) {
        const auto* intSrc = dynamic_cast<const IntImage<T>*>(&src);
        auto* intDest = dynamic_cast<IntImage<T>*>(&dest);
        if (intSrc != nullptr && intDest != nullptr) intDest->SetConnected(intSrc->GetConnected());
    }
}

using pixel_bits::AsBits;
using pixel_bits::BitsOf;

// Which src row dest row r frames and the values on either side of it, as the kernels take
// them: in pixel bits, so the pixel types of one size share one kernel.
template <class P>
struct RowInside {  // dest row r has src row r - top if that exists
    std::int64_t top, srcHeight;
    const P* operator()(std::int64_t r, const P* from, std::int64_t srcWidth) const {
        const std::int64_t i = r - top;
        return i >= 0 && i < srcHeight ? from + i * srcWidth : nullptr;
    }
};
template <class P>
struct RowClamped {  // the nearest src row
    std::int64_t top, lastRow;
    const P* operator()(std::int64_t r, const P* from, std::int64_t srcWidth) const {
        return from + std::clamp<std::int64_t>(r - top, 0, lastRow) * srcWidth;
    }
};
template <class P>
struct ValueOf {
    P value;
    P operator()(const P*) const { return value; }
};
template <class P>
struct ColumnOf {  // the src row's pixel in a column
    std::int64_t column;
    P operator()(const P* row) const { return row[column]; }
};


// Builds dest's rows by FrameRowRange. Rows are independent, so they may be spread over threads.
// The pieces work on copies of what they read, so their fills stay in vector lanes.
template <class T, class RowOf, class Left, class Right>
void FrameRows(OpCode op, const NumImage<T>& src, NumImage<T>& dest, int left, int right, RowOf rowOf, Left leftValue,
               Right rightValue) {
    using P = BitsOf<T>;
    const std::int64_t srcWidth = src.GetWidth(), destWidth = dest.GetWidth();
    const std::int64_t leftRun = left, rightRun = right;
    const P* from = AsBits(src.GetFirstPixelPtr());
    P* to = AsBits(dest.GetFirstPixelPtr());
    const auto rows = [=]<bool kStream>(std::int64_t begin, std::int64_t end) {
        KORV_DISPATCH(FrameRowRange<kStream, P, RowOf, Left, Right>)(to, from, srcWidth, destWidth, leftRun, rightRun,
                                                                     rowOf, leftValue, rightValue, begin, end);
    };
    const bool parallel = UseParallel(op, dest.NrPixels());
    if (dest.NrPixels() * static_cast<std::int64_t>(sizeof(T)) >= kStreamingBytes)
        ParallelRanges(parallel, dest.GetHeight(),
                       [&](std::int64_t begin, std::int64_t end) { rows.template operator()<true>(begin, end); });
    else
        ParallelRanges(parallel, dest.GetHeight(),
                       [&](std::int64_t begin, std::int64_t end) { rows.template operator()<false>(begin, end); });
}
}  // namespace

HeightWidth AddBorderHW(const Image& image, int top, int left, int right, int bottom) {
    return FramedSize("AddBorderHW", image, top, left, right, bottom);
}

HeightWidth ExtendBorderHW(const Image& image, int top, int left, int right, int bottom) {
    return FramedSize("ExtendBorderHW", image, top, left, right, bottom);
}

HeightWidth ExtendBorderHW(const Image& image, const MaskBase& mask) {
    const MaskWidths w = WidthsOf(mask);
    return ExtendBorderHW(image, w.top, w.left, w.right, w.bottom);
}

template <class T>
void AddBorder(const NumImage<T>& src, NumImage<T>& dest, int top, int left, int right, int bottom, const T& value) {
    if (!Checked("AddBorder", src, dest, top, left, right, bottom)) return;
    // Every pixel of dest is written below: a new buffer need not be zeroed first.
    dest.ResizeUninitialised(AddBorderHW(src, top, left, right, bottom));
    TakeConnected(src, dest);
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    // Border rows have no source row: their middle is the value too.
    const RowInside<BitsOf<T>> rowOf{top, src.GetHeight()};
    ValueOf<BitsOf<T>> valueOf;
    std::memcpy(&valueOf.value, &value, sizeof(T));
    FrameRows(OpCode::AddBorder, src, dest, left, right, rowOf, valueOf, valueOf);
}

template <class T>
void ExtendBorder(const NumImage<T>& src, NumImage<T>& dest, int top, int left, int right, int bottom) {
    if (!Checked("ExtendBorder", src, dest, top, left, right, bottom)) return;
    dest.ResizeUninitialised(ExtendBorderHW(src, top, left, right, bottom));
    if (!dest.IsInitialised()) return;
    const RowClamped<BitsOf<T>> rowOf{top, src.GetHeight() - 1};
    FrameRows(OpCode::ExtendBorder, src, dest, left, right, rowOf, ColumnOf<BitsOf<T>>{0},
              ColumnOf<BitsOf<T>>{src.GetWidth() - 1});
}

template <class T>
void ExtendBorder(const NumImage<T>& src, NumImage<T>& dest, const MaskBase& mask) {
    static constexpr const char* kName = "ExtendBorder";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    const HeightWidth size = ExtendBorderHW(src, mask);
    if (size.height < 1) return;  // refused inside a parallel region
    const MaskWidths w = WidthsOf(mask);
    ExtendBorder(src, dest, w.top, w.left, w.right, w.bottom);
}

#define KORV_INSTANTIATE(T)                                                                       \
    template void AddBorder(const NumImage<T>&, NumImage<T>&, int, int, int, int, const T&);     \
    template void ExtendBorder(const NumImage<T>&, NumImage<T>&, int, int, int, int);             \
    template void ExtendBorder(const NumImage<T>&, NumImage<T>&, const MaskBase&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
