#include "ops/integer/lut.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/integer/lut.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <atomic>
#include <cstdint>

#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

#include "ops/ordinal/byte_blocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
// The bytes with an entry, in the order in which they are consecutive: their own for an unsigned
// type, with the top bit flipped for a signed one. A byte b has one when (b ^ order) - first,
// wrapping in 8 bits, is at most span; span < 0 where no byte has.
struct ByteEntries {
    std::uint8_t order, first;
    int span;
};
bool EntriesOf(const std::uint8_t (&missing)[256], ByteEntries& entries) {
    for (const int order : {0, 0x80}) {
        int first = -1, last = -1;
        bool gap = false;
        for (int k = 0; k < 256; ++k) {
            if (missing[k ^ order]) continue;
            if (first < 0) first = k;
            else gap |= last != k - 1;
            last = k;
        }
        if (!gap) {
            entries = {static_cast<std::uint8_t>(order), static_cast<std::uint8_t>(first < 0 ? 0 : first),
                       first < 0 ? -1 : last - first};
            return true;
        }
    }
    return false;
}

// ByteTableRun's whole vectors in byte shuffles, from i on; i ends after them. A byte without an
// entry is told by its place outside the entries' interval rather than by a second table.
void ByteTableBlocks(std::uint8_t* px, std::int64_t& i, std::int64_t end, const std::uint8_t (&full)[256],
                     const std::uint8_t (&missing)[256], std::uint8_t& miss) {
    ByteEntries entries;
    if (!EntriesOf(missing, entries)) return;
    if (entries.span < 0) {
        // No value has an entry: every pixel stays and is missed.
        if (i < end) miss = 1;
        i = end;
        return;
    }
    using ordinal_detail::HWY_NAMESPACE::ByteBlocks;
    const hn::ScalableTag<std::uint8_t> d;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const ByteBlocks<8> low = ByteBlocks<8>::Load(full), high = ByteBlocks<8>::Load(full + 128);
    const auto top = hn::Set(d, 0x80), order = hn::Set(d, entries.order);
    const auto first = hn::Set(d, entries.first);
    const auto span = hn::Set(d, static_cast<std::uint8_t>(entries.span));
    auto inside = hn::VecFromMask(d, hn::Eq(top, top));
    for (; i + lanes <= end; i += lanes) {
        const auto v = hn::LoadU(d, px + i);
        hn::StoreU(hn::Or(low[v], high[hn::Xor(v, top)]), d, px + i);
        const auto place = hn::Sub(hn::Xor(v, order), first);
        inside = hn::And(inside, hn::VecFromMask(d, hn::Eq(hn::Min(place, span), place)));
    }
    if (!hn::AllTrue(d, hn::MaskFromVec(inside))) miss = 1;
}
#endif

}  // namespace

// An 8-bit image through a table of all 256 values (a value without an entry maps to itself and
// is marked in missing), a vector of pixels at a time by byte shuffles.
void ByteTableRun(std::uint8_t* px, std::int64_t begin, std::int64_t end, const std::uint8_t (&full)[256],
                  const std::uint8_t (&missing)[256], bool& missed) {
    std::int64_t i = begin;
    std::uint8_t miss = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    ByteTableBlocks(px, i, end, full, missing, miss);
#endif
    for (; i < end; ++i) {
        miss |= missing[px[i]];
        px[i] = full[px[i]];
    }
    if (miss) missed = true;
}

// True when every 16-bit pixel of p[0, n) has an entry in a table of count (1 .. 65536) entries
// from first: its value at least first and less first below count.
bool AllInTable(const short* p, std::int64_t n, short first, std::int64_t count) {
    std::int64_t i = 0;
    bool any = false;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    const hn::ScalableTag<std::int16_t> d;
    const hn::RebindToUnsigned<decltype(d)> du;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto f = hn::Set(d, first);
    const auto last = hn::Set(du, static_cast<std::uint16_t>(count - 1));
    auto outside = hn::Zero(du);
    for (; i + lanes <= n; i += lanes) {
        const auto v = hn::LoadU(d, p + i);
        const auto index = hn::BitCast(du, hn::Sub(v, f));
        const auto inTable = hn::VecFromMask(du, hn::Eq(hn::Min(index, last), index));
        const auto below = hn::BitCast(du, hn::VecFromMask(d, hn::Gt(f, v)));
        outside = hn::Or(outside, hn::Or(below, hn::Not(inTable)));
    }
    any = !hn::AllFalse(du, hn::Ne(outside, hn::Zero(du)));
#endif
    for (; i < n; ++i) any |= static_cast<std::uint64_t>(std::int64_t{p[i]} - first) >= static_cast<std::uint64_t>(count);
    return !any;
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

// LUT and LUTVector, each deciding its loops under its own code.
template <class T>
void LookUpPixels(IntImage<T>& image, T offset, std::span<const T> table, OpCode op) {
    static constexpr const char* kName = "LUT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");

    if constexpr (sizeof(T) == 1) {
        // The table of every value: the same entries, and the same values left unchanged.
        std::uint8_t full[256], missing[256];
        for (int b = 0; b < 256; ++b) {
            const auto v = static_cast<T>(static_cast<std::uint8_t>(b));
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(offset));
            const bool inside = index < static_cast<std::uint64_t>(table.size());
            full[b] = static_cast<std::uint8_t>(inside ? table[index] : v);
            missing[b] = inside ? 0 : 1;
        }
        const std::int64_t count = image.NrPixels();
        auto* bytes = reinterpret_cast<std::uint8_t*>(image.GetFirstPixelPtr());
        std::atomic<bool> anyMissed{false};
        ParallelRanges(UseParallel(op, count), count, [&](std::int64_t begin, std::int64_t end) {
            bool rangeMissed = false;
            KORV_DISPATCH(ByteTableRun)(bytes, begin, end, full, missing, rangeMissed);
            if (rangeMissed) anyMissed.store(true, std::memory_order_relaxed);
        });
        if (anyMissed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
        return;
    }

    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    const T* entries = table.data();
    // 64-bit index: a 32-bit difference of two Int32 values can overflow.
    const auto size = static_cast<std::uint64_t>(table.size());
    const std::int64_t base = offset;
    std::atomic<bool> missed{false};
    ParallelRanges(UseParallel(op, n), n, [&](std::int64_t begin, std::int64_t end) {
        // A range whose pixels all have an entry of a table short enough for the byte shuffles
        // goes through them; one with a pixel outside the table goes pixel by pixel below.
        if constexpr (sizeof(T) == 2) {
            const auto count = static_cast<std::int64_t>(size);
            if (count >= 1 && count <= ordinal_detail::kPermutedWords &&
                KORV_DISPATCH(AllInTable)(pixels + begin, end - begin, offset, count)) {
                return ordinal_detail::LookUpWords(reinterpret_cast<const std::uint16_t*>(entries), count,
                                                   static_cast<std::uint16_t>(offset),
                                                   reinterpret_cast<std::uint16_t*>(pixels + begin), end - begin);
            }
        }
        // Locals: a byte store could alias the captures, which the loop would then reload.
        T* px = pixels;
        const T* table = entries;
        const std::uint64_t count = size;
        const std::int64_t first = base;
        bool rangeMissed = false;
        for (std::int64_t i = begin; i < end; ++i) {
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(px[i]) - first);
            if (index < count) px[i] = table[index];
            else rangeMissed = true;
        }
        if (rangeMissed) missed.store(true, std::memory_order_relaxed);
    });
    if (missed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
}

}  // namespace

template <class T>
void LUT(IntImage<T>& image, T offset, std::span<const T> table) {
    LookUpPixels(image, offset, table, OpCode::LUT);
}

template <class T>
void LUTVector(IntImage<T>& image, T offset, const std::vector<T>& table) {
    LookUpPixels(image, offset, std::span<const T>(table), OpCode::LUTVector);
}

#define KORV_INSTANTIATE(T)                                             \
    template void LUT(IntImage<T>&, T, std::span<const T>);             \
    template void LUTVector(IntImage<T>&, T, const std::vector<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
#endif
