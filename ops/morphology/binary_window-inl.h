// Included once per target (no include guard of its own): the window pass of the mask dilation
// and erosion over a Plan (binary_window.h).
#if defined(KORV_OPS_MORPHOLOGY_BINARY_WINDOW_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_MORPHOLOGY_BINARY_WINDOW_INL_H_
#undef KORV_OPS_MORPHOLOGY_BINARY_WINDOW_INL_H_
#else
#define KORV_OPS_MORPHOLOGY_BINARY_WINDOW_INL_H_
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "ops/morphology/binary_window.h"
#include "ops/morphology/bit_rows-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::morph_window::HWY_NAMESPACE {
namespace rows = bit_rows::HWY_NAMESPACE;

// One thread's pass over a run of output rows asked in increasing order. mark(y, row) fills
// input bit row y (inW bits); Row(y) gives output row y, valid for outW bits and readable for
// PaddedWords(max(inW, outW)) words (bits past outW undefined) until the next call.
template <class Op>
class Window {
public:
    explicit Window(const Plan& plan)
        : plan_(plan), outWords_(bit_rows::WordsOf(plan.outW)), levelWords_(PaddedWords(plan.inW)),
          ringRows_(static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(plan.span)))),
          levels_(static_cast<std::size_t>(plan.levels * levelWords_)),
          ring_(static_cast<std::size_t>(static_cast<std::int64_t>(plan.sets.size()) * ringRows_ * outWords_)),
          acc_(static_cast<std::size_t>(PaddedWords(std::max(plan.inW, plan.outW)))),
          stack_(static_cast<std::size_t>(plan.rowLevels * ringRows_ * outWords_)) {}

    template <class Mark>
    const Word* Row(std::int64_t y, Mark& mark) {
        if (!started_) first_ = next_ = y + plan_.lowA, started_ = true;
        for (; next_ <= y + plan_.highA; ++next_) MakeRow(next_, mark);
        Word* __restrict out = acc_.data();
        const std::int64_t n = outWords_;
        if (plan_.stacked) {
            const std::int64_t top = y + plan_.lowA;
            const Word* __restrict a = Stacked(plan_.rowLevels, top);
            const Word* __restrict b = Stacked(plan_.rowLevels, top + plan_.span - plan_.rowSpan);
            for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(a[i], b[i]);
            return out;
        }
        const Word* firstRow = nullptr;
        for (std::int64_t a = 0; a < plan_.span; ++a) {
            const int set = plan_.rowSet[static_cast<std::size_t>(a)];
            if (set < 0) continue;
            const Word* __restrict in = Slot(set, y + plan_.lowA + a);
            if (firstRow == nullptr) {
                firstRow = in;
                continue;
            }
            // The first two rows combine into out, later ones in place.
            if (firstRow == out) {
                for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(out[i], in[i]);
            } else {
                const Word* __restrict from = firstRow;
                for (std::int64_t i = 0; i < n; ++i) out[i] = Op::Apply(from[i], in[i]);
                firstRow = out;
            }
        }
        if (firstRow != out) std::copy_n(firstRow, n, out);
        return out;
    }

private:
    Word* Level(std::int64_t k) { return levels_.data() + k * levelWords_; }
    // Rows t .. t + 2^level - 1 combined (stacked plans; level 0 is the row itself).
    Word* Stacked(std::int64_t level, std::int64_t t) {
        if (level == 0) return Slot(0, t);
        return stack_.data() + ((level - 1) * ringRows_ + RingRow(t)) * outWords_;
    }

    Word* Slot(int set, std::int64_t y) {
        return ring_.data() + (set * ringRows_ + RingRow(y)) * outWords_;
    }

    // The ring's row for input row y: a power of two of rows at least the window's height, so
    // no division per row (a narrow image's rows cost little more than that).
    std::int64_t RingRow(std::int64_t y) const { return (y - plan_.lowA) & (ringRows_ - 1); }

    // Input row y, its doubling spans, and its combination along every column set.
    template <class Mark>
    void MakeRow(std::int64_t y, Mark& mark) {
        mark(y, Level(0));
        std::int64_t len = plan_.inW;  // the bits of a span level that hold marks
        for (std::int64_t k = 1, s = 1; k < plan_.levels; ++k, s *= 2) {
            len -= s;
            rows::CombineShifted<Op>(Level(k), Level(k - 1), 0, Level(k - 1), s, bit_rows::WordsOf(len));
        }
        for (std::size_t set = 0; set < plan_.sets.size(); ++set) {
            Word* out = Slot(static_cast<int>(set), y);
            bool first = true;
            for (const Plan::Run& run : plan_.sets[set]) {
                const std::int64_t p = PowerBelow(run.length), last = run.first + run.length - p;
                const Word* span = Level(Log2(p));
                if (first && run.length > p)
                    rows::CombineShifted<Op>(out, span, run.first, span, last, outWords_);
                else if (first)
                    rows::CopyShifted(out, span, run.first, outWords_);
                else {
                    rows::CombineShiftedInPlace<Op>(out, span, run.first, outWords_);
                    if (run.length > p) rows::CombineShiftedInPlace<Op>(out, span, last, outWords_);
                }
                first = false;
            }
        }
        for (std::int64_t level = 1, half = 1; plan_.stacked && level <= plan_.rowLevels; ++level, half *= 2) {
            const std::int64_t t = y - 2 * half + 1;
            if (t < first_) break;
            const Word* __restrict a = Stacked(level - 1, t);
            const Word* __restrict b = Stacked(level - 1, t + half);
            Word* __restrict to = Stacked(level, t);
            for (std::int64_t i = 0; i < outWords_; ++i) to[i] = Op::Apply(a[i], b[i]);
        }
    }

    static std::int64_t Log2(std::int64_t p) {
        std::int64_t k = 0;
        while (p > 1) p /= 2, ++k;
        return k;
    }

    const Plan& plan_;
    std::int64_t outWords_, levelWords_, ringRows_;
    std::vector<Word> levels_, ring_, acc_, stack_;
    std::int64_t first_ = 0;  // the first input row made
    bool started_ = false;
    std::int64_t next_ = 0;
};

}  // namespace QZ_Korvcore_V3::morph_window::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
