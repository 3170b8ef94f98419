#pragma once
// Value tables of an expensive rule (a power) over 8- and 16-bit images, kept from one call to
// the next: an operation applied with the same parameters to frame after frame computes its
// table once, and then costs a look-up pass alone. The rule is a plain function of its key (the
// parameters, bit for bit, and the range of values) and of the value, so a kept table is the
// one the call would compute again.
// Include it in the HWY_ONCE part of a source compiled per target (it uses MapPixels).

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/pixel_loops-inl.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::ordinal_detail {

// The parameters a table depends on, as bits.
using TableKey = std::array<std::uint64_t, 3>;

// The last table made for one rule and the key it was made for.
template <class Entry>
class KeptTable {
public:
    using Table = std::shared_ptr<const std::vector<Entry>>;

    // The table for `key`: the kept one when the key is the same, else make()'s, then kept.
    template <class Make>
    Table Get(const TableKey& key, Make&& make) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (table_ && key_ == key) return table_;
        }
        Table made = std::make_shared<const std::vector<Entry>>(make());
        const std::lock_guard<std::mutex> lock(mutex_);
        key_ = key;
        table_ = made;
        return made;
    }

private:
    std::mutex mutex_;
    TableKey key_{};
    Table table_;
};

// MapValueRange with the range's table kept in `kept` under `key` (which must name the range
// and every parameter of f). An image with no more pixels than the range has values still goes
// pixel by pixel.
template <class T, class F>
void MapKeptValueRange(OpCode op, OrdImage<T>& image, T min, T max, KeptTable<T>& kept, TableKey key, F f) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const std::int64_t first = min, count = static_cast<std::int64_t>(max) - first + 1;
    if (count >= n) return MapPixels(op, image, f);
    const auto table = kept.Get(key, [&] {
        std::vector<T> values(static_cast<std::size_t>(count));
        T* v = values.data();
        ParallelRanges(UseParallel(op, count), count, [v, first, &f](std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) v[i] = f(static_cast<T>(first + i));
        });
        return values;
    });
    if constexpr (sizeof(T) == 1) {
        unsigned char bytes[256];
        for (int u = 0; u < 256; ++u) bytes[u] = static_cast<unsigned char>(u);
        for (std::int64_t i = 0; i < count; ++i)
            bytes[static_cast<unsigned char>(first + i)] = static_cast<unsigned char>((*table)[i]);
        auto* pixels = reinterpret_cast<unsigned char*>(image.GetFirstPixelPtr());
        const auto start = static_cast<unsigned char>(min);
        ParallelRanges(UseParallel(op, n), n, [pixels, &bytes, start, count](std::int64_t begin, std::int64_t end) {
            LookUpByteRange(bytes, start, count, pixels + begin, end - begin);
        });
    } else {
        auto* pixels = reinterpret_cast<std::uint16_t*>(image.GetFirstPixelPtr());
        const auto* words = reinterpret_cast<const std::uint16_t*>(table->data());
        const auto start = static_cast<std::uint16_t>(min);
        ParallelRanges(UseParallel(op, n), n, [=](std::int64_t begin, std::int64_t end) {
            LookUpWords(words, count, start, pixels + begin, end - begin);
        });
    }
}

}  // namespace QZ_Korvcore_V3::ordinal_detail
