#include "ops/blobs/label_blobs.h"
#include "core/pixel_type_lists.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "ops/blobs/zero_runs.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kOverflow = "too many candidate components, advice: use Int16 or Int32Image";

// The classes of candidate labels 1 ... Count(): every label points at a smaller label of its
// class or at itself, so the root of a class is its smallest label and a class's members can be
// numbered in one upward walk.
class Equivalences {
public:
    explicit Equivalences(std::size_t reserve = 0) {
        parent.reserve(reserve + 1);
        parent.push_back(0);
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(parent.size()) - 1; }
    std::int32_t Add() {
        const auto label = static_cast<std::int32_t>(parent.size());
        parent.push_back(label);
        return label;
    }
    std::int32_t Find(std::int32_t x) {
        std::int32_t* p = parent.data();
        while (p[x] != x) {
            p[x] = p[p[x]];
            x = p[x];
        }
        return x;
    }
    // Joins the two classes under the smaller root and returns it.
    std::int32_t Unite(std::int32_t a, std::int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b) {
            parent[b] = a;
            return a;
        }
        parent[a] = b;
        return b;
    }

    std::vector<std::int32_t> parent;
};

// Pixels that the scan takes a block at a time inside a run.
constexpr std::int32_t kRunBlock = 16;

// True when the kRunBlock pixels from cur are all object pixels of which none meets a class
// the run has not joined yet: with 8-neighbours one above-right after background above, with
// 4-neighbours one above that differs from its left neighbour. Reads up[-1] ... up[kRunBlock].
template <class T, bool Eight>
inline bool PlainBlock(const T* cur, const T* up) {
    unsigned bad = 0;
    for (std::int32_t k = 0; k < kRunBlock; ++k) {
        const bool joins = Eight ? (up[k + 1] != 0) & (up[k] == 0) : (up[k] != 0) & (up[k] != up[k - 1]);
        bad |= static_cast<unsigned>((cur[k] == 0) | joins);
    }
    return bad == 0;
}

// Where a scan finds its rows: Row(y) is row y of the strip, filled first when the pixels come
// from elsewhere; the scan writes its candidate labels over it. The rows of an image buffer:
template <class T>
struct BufferRows {
    T* first;  // the strip's first row
    std::int64_t width;
    std::int32_t firstRow;  // its row in the image
    const RowFill<T>* fill;  // nullptr: the buffer holds the pixels already

    T* Row(std::int32_t y) const {
        T* row = first + y * width;
        if (fill != nullptr) (*fill)(firstRow + y, row);
        return row;
    }
    const T* FirstRow() const { return first; }
    const T* LastRow(std::int32_t rows) const { return first + (rows - 1) * width; }
};

// Rows that are only counted: the strip's first row kept (the strip merge reads it), the others
// in two alternating rows.
template <class T>
struct RingRows {
    std::vector<T> buf;
    std::int64_t width;
    std::int32_t firstRow;
    const RowFill<T>* fill;

    RingRows(std::int64_t w, std::int32_t first, const RowFill<T>* f)
        : buf(static_cast<std::size_t>(3 * w)), width(w), firstRow(first), fill(f) {}
    T* Slot(std::int32_t y) { return buf.data() + (y == 0 ? 0 : 1 + (y & 1)) * width; }
    const T* Slot(std::int32_t y) const { return buf.data() + (y == 0 ? 0 : 1 + (y & 1)) * width; }
    T* Row(std::int32_t y) {
        T* row = Slot(y);
        (*fill)(firstRow + y, row);
        return row;
    }
    const T* FirstRow() const { return buf.data(); }
    const T* LastRow(std::int32_t rows) const { return Slot(rows - 1); }
};

// First pass over the `rows` rows of `source`; the first of them counts as the image's first
// row. Candidate label l is written as base + l. Returns false, at the pixel that needed label
// limit + 1 (which keeps its value), when the rows need more than `limit` labels.
template <class T, bool Eight, class Rows>
bool ScanStrip(Rows& source, std::int32_t rows, std::int32_t width, std::int32_t base, std::int32_t limit,
               Equivalences& eq) {
    T* pix = source.Row(0);
    auto find = [&](T v) { return eq.Find(static_cast<std::int32_t>(v) - base); };
    auto put = [&](T& p, std::int32_t l) { p = static_cast<T>(base + l); };
    auto fresh = [&]() -> std::int32_t { return eq.Count() == limit ? 0 : eq.Add(); };

    // The rest of a 4-connected run after its pixel x (labelled l): the left neighbour holds l,
    // still its class's root, so only a pixel above that differs from its own left neighbour
    // can bring a class not joined yet. x ends on the run's last pixel.
    auto runOn4 = [&](T* cur, const T* up, std::int32_t& x, std::int32_t end, std::int32_t& l) {
        for (++x; x < end && cur[x];) {
            if (x + kRunBlock <= end && PlainBlock<T, false>(cur + x, up + x)) {
                const T v = static_cast<T>(base + l);
                for (std::int32_t k = 0; k < kRunBlock; ++k) cur[x + k] = v;
                x += kRunBlock;
                continue;
            }
            if (up[x] && up[x] != up[x - 1]) l = eq.Unite(l, find(up[x]));
            put(cur[x], l);
            ++x;
        }
        --x;
    };
    // Each loop below jumps over a run of background: its ++x lands on the run's end.
    auto skip = [](const T* row, std::int32_t x, std::int32_t end) {
        return static_cast<std::int32_t>(SkipZeros(row, x, end)) - 1;
    };
    for (std::int32_t x = 0; x < width; ++x) {
        if (!pix[x]) {
            x = skip(pix, x, width);
            continue;
        }
        // A run's first pixel has background on its left.
        const std::int32_t l = fresh();
        if (l == 0) return false;
        for (; x < width && pix[x]; ++x) put(pix[x], l);
        --x;
    }
    T* previous = pix;
    for (std::int32_t y = 1; y < rows; ++y) {
        T* cur = source.Row(y);
        const T* up = previous;
        previous = cur;
        if constexpr (!Eight) {
            std::int32_t x0 = 1;
            if (cur[0]) {
                std::int32_t l = up[0] ? find(up[0]) : fresh();
                if (l == 0) return false;
                put(cur[0], l);
                std::int32_t x = 0;
                runOn4(cur, up, x, width, l);
                x0 = x + 1;
            }
            for (std::int32_t x = x0; x < width; ++x) {
                if (!cur[x]) {
                    x = skip(cur, x, width);
                    continue;
                }
                std::int32_t l;
                if (cur[x - 1]) l = up[x] ? eq.Unite(find(cur[x - 1]), find(up[x])) : find(cur[x - 1]);
                else if (up[x]) l = find(up[x]);
                else if ((l = fresh()) == 0) return false;
                put(cur[x], l);
                runOn4(cur, up, x, width, l);
            }
        } else {
            // The neighbours not tested touch the one tested first, so they share its class.
            if (cur[0]) {
                const std::int32_t l = up[0] ? find(up[0]) : up[1] ? find(up[1]) : fresh();
                if (l == 0) return false;
                put(cur[0], l);
            }
            const std::int32_t last = width - 1;
            for (std::int32_t x = 1; x < last; ++x) {
                if (!cur[x]) {
                    x = skip(cur, x, last);
                    continue;
                }
                std::int32_t l;
                if (cur[x - 1] || up[x - 1]) {
                    l = find(cur[x - 1] ? cur[x - 1] : up[x - 1]);
                    // Above-right joins only through the pixel itself when above is background.
                    if (up[x + 1] && !up[x]) l = eq.Unite(l, find(up[x + 1]));
                } else if (up[x]) {
                    l = find(up[x]);
                } else if (up[x + 1]) {
                    l = find(up[x + 1]);
                } else if ((l = fresh()) == 0) {
                    return false;
                }
                put(cur[x], l);
                // The rest of the run: the left neighbour holds l, still its class's root, and
                // the pixel above-right adds a class only where the pixel above is background.
                for (++x; x < last && cur[x];) {
                    if (x + kRunBlock <= last && PlainBlock<T, true>(cur + x, up + x)) {
                        const T v = static_cast<T>(base + l);
                        for (std::int32_t k = 0; k < kRunBlock; ++k) cur[x + k] = v;
                        x += kRunBlock;
                        continue;
                    }
                    if (up[x + 1] && !up[x]) l = eq.Unite(l, find(up[x + 1]));
                    put(cur[x], l);
                    ++x;
                }
                --x;
            }
            if (cur[last]) {
                std::int32_t l;
                if (cur[last - 1]) l = find(cur[last - 1]);
                else if (up[last - 1]) l = find(up[last - 1]);
                else if (up[last]) l = find(up[last]);
                else if ((l = fresh()) == 0) return false;
                put(cur[last], l);
            }
        }
    }
    return true;
}

template <class T, class Rows>
bool Scan(Rows& source, std::int32_t rows, std::int32_t width, std::int32_t base, std::int32_t limit, bool eight,
          Equivalences& eq) {
    // One column: the 8-neighbourhood adds nothing to the pixel above.
    if (eight && width > 1) return ScanStrip<T, true>(source, rows, width, base, limit, eq);
    return ScanStrip<T, false>(source, rows, width, base, limit, eq);
}

// Final numbers 1, 2, ... of the classes in the order of their smallest labels; entry 0 is 0.
// A non-root's parent is smaller, so it is numbered before it.
template <class T>
std::int32_t NumberClasses(const std::vector<std::int32_t>& parent, std::vector<T>& numbers) {
    numbers.assign(parent.size(), T(0));
    std::int32_t n = 0;
    for (std::size_t i = 1; i < parent.size(); ++i)
        numbers[i] = parent[i] == static_cast<std::int32_t>(i) ? static_cast<T>(++n) : numbers[parent[i]];
    return n;
}

// pix[i] = final(pix[i]) for every object pixel in [begin, end); background keeps its 0. A run
// of one candidate label is written at once.
template <class T, class Final>
void Relabel(T* pix, std::int64_t begin, std::int64_t end, Final final) {
    for (std::int64_t i = SkipZeros(pix, begin, end); i < end; i = SkipZeros(pix, i, end)) {
        while (i < end && pix[i]) {
            const T v = pix[i];
            const std::int64_t runEnd = SkipValue(pix, i + 1, end, v);
            std::fill(pix + i, pix + runEnd, final(v));
            i = runEnd;
        }
    }
}

// The labelling of a height x width image whose rows `MakeRows(firstRow)` gives (BufferRows or
// RingRows). With `relabel` false the candidate labels stay where the scan left them and only
// the count is made; with it true the rows are those of the buffer `pix`.
template <class T, class MakeRows>
std::int32_t LabelSerial(std::int32_t height, std::int32_t width, T* pix, bool eight, bool relabel,
                         MakeRows makeRows) {
    const char* name = !eight ? "LabelBlobs4" : width == 1 ? "LabelBlobs8Width1" : "LabelBlobs8";
    Equivalences eq(width == 1 ? 1000 : 10000);
    auto rows = makeRows(0);
    if (!Scan<T>(rows, height, width, 0, std::numeric_limits<T>::max(), eight, eq)) {
        RaiseOrDefer(name, kOverflow);
        return 0;
    }
    std::vector<T> numbers;
    const std::int32_t n = NumberClasses(eq.parent, numbers);
    if (!relabel) return n;
    // Candidate labels that are their own final numbers (a scan that never joined two classes)
    // are left as they are.
    bool same = true;
    for (std::size_t l = 0; l < numbers.size(); ++l) same = same && numbers[l] == static_cast<T>(l);
    if (same) return n;
    const T* table = numbers.data();
    const std::int64_t count = std::int64_t{height} * width;
    ParallelRanges(UseParallel(OpCode::LUT, count), count, [&](std::int64_t begin, std::int64_t end) {
        Relabel(pix, begin, end, [table](T v) { return table[static_cast<std::int32_t>(v)]; });
    });
    return n;
}

template <class T, class MakeRows>
std::int32_t LabelStrips(std::int32_t height, std::int32_t width, T* first, bool eight, std::int32_t strips,
                         bool relabel, MakeRows makeRows) {
    const std::int32_t rowsPerStrip = height / strips;
    const std::int32_t perStrip = std::numeric_limits<T>::max() / strips;
    auto stripStart = [&](std::int64_t s) { return first + s * rowsPerStrip * static_cast<std::int64_t>(width); };
    auto stripRows = [&](std::int64_t s) {
        return s == strips - 1 ? height - static_cast<std::int32_t>(s) * rowsPerStrip : rowsPerStrip;
    };

    std::vector<Equivalences> tables;
    tables.reserve(static_cast<std::size_t>(strips));
    for (std::int32_t s = 0; s < strips; ++s) tables.emplace_back((eight ? 10000 : 20000) / strips);
    using Rows = decltype(makeRows(0));
    std::vector<Rows> sources;
    sources.reserve(static_cast<std::size_t>(strips));
    for (std::int32_t s = 0; s < strips; ++s) sources.push_back(makeRows(s * rowsPerStrip));
    std::vector<char> ok(static_cast<std::size_t>(strips), 0);
    ParallelFor(UseParallel(OpCode::LabelBlobs, std::int64_t{height} * width), strips, [&](std::int64_t s) {
        ok[s] = Scan<T>(sources[s], stripRows(s), width, static_cast<std::int32_t>(s) * perStrip, perStrip, eight,
                        tables[s]);
    });
    for (char stripOk : ok)
        if (!stripOk) {
            RaiseOrDefer("LabelBlobs", kOverflow);
            return 0;
        }

    // One table of all candidate labels, strip after strip: strip s's label l is entry
    // offset[s] + l, so the order of entries is the order of the candidate labels.
    std::vector<std::int64_t> offset(static_cast<std::size_t>(strips) + 1, 0);
    for (std::int32_t s = 0; s < strips; ++s) offset[s + 1] = offset[s] + tables[s].Count();
    Equivalences all;
    all.parent.resize(static_cast<std::size_t>(offset[strips]) + 1);
    for (std::int32_t s = 0; s < strips; ++s) {
        const std::vector<std::int32_t>& p = tables[s].parent;
        for (std::size_t l = 1; l < p.size(); ++l)
            all.parent[offset[s] + l] = static_cast<std::int32_t>(offset[s] + p[l]);
        tables[s].parent = {};
    }
    auto entry = [&](T v, std::int32_t s) {
        return static_cast<std::int32_t>(offset[s] + static_cast<std::int32_t>(v) - static_cast<std::int64_t>(s) * perStrip);
    };
    for (std::int32_t s = 1; s < strips; ++s) {
        const T* cur = sources[s].FirstRow();
        const T* up = sources[s - 1].LastRow(stripRows(s - 1));
        for (std::int32_t x = 0; x < width; ++x) {
            if (!cur[x]) continue;
            const std::int32_t e = entry(cur[x], s);
            if (up[x]) all.Unite(e, entry(up[x], s - 1));
            if (!eight) continue;
            if (x > 0 && up[x - 1]) all.Unite(e, entry(up[x - 1], s - 1));
            if (x + 1 < width && up[x + 1]) all.Unite(e, entry(up[x + 1], s - 1));
        }
    }

    std::vector<T> numbers;
    const std::int32_t n = NumberClasses(all.parent, numbers);
    if (!relabel) return n;
    ParallelFor(UseParallel(OpCode::Threshold, std::int64_t{height} * width), strips, [&](std::int64_t s) {
        const std::int64_t rows = s == strips - 1 ? height - s * rowsPerStrip : rowsPerStrip;
        T* pix = stripStart(s);
        const T* table = numbers.data();
        const std::int64_t shift = offset[s] - s * perStrip;
        const std::int64_t count = rows * width;
        Relabel(pix, 0, count, [table, shift](T v) { return table[static_cast<std::int64_t>(v) + shift]; });
    });
    return n;
}

// The labelling on the calling thread, or in strips when the team has more than one thread, of
// a height x width image (initialised) whose rows makeRows gives.
template <class T, class MakeRows>
std::int32_t LabelRows(std::int32_t height, std::int32_t width, T* pix, Connected connected, bool relabel,
                       MakeRows makeRows) {
    const bool eight = connected == Connected::EightConnected;
    const std::int32_t threads = omp_get_max_threads();
    // More strips than labels would leave a strip without any: such a team labels serially.
    if (threads <= 1 || height < 2 * static_cast<std::int64_t>(threads) || width == 1 ||
        std::numeric_limits<T>::max() / threads == 0)
        return LabelSerial(height, width, pix, eight, relabel, makeRows);
    return LabelStrips(height, width, pix, eight, threads, relabel, makeRows);
}

template <class T>
std::int32_t Label(IntImage<T>& image, Connected connected, bool relabel, const RowFill<T>* fill = nullptr) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("LabelBlobs", "image is not initialised");
        return 0;
    }
    image.SetConnected(connected);
    T* pix = image.GetFirstPixelPtr();
    const std::int64_t width = image.GetWidth();
    return LabelRows(image.GetHeight(), image.GetWidth(), pix, connected, relabel, [=](std::int32_t firstRow) {
        return BufferRows<T>{pix + firstRow * width, width, firstRow, fill};
    });
}
}  // namespace

template <class T>
std::int32_t LabelBlobsSerial(IntImage<T>& image, Connected connected) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("LabelBlobs", "image is not initialised");
        return 0;
    }
    image.SetConnected(connected);
    T* pix = image.GetFirstPixelPtr();
    const std::int64_t width = image.GetWidth();
    return LabelSerial(image.GetHeight(), image.GetWidth(), pix, connected == Connected::EightConnected, true,
                       [=](std::int32_t firstRow) {
        return BufferRows<T>{pix + firstRow * width, width, firstRow, nullptr};
    });
}

template <class T>
std::int32_t LabelBlobs(IntImage<T>& image, Connected connected) {
    return Label(image, connected, true);
}

template <class T>
std::int32_t CountBlobs(IntImage<T>& image, Connected connected) {
    return Label(image, connected, false);
}

template <class T>
std::int32_t LabelBlobsOfRows(IntImage<T>& image, Connected connected, const RowFill<T>& fill) {
    return Label(image, connected, true, &fill);
}

template <class T>
std::int32_t CountBlobsOfRows(std::int32_t height, std::int32_t width, Connected connected, const RowFill<T>& fill) {
    return LabelRows<T>(height, width, nullptr, connected, false, [&fill, width](std::int32_t firstRow) {
        return RingRows<T>(width, firstRow, &fill);
    });
}

#define KORV_INSTANTIATE(T)                                                   \
    template std::int32_t LabelBlobs(IntImage<T>&, Connected);                \
    template std::int32_t LabelBlobsSerial(IntImage<T>&, Connected);          \
    template std::int32_t CountBlobs(IntImage<T>&, Connected);                \
    template std::int32_t LabelBlobsOfRows(IntImage<T>&, Connected, const RowFill<T>&); \
    template std::int32_t CountBlobsOfRows(std::int32_t, std::int32_t, Connected, const RowFill<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
