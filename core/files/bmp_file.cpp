/*
 * Reads and writes bitmaps by taking the header apart, or putting it together, one byte at a time
 * in little-endian order, so struct padding and host byte order play no part in the header fields.
 * The reader loads the whole file, checks the header and the extent of the rows against its
 * length, and only then resizes the image and copies. The writer builds the header in memory and
 * sends the rows after it. In both directions image row 0 is the top of the picture.
 */
#include "core/files/bmp_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "core/image_size.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kInfoHeaderBytes = 40;
constexpr std::int64_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit. The bytes 36 00 00 00 give 54.
std::uint32_t LoadLE32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t LoadLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void StoreLE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void StoreLE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::vector<std::uint8_t> ReadAll(std::istream& in) {
    std::vector<std::uint8_t> bytes;
    char chunk[1 << 16];
    // The last read normally comes up short and fails the stream, but gcount still tells how many
    // bytes arrived; without that second test the tail would be lost. A file of 70000 bytes
    // arrives as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    return bytes;
}

bool Fail(const char* message) {
    std::cout << "ReadRGB888FromBitmap " << message << std::endl;
    return false;
}

}  // namespace

bool ReadRGB888FromBitmap(RGB888Image& image, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return Fail("Cannot open file");
    const std::vector<std::uint8_t> file = ReadAll(in);
    const auto fileBytes = static_cast<std::int64_t>(file.size());
    const std::uint8_t* data = file.data();

    // Both headers must be present; a shorter info header would put other fields at these offsets.
    if (fileBytes < kHeaderBytes || data[0] != 'B' || data[1] != 'M' || LoadLE32(data + 14) < kInfoHeaderBytes)
        return Fail("Invalid bitmap header");
    // Only BI_RGB (0) passes, so 32-bit files with explicit channel masks are refused as well.
    if (LoadLE32(data + 30) != 0) return Fail("Compressed bitmaps not supported");

    const std::int64_t offset = LoadLE32(data + 10);
    // The cast to int32 restores the sign (0xFFFFFFFE becomes -2), and the 64-bit result lets even
    // the smallest int32 height be negated below without overflow.
    const std::int64_t width = static_cast<std::int32_t>(LoadLE32(data + 18));
    const std::int64_t signedHeight = static_cast<std::int32_t>(LoadLE32(data + 22));
    const int bitCount = LoadLE16(data + 28);
    if (bitCount != 24 && bitCount != 32) return Fail("Unsupported bit depth");

    // A negative height marks a top-down bitmap.
    const bool bottomUp = signedHeight > 0;
    const std::int64_t height = bottomUp ? signedHeight : -signedHeight;
    // Tested with the pixel size in memory, which is larger than the three bytes a 24-bit file
    // uses.
    if (!ImageSizeAllowed(height, width, sizeof(RGB888Pixel))) return Fail("Invalid bitmap header");
    const std::int64_t filePixelBytes = bitCount / 8;
    const std::int64_t rowBytes = width * filePixelBytes;
    // File rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a
    // stride of 16.
    const std::int64_t stride = (rowBytes + 3) / 4 * 4;
    // Every row must lie within the file (the last one need not carry its padding).
    if (offset + stride * (height - 1) + rowBytes > fileBytes) return Fail("Invalid bitmap header");

    // This is the first step that touches the caller's image, so it has to stay behind every
    // header check.
    image.Resize(HeightWidth(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)));
    if (!image.IsInitialised()) return false;  // its allocation error is already deferred
    for (std::int64_t y = 0; y < height; ++y) {
        // With a height of 3, image row 0 of a bottom-up file comes from file row 2.
        const std::int64_t fileRow = bottomUp ? height - 1 - y : y;
        const std::uint8_t* src = data + offset + fileRow * stride;
        RGB888Pixel* dst = &image.PixelAt(0, static_cast<std::int32_t>(y));
        if (bitCount == 32) {
            std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x, src += 3) {
            auto* bytes = reinterpret_cast<std::uint8_t*>(dst + x);
            bytes[0] = src[0];
            bytes[1] = src[1];
            bytes[2] = src[2];
            // A 24-bit file has no fourth byte, so it becomes 0 here, whereas ReadPNG stores 255
            // when there is no alpha.
            bytes[3] = 0;
        }
    }
    return true;
}

bool WriteRGB888ToBitmap(const RGB888Image& image, const std::string& fileName) {
    if (!image.IsInitialised()) return false;
    const std::int64_t imageBytes = image.GetBufSize();
    const std::int64_t fileBytes = kHeaderBytes + imageBytes;
    if (fileBytes > INT64_C(0xFFFFFFFF)) return false;  // the size fields are 32-bit

    std::uint8_t header[kHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    StoreLE32(header + 2, static_cast<std::uint32_t>(fileBytes));
    StoreLE32(header + 10, static_cast<std::uint32_t>(kHeaderBytes));
    std::uint8_t* info = header + kFileHeaderBytes;
    StoreLE32(info + 0, static_cast<std::uint32_t>(kInfoHeaderBytes));
    StoreLE32(info + 4, static_cast<std::uint32_t>(image.GetWidth()));
    StoreLE32(info + 8, static_cast<std::uint32_t>(image.GetHeight()));  // positive: bottom-up
    StoreLE16(info + 12, 1);                                             // planes
    StoreLE16(info + 14, 32);                                            // bits per pixel
    StoreLE32(info + 16, 0);                                             // BI_RGB
    StoreLE32(info + 20, static_cast<std::uint32_t>(imageBytes));
    // Resolutions and colour counts stay 0.

    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    const auto rowBytes = static_cast<std::size_t>(image.GetBytesPerRow());
    // Four-byte pixels make every row a multiple of four long, so no padding is needed. The first
    // short write ends the loop.
    for (std::int32_t y = image.GetHeight() - 1; ok && y >= 0; --y)
        ok = std::fwrite(&image.PixelAt(0, y), 1, rowBytes, file) == rowBytes;
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts because buffered data may only go out then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace QZ_Korvcore_V3
