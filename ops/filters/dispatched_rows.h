#pragma once
// The prepared form of a mask filter (for mask_frame::Run) whose rows run in a kernel compiled
// per target: the frame, the checks and the preparation are compiled once, in the source's
// HWY_ONCE part, and only the rows per target. The setup is the filter's own, in types every
// target shares; each thread's worker keeps the kernel's state (made by the kernel at its first
// row, in the kernel's types) behind a pointer. One call per row goes to the chosen target.

#include <cstdint>
#include <memory>

namespace QZ_Korvcore_V3::dispatched_rows {

// A kernel's state with the kernel's own deleter.
using State = std::unique_ptr<void, void (*)(void*)>;

template <class T, class Setup>
struct Filter {
    // The chosen target's rows (dispatched_rows-inl.h: RowsOf).
    using Rows = void (*)(const Setup& setup, State& state, const T* origin, T* out, std::int32_t count);
    Setup setup;
    Rows rows = nullptr;
    int n = 0;  // selected cells, for the multi-core rule

    struct RowWorker {
        const Filter* filter;
        State state{nullptr, nullptr};
        void Row(const T* origin, T* out, std::int32_t count) { filter->rows(filter->setup, state, origin, out, count); }
    };
    RowWorker Worker() const { return RowWorker{this}; }
};

}  // namespace QZ_Korvcore_V3::dispatched_rows
