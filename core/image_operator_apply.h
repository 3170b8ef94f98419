#pragma once
// The two loops (image and value form) that apply an operator's rule to a whole image: the
// blocks of the parallel loop run the kernels of core/image_operator_loops-inl.h of the target
// chosen. Included in the HWY_ONCE part of the operator sources, after those kernels.

#include <atomic>
#include <cstdint>

#include "base/error.h"
#include "core/image.h"
#include "core/image_operator_rules.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::operator_rules {

template <class Op, class T>
void CombineWithImage(NumImage<T>& target, const NumImage<T>& source, const OperatorNames& names) {
    if (!target.SameHeightWidth(source)) {
        RaiseOrDefer(names.sizeOperation, kSizeMismatch);
        return;
    }
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    const bool parallel = UseParallel(names.imageCode, n);
    T* t = target.GetFirstPixelPtr();
    const T* s = source.GetFirstPixelPtr();  // may be t itself: each element reads both first
    if constexpr (!Op::kDivides) {
        const bool memoryBound = target.GetBufSize() >= kMemoryBoundBytes;
        const auto combine =
            memoryBound ? KORV_DISPATCH(CombineRange<true, Op, T>) : KORV_DISPATCH(CombineRange<false, Op, T>);
        ParallelRanges(parallel, n, [t, s, combine](std::int64_t begin, std::int64_t end) {
            combine(t, s, begin, end);
        }, LoopCost::Steady);
    } else {
        std::atomic<bool> zeroDivisor{false};
        const bool cached = n <= kCachedInt32Elements;
        const auto divide = KORV_DISPATCH(DivideRange<Op, T>);
        ParallelRanges(parallel, n, [t, s, cached, divide, &zeroDivisor](std::int64_t begin, std::int64_t end) {
            if (divide(t, s, begin, end, cached)) zeroDivisor.store(true, std::memory_order_relaxed);
        }, LoopCost::Steady);
        if (zeroDivisor.load(std::memory_order_relaxed)) RaiseOrDefer(names.zeroOperation, kDivideByZero);
    }
}

template <class Op, class T>
void CombineWithValue(NumImage<T>& target, const T& value, const OperatorNames& names) {
    if constexpr (Op::kDivides) {
        if (IsZeroDivisor(value)) {
            RaiseOrDefer(names.zeroOperation, kDivideByZero);
            return;
        }
    }
    const T v = value;  // the value may be one of the target's own pixels
    const auto n = static_cast<std::int32_t>(target.NrPixels());
    T* t = target.GetFirstPixelPtr();
    const bool parallel = UseParallel(names.valueCode, n);
    if constexpr (Op::kDivides && IntegerPixel<T>) {
        const ValueDivider<T> divider(v);
        const auto divide = KORV_DISPATCH(DivideRangeByValue<Op, T>);
        ParallelRanges(parallel, n, [t, divider, divide](std::int64_t begin, std::int64_t end) {
            divide(t, divider, begin, end);
        }, LoopCost::Steady);
    } else {
        const bool memoryBound = target.GetBufSize() >= kMemoryBoundBytes;
        const auto combine = memoryBound ? KORV_DISPATCH(CombineRangeWithValue<true, Op, T>)
                                         : KORV_DISPATCH(CombineRangeWithValue<false, Op, T>);
        ParallelRanges(parallel, n, [t, v, combine](std::int64_t begin, std::int64_t end) {
            combine(t, v, begin, end);
        }, LoopCost::Steady);
    }
}

}  // namespace QZ_Korvcore_V3::operator_rules
