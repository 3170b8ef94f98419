#include "ops/colour/fast_hsv.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/error.h"
#include "core/library_init.h"
#include "ops/colour/color_space_conversion.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr std::int64_t kEntries = std::int64_t{1} << 24;

// One table: present once `entries` is set, which happens only after the fill is complete,
// so a reader on another thread sees either no table or a whole one.
struct FastTable {
    std::atomic<const std::uint32_t*> entries{nullptr};
    std::mutex building;
};
FastTable rgbTable;
FastTable yuvTable;

// The entry for index c1 x 65536 + c2 x 256 + c3, as the 32-bit word of an HSV888 pixel.
using EntryRule = std::uint32_t (*)(std::uint8_t, std::uint8_t, std::uint8_t);

std::uint32_t Word(const HSV888Pixel& p) {
    std::uint32_t word;
    std::memcpy(&word, &p, sizeof word);
    return word;
}

std::uint32_t RGBEntry(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Word(ConvertRGB888ToHSV888Pixel(RGB888Pixel(r, g, b)));
}

std::uint32_t YUVEntry(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    return Word(ConvertRGB888ToHSV888Pixel(ConvertYUV888ToRGB888Pixel(YUV888Pixel(y, u, v))));
}

const std::uint32_t* Build(FastTable& table, EntryRule rule) {
    if (const std::uint32_t* present = table.entries.load(std::memory_order_acquire)) return present;
    const std::lock_guard lock(table.building);
    if (const std::uint32_t* present = table.entries.load(std::memory_order_relaxed)) return present;
    auto block = std::make_unique<std::uint32_t[]>(kEntries);  // zeroed; an allocation failure leaves it absent
    std::uint32_t* to = block.get();
    // One first channel per piece; every entry is written once, so the threads share nothing.
    ParallelFor(true, 256, [=](std::int64_t c1) {
        std::uint32_t* row = to + (c1 << 16);
        for (int c2 = 0; c2 < 256; ++c2)
            for (int c3 = 0; c3 < 256; ++c3)
                row[(c2 << 8) | c3] = rule(static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(c2),
                                           static_cast<std::uint8_t>(c3));
    });
    AtLibraryExit(FreeFastHSVTables);
    const std::uint32_t* built = block.release();
    table.entries.store(built, std::memory_order_release);
    return built;
}

void Free(FastTable& table) {
    const std::lock_guard lock(table.building);
    delete[] table.entries.exchange(nullptr, std::memory_order_acq_rel);
}

// The common frame of both conversions. The three colour bytes of an 888 pixel, read as one
// little-endian word, are the table index c1 x 65536 + c2 x 256 + c3.
template <class SrcPixel>
void ConvertThroughTable(const ColorImage<SrcPixel>& src, HSV888Image& dest, const char* name, OpCode code,
                         FastTable& table, EntryRule rule) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    const std::uint32_t* entries = Build(table, rule);
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure deferred inside a parallel region
    const auto* from = reinterpret_cast<const unsigned char*>(src.GetFirstPixelPtr());
    auto* to = reinterpret_cast<unsigned char*>(dest.GetFirstPixelPtr());
    const std::int64_t n = src.NrPixels();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            std::uint32_t word;
            std::memcpy(&word, from + 4 * i, 4);
            std::memcpy(to + 4 * i, entries + (word & 0xFFFFFFu), 4);
        }
    });
}

}  // namespace

void FastRGBToHSV(const RGB888Image& src, HSV888Image& dest) {
    ConvertThroughTable(src, dest, "FastRGBToHSV", OpCode::FastRGBToHSV, rgbTable, RGBEntry);
}
void FastYUVToHSV(const YUV888Image& src, HSV888Image& dest) {
    ConvertThroughTable(src, dest, "FastYUVToHSV", OpCode::FastYUVToHSV, yuvTable, YUVEntry);
}

void InitFastRGBToHSV() { Build(rgbTable, RGBEntry); }
void InitFastYUVToHSV() { Build(yuvTable, YUVEntry); }

void FreeFastRGBToHSV() { Free(rgbTable); }
void FreeFastYUVToHSV() { Free(yuvTable); }
void FreeFastHSVTables() {
    FreeFastYUVToHSV();
    FreeFastRGBToHSV();
}

bool FastRGBToHSVPresent() { return rgbTable.entries.load(std::memory_order_acquire) != nullptr; }
bool FastYUVToHSVPresent() { return yuvTable.entries.load(std::memory_order_acquire) != nullptr; }

}  // namespace QZ_Korvcore_V3
