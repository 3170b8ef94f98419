#pragma once
// The two views PNG pixel data passes through: a RowBuffer (one allocation per row plus the
// row-pointer array libpng reads into and writes from) and a PixelSpan over an image's own
// contiguous buffer. Each has a cursor that walks one pixel at a time in row-major order.

#include <cstdint>
#include <memory>

#include "core/image.h"

namespace QZ_Korvcore_V3 {

// The pixel layout of a PNG file: bytes per sample (1 or 2) and samples per pixel (1 to 4).
struct PngLayout {
    int sampleBytes = 1;
    int channels = 1;
    int PixelBytes() const { return sampleBytes * channels; }
    // Grey (1, 2 channels) or colour (3, 4): the channels that reach an image.
    int ColourChannels() const { return channels <= 2 ? 1 : 3; }
    bool HasAlpha() const { return channels == 2 || channels == 4; }
};

class RowBuffer {
public:
    // Allocates zeroed rows; height, width and the row size must already be checked.
    RowBuffer(std::int32_t height, std::int32_t width, const PngLayout& layout);

    std::uint8_t** RowPointers() const { return store_->pointers.get(); }
    const PngLayout& Layout() const { return layout_; }

    void Rewind();
    std::uint8_t* Current() const { return element_; }
    void Advance();

private:
    // Shared by every copy of the buffer; the last owner frees every row, then the array.
    struct Store {
        std::int32_t nrRows = 0;
        std::unique_ptr<std::uint8_t*[]> pointers;
        Store() = default;
        Store(const Store&) = delete;
        Store& operator=(const Store&) = delete;
        ~Store();
    };

    std::shared_ptr<Store> store_;
    PngLayout layout_;
    std::int32_t width_ = 0;
    std::uint8_t* element_ = nullptr;
    std::int32_t column_ = 0;
    std::int32_t row_ = 0;
};

// A non-owning view of an image's pixel buffer, one pixel (PixelSize bytes) per step.
template <class Byte>
class PixelSpanOf {
public:
    template <class Img>
    explicit PixelSpanOf(Img& image)
        : first_(static_cast<Byte*>(image.GetBuf())), stride_(image.PixelSize()), current_(first_) {}

    void Rewind() { current_ = first_; }
    Byte* Current() const { return current_; }
    void Advance() { current_ += stride_; }

private:
    Byte* first_;
    int stride_;
    Byte* current_;
};

using PixelSpan = PixelSpanOf<std::uint8_t>;
using ConstPixelSpan = PixelSpanOf<const std::uint8_t>;

}  // namespace QZ_Korvcore_V3
