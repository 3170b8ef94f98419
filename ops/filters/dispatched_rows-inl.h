// Included once per target (no include guard of its own): the per-target side of
// dispatched_rows.h, the rows of a worker type of the target.

#if defined(KORV_OPS_FILTERS_DISPATCHED_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_FILTERS_DISPATCHED_ROWS_INL_H_
#undef KORV_OPS_FILTERS_DISPATCHED_ROWS_INL_H_
#else
#define KORV_OPS_FILTERS_DISPATCHED_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>
#include <memory>

#include "ops/filters/dispatched_rows.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::dispatched_rows::HWY_NAMESPACE {

// The base of a worker type W of the target, made from the setup at a thread's first row: the
// filter's rows are &W::Rows (KORV_DISPATCH(W::Rows) in the HWY_ONCE part), which run W's
// Row(origin, out, count).
template <class W, class Setup, class T>
struct RowsOf {
    static void Rows(const Setup& setup, State& state, const T* origin, T* out, std::int32_t count) {
        if (!state) state = State(new W(setup), [](void* w) { delete static_cast<W*>(w); });
        static_cast<W*>(state.get())->Row(origin, out, count);
    }
};

}  // namespace QZ_Korvcore_V3::dispatched_rows::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
