/*
 * Builds a bitmap as one block of bytes and keeps the latest in process memory. Both image
 * functions pad the row size, get a zeroed block, write the header (and, for 8-bit pixels, the
 * palette), copy the rows in reverse order and hand the block over. The clipboard is locked only
 * while a finished block is moved in or copied out. When allocation fails they return early, so
 * the previous bitmap stays.
 */
#include "ops/display/display_clipboard.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

namespace QZ_Korvcore_V3 {

namespace {

constexpr std::int64_t kInfoHeaderSize = 40;
constexpr std::int64_t kPaletteSize = 256 * 4;
constexpr std::uint32_t kBiRGB = 0;
// Bitmaps of images have fewer than 2^31 pixels of at most 3 bytes, plus row padding.
constexpr std::int64_t kLargestBitmap = std::int64_t{1} << 34;

// The mutex guards bitmap: PutOnClipboard and ClipboardBitmap both hold it while they touch the
// vector.
struct MemoryClipboard {
    std::mutex mutex;
    std::vector<std::uint8_t> bitmap;
};

// The static is built on the first call, and the language makes that safe when several threads
// arrive together.
MemoryClipboard& Clipboard() {
    static MemoryClipboard clipboard;
    return clipboard;
}

// Stands in for the message box: one line on standard error, nobody waits for an answer.
void ReportFailure(const std::string& text) { std::cerr << "Korvsys fatal error: " << text << std::endl; }

// Shifting gives the lowest byte first whatever the host's byte order: 256 in 4 bytes becomes 0,
// 1, 0, 0.
void PutLE(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteInfoHeader(std::uint8_t* at, std::int32_t height, std::int32_t width, std::uint16_t bitCount,
                     std::uint32_t coloursUsed) {
    PutLE(at + 0, kInfoHeaderSize, 4);
    PutLE(at + 4, static_cast<std::uint32_t>(width), 4);
    PutLE(at + 8, static_cast<std::uint32_t>(height), 4);  // positive: rows bottom-up
    PutLE(at + 12, 1, 2);                                   // planes
    PutLE(at + 14, bitCount, 2);
    PutLE(at + 16, kBiRGB, 4);
    PutLE(at + 20, 0, 4);  // image size, may be 0 for BI_RGB
    PutLE(at + 24, 0, 4);  // horizontal resolution
    PutLE(at + 28, 0, 4);  // vertical resolution
    // 256 when a palette follows the header, 0 for 24-bit pixels, which have none.
    PutLE(at + 32, coloursUsed, 4);
    PutLE(at + 36, 0, 4);  // colours important: all
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. A small negative such as -1 gives 0,
// which is why callers test for a negative width themselves and pass -1 as the row size.
std::int64_t PaddedRowSize(std::int64_t rowBytes) { return (rowBytes + 3) / 4 * 4; }

// A zeroed block of headerBytes + height x rowSize bytes, or an empty one after reporting why.
std::vector<std::uint8_t> AllocateBlock(std::int64_t headerBytes, std::int32_t height, std::int64_t rowSize) {
    // Callers read an empty block as failure. The header bytes keep the two apart: an image with
    // no rows still gets a block that is not empty.
    std::vector<std::uint8_t> block;
    const std::int64_t total = headerBytes + static_cast<std::int64_t>(height) * rowSize;
    if (height < 0 || rowSize < 0 || total > kLargestBitmap) {
        ReportFailure("[DisplayImage] GlobalAlloc failed");
        return block;
    }
    try {
        block.assign(static_cast<std::size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        ReportFailure("[DisplayImage] GlobalAlloc failed");
    }
    return block;
}

void PutOnClipboard(std::vector<std::uint8_t> block) {
    MemoryClipboard& clipboard = Clipboard();
    std::lock_guard lock(clipboard.mutex);
    clipboard.bitmap = std::move(block);
}

}  // namespace

void DisplayPic::SetBmiColors(DisplayLUT lut, std::span<std::uint8_t, 1024> palette) {
    auto set = [&](int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        palette[4 * i + 0] = blue;
        palette[4 * i + 1] = green;
        palette[4 * i + 2] = red;
        palette[4 * i + 3] = 0;
    };
    switch (lut) {
        case DisplayLUT::Default:
        case DisplayLUT::Stretch:
        case DisplayLUT::Clip:
        case DisplayLUT::FloatLinear:
        case DisplayLUT::FloatLog:
            for (int i = 0; i < 256; ++i) set(i, i, i, i);
            return;
        case DisplayLUT::Binary:
            set(0, 255, 255, 255);
            for (int i = 1; i < 256; ++i) set(i, 0, 0, 0);
            return;
        case DisplayLUT::Labelled:
            set(0, 255, 255, 255);
            for (int i = 1; i < 256; ++i) {
                // Labels 1, 2 and 3 give 0, 1 and 2, so red, green and blue; label 4 starts again
                // at red.
                const int colour = (i - 1) % 3;
                set(i, colour == 0 ? 255 : 0, colour == 1 ? 255 : 0, colour == 2 ? 255 : 0);
            }
            return;
    }
    // Reached only by a value outside the enum, since every case above returns.
    ReportFailure("[DisplayPic::SetBmiColors] Unknown LUT");
}

void ByteImageToClipboard(DisplayLUT lut, std::int32_t height, std::int32_t width, const unsigned char* pixels) {
    const std::int64_t rowSize = PaddedRowSize(width);
    std::vector<std::uint8_t> block = AllocateBlock(kInfoHeaderSize + kPaletteSize, height, width < 0 ? -1 : rowSize);
    if (block.empty()) return;
    WriteInfoHeader(block.data(), height, width, 8, 256);
    DisplayPic::SetBmiColors(lut, std::span<std::uint8_t, 1024>(block.data() + kInfoHeaderSize, 1024));
    std::uint8_t* rows = block.data() + kInfoHeaderSize + kPaletteSize;
    // The top row goes last: with height 3, y = 0 lands in block row 2. Only width bytes are
    // copied, so the padding keeps its zeros.
    for (std::int64_t y = 0; y < height; ++y)
        std::copy_n(pixels + y * width, width, rows + (height - 1 - y) * rowSize);
    PutOnClipboard(std::move(block));
}

void RGB888ImageToClipboard(std::int32_t height, std::int32_t width, const RGB888Pixel* pixels) {
    // Widened before the multiplication, as 3 * width passes the 32-bit range above 715827882.
    const std::int64_t rowSize = PaddedRowSize(3 * static_cast<std::int64_t>(width));
    std::vector<std::uint8_t> block = AllocateBlock(kInfoHeaderSize, height, width < 0 ? -1 : rowSize);
    if (block.empty()) return;
    WriteInfoHeader(block.data(), height, width, 24, 0);
    std::uint8_t* rows = block.data() + kInfoHeaderSize;
    for (std::int64_t y = 0; y < height; ++y) {
        // For width 2 a row is 8 bytes: 6 of colour, then 2 left at zero.
        std::uint8_t* row = rows + (height - 1 - y) * rowSize;
        const RGB888Pixel* from = pixels + y * width;
        for (std::int64_t x = 0; x < width; ++x) {
            row[3 * x + 0] = from[x].third;  // blue
            row[3 * x + 1] = from[x].second;
            row[3 * x + 2] = from[x].first;  // red
        }
    }
    PutOnClipboard(std::move(block));
}

std::vector<std::uint8_t> ClipboardBitmap() {
    MemoryClipboard& clipboard = Clipboard();
    std::lock_guard lock(clipboard.mutex);
    // The copy is made before the lock is released, so a later put cannot change what the caller
    // holds.
    return clipboard.bitmap;
}

}  // namespace QZ_Korvcore_V3
