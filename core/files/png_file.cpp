#include "core/files/png_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "base/error.h"
#include "core/files/png_glue.h"
#include "core/files/png_rows.h"
#include "core/image_classes.h"
#include "core/image_size.h"

namespace QZ_Korvcore_V3 {

namespace {

// deflate cannot expand its input by more than this factor, so a file of n bytes never holds
// more than n times this many bytes of pixel data.
constexpr std::int64_t kMaxDeflateRatio = 1032;

std::uint16_t LoadBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
void StoreBigEndian16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

std::optional<PngLayout> LayoutOfFile(int colorType, int bitDepth) {
    if (bitDepth != 8 && bitDepth != 16) return std::nullopt;
    const int sampleBytes = bitDepth / 8;
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return PngLayout{sampleBytes, 1};
        case PNG_COLOR_TYPE_GRAY_ALPHA: return PngLayout{sampleBytes, 2};
        case PNG_COLOR_TYPE_RGB: return PngLayout{sampleBytes, 3};
        case PNG_COLOR_TYPE_RGB_ALPHA: return PngLayout{sampleBytes, 4};
        default: return std::nullopt;  // palette images
    }
}

// The image a file of this layout is read into (alpha, if any, is dropped or kept in the
// fourth byte of an RGB888Pixel).
std::unique_ptr<Image> NewImageFor(const PngLayout& layout, std::int32_t height, std::int32_t width) {
    if (layout.ColourChannels() == 1) {
        if (layout.sampleBytes == 1) return std::make_unique<ByteImage>(height, width);
        return std::make_unique<Int16Image>(height, width);
    }
    if (layout.sampleBytes == 1) return std::make_unique<RGB888Image>(height, width);
    return std::make_unique<RGB161616Image>(height, width);
}

int ImagePixelBytes(const PngLayout& layout) {
    if (layout.ColourChannels() == 1) return layout.sampleBytes;
    return layout.sampleBytes == 1 ? int{sizeof(RGB888Pixel)} : int{sizeof(RGB161616Pixel)};
}

// The file layout an image is written in; nothing for the types PNG files do not take.
std::optional<PngLayout> LayoutOfImage(const Image& image) {
    switch (image.GetType()) {
        case ImageType::Byte: return PngLayout{1, 1};
        case ImageType::Int16: return PngLayout{2, 1};
        case ImageType::RGB888: return PngLayout{1, 3};
        case ImageType::RGB161616: return PngLayout{2, 3};
        default: return std::nullopt;
    }
}

// One file pixel into one image pixel. PNG keeps R, G, B; our colour pixels keep B, G, R, so
// the colour channels are reversed. 16-bit samples go from big-endian to host order.
void FilePixelToImage(const std::uint8_t* src, std::uint8_t* dst, const PngLayout& layout) {
    const int n = layout.ColourChannels();
    for (int c = 0; c < n; ++c) {
        const int from = n - 1 - c;
        if (layout.sampleBytes == 1) {
            dst[c] = src[from];
        } else {
            const std::uint16_t sample = LoadBigEndian16(src + 2 * from);
            std::memcpy(dst + 2 * c, &sample, 2);
        }
    }
    // The fourth byte of an RGB888Pixel: the file's alpha, else opaque.
    if (n == 3 && layout.sampleBytes == 1) dst[3] = layout.HasAlpha() ? src[3] : 255;
}

// One image pixel into one file pixel, the inverse of FilePixelToImage without alpha.
void ImagePixelToFile(const std::uint8_t* src, std::uint8_t* dst, const PngLayout& layout) {
    const int n = layout.ColourChannels();
    for (int c = 0; c < n; ++c) {
        const int from = n - 1 - c;
        if (layout.sampleBytes == 1) {
            dst[c] = src[from];
        } else {
            std::uint16_t sample;
            std::memcpy(&sample, src + 2 * from, 2);
            StoreBigEndian16(dst + 2 * c, sample);
        }
    }
}

// Pixel data the file cannot possibly deliver is refused before the buffers are allocated.
bool FileCanHold(const std::string& fileName, std::int64_t pixelDataBytes) {
    std::error_code ec;
    const auto fileBytes = std::filesystem::file_size(fileName, ec);
    if (ec) return false;
    const auto limit = static_cast<std::int64_t>(std::min<std::uintmax_t>(fileBytes, INT64_MAX / kMaxDeflateRatio));
    return pixelDataBytes <= limit * kMaxDeflateRatio;
}

}  // namespace

Image* ReadPNG(const std::string& fileName) {
    static const std::string op = "ReadPNG";
    std::int32_t height = 0, width = 0;
    int colorType = 0, bitDepth = 0;
    if (readPNGInfo(height, width, colorType, bitDepth, fileName.c_str()) != 0) {
        RaiseOrDefer(op, "cannot read png file");
        return nullptr;
    }
    const std::optional<PngLayout> layout = LayoutOfFile(colorType, bitDepth);
    if (!layout) {
        RaiseOrDefer(op, "PNG type not supported");
        return nullptr;
    }
    if (!ImageSizeAllowed(height, width, std::max(layout->PixelBytes(), ImagePixelBytes(*layout)))) {
        RaiseOrDefer(op, ImageTooLargeMessage(height, width));
        return nullptr;
    }
    const std::int64_t pixelDataBytes = std::int64_t{height} * width * layout->PixelBytes();
    if (!FileCanHold(fileName, pixelDataBytes)) {
        RaiseOrDefer(op, "error in readRawPNG");
        return nullptr;
    }

    std::unique_ptr<Image> image = NewImageFor(*layout, height, width);
    if (!image->IsInitialised()) return nullptr;  // its allocation error is already deferred
    RowBuffer rows(height, width, *layout);
    if (readRawPNG(rows.RowPointers(), fileName.c_str(), height, width, colorType, bitDepth) != 0) {
        RaiseOrDefer(op, "error in readRawPNG");
        return nullptr;
    }
    PixelSpan span(*image);
    for (std::int64_t i = 0; i < image->NrPixels(); ++i, rows.Advance(), span.Advance())
        FilePixelToImage(rows.Current(), span.Current(), *layout);
    return image.release();
}

void WritePNG(const Image& image, const std::string& fileName) {
    static const std::string op = "WritePNG";
    if (!image.IsInitialised()) {
        RaiseOrDefer(op, "image is not initialised");
        return;
    }
    const std::optional<PngLayout> layout = LayoutOfImage(image);
    if (!layout) {
        RaiseOrDefer(op, "image type not supported");
        return;
    }
    RowBuffer rows(image.GetHeight(), image.GetWidth(), *layout);
    ConstPixelSpan span(image);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i, rows.Advance(), span.Advance())
        ImagePixelToFile(span.Current(), rows.Current(), *layout);
    const int colorType = layout->ColourChannels() == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    if (writeRawPNG(rows.RowPointers(), image.GetHeight(), image.GetWidth(), colorType,
                    8 * layout->sampleBytes, fileName.c_str()) != 0)
        RaiseOrDefer(op, "write not successfull");
}

}  // namespace QZ_Korvcore_V3
