#pragma once
// Image: the abstract base of every image. NumImage<T>: the pixel storage of one pixel type,
// one contiguous, unpadded, row-ordered buffer from the C heap, owned by the image.

#include <complex>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

#include "core/image_io.h"
#include "core/pixels.h"

namespace QZ_Korvcore_V3 {

struct Coord2D;
struct XYCoord;

struct HeightWidth {
    std::int32_t height = 0;
    std::int32_t width = 0;
    HeightWidth() = default;
    HeightWidth(std::int32_t h, std::int32_t w) : height(h), width(w) {}
};

// The fourteen image types, in the order of their type names.
enum class ImageType : int {
    Byte, Int8, Int16, Int32, Float, Double, ComplexFloat, ComplexDouble,
    RGB888, RGB161616, HSV888, HSV161616, YUV888, YUV161616,
    None  // a storage or family class that is none of the fourteen
};

class Image {
public:
    Image();
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool IsInitialised() const { return buf != nullptr; }
    bool SameHeightWidth(const Image& other) const {
        return height == other.height && width == other.width;
    }
    bool SameHeightWidth(std::int32_t h, std::int32_t w) const { return height == h && width == w; }
    // True when the point lies on the image: 0 <= x < width and 0 <= y < height (NaN never does).
    bool IsInImage(const Coord2D& c) const;
    bool IsInImage(const XYCoord& c) const;

    std::int32_t GetHeight() const { return height; }
    std::int32_t GetWidth() const { return width; }
    HeightWidth GetHeightWidth() const { return {height, width}; }
    std::int32_t GetBytesPerRow() const { return bytesPerRow; }
    std::int64_t GetBufSize() const { return bufSize; }
    std::int64_t NrPixels() const { return nrPixels; }
    std::int32_t GetNrChans() const { return NrChans; }
    void SetNrChans(std::int32_t n) { NrChans = n; }
    bool GetPadChannel() const { return padChannel; }
    void* GetBuf() { return buf; }
    const void* GetBuf() const { return buf; }
    // False while the pixel block belongs to someone else (an OpenCL buffer the image is pinned
    // in): the image never frees such a block, and a new block it allocates is its own again.
    bool OwnsBuf() const { return ownsBuf; }

    // The run-time image type; None for classes that are not one of the fourteen.
    virtual ImageType GetType() const { return ImageType::None; }
    virtual int PixelSize() const = 0;
    virtual bool GetNetworkOrder() const = 0;

    virtual void Free() = 0;
    virtual Image* Clone(bool copyPixels) const = 0;
    // The pixel block of the image stream format; the readers fill an image already sized.
    virtual void ReadAsciiFromStream(std::istream& is) = 0;
    virtual void WriteAsciiToStream(std::ostream& os) const = 0;
    virtual void ReadBinFromStream(std::istream& is) = 0;
    virtual void WriteBinToStream(std::ostream& os) const = 0;
    virtual void Resize(const HeightWidth& hw) = 0;
    // Resize for outputs that write every pixel before anything reads one (see NumImage).
    virtual void ResizeUninitialised(const HeightWidth& hw) = 0;
    // Makes `newBuf` the pixel block of h x w pixels, freeing the old block first when `freeOld`
    // is set and the image owns it. The image owns the new block unless `owned` is false.
    virtual void SetBuf(void* newBuf, std::int32_t h, std::int32_t w, bool freeOld, bool owned = true) = 0;

    // The image stream format: header, pixel block in the form the caller names, end mark.
    void WriteToStream(std::ostream& os, IOType ioType) const;
    // A new image of the type named in the stream, owned by the caller.
    static Image* ReadFromStream(std::istream& is, IOType ioType);
    void WriteToFile(const std::string& fileName, IOType ioType) const;
    static Image* ReadFromFile(const std::string& fileName, IOType ioType);

protected:
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t bytesPerRow = 0;
    std::int64_t bufSize = 0;
    std::int64_t nrPixels = 0;
    std::int32_t NrChans = 1;
    bool padChannel = false;
    bool ownsBuf = true;
    void* buf = nullptr;
};

// A zeroed block of `bytes` bytes, placed as the images' own blocks are, that SetBuf can give an
// image as its own; null when memory is short.
void* NewPixelBlock(std::size_t bytes);

template <class T>
class NumImage : public Image {
public:
    using PixelType = T;

    NumImage() { InitForNewImage(0, 0); }
    explicit NumImage(const HeightWidth& hw) { InitForNewImage(hw.height, hw.width); }
    NumImage(std::int32_t h, std::int32_t w) { InitForNewImage(h, w); }
    NumImage(const NumImage& src);
    ~NumImage() override;

    NumImage& operator=(const NumImage& src);
    bool operator==(const NumImage& other) const;
    bool operator!=(const NumImage& other) const { return !(*this == other); }

    int PixelSize() const override { return static_cast<int>(sizeof(T)); }
    bool GetNetworkOrder() const override { return networkOrder; }

    T* GetFirstPixelPtr() { return firstPixel; }
    const T* GetFirstPixelPtr() const { return firstPixel; }
    T* GetLastPixelPtr() { return lastPixel; }
    const T* GetLastPixelPtr() const { return lastPixel; }
    // Pixel (x, y): column x, row y. No bounds check.
    T& PixelAt(std::int32_t x, std::int32_t y) { return firstPixel[static_cast<std::int64_t>(y) * width + x]; }
    const T& PixelAt(std::int32_t x, std::int32_t y) const {
        return firstPixel[static_cast<std::int64_t>(y) * width + x];
    }

    void Free() override;
    Image* Clone(bool copyPixels) const override;
    void ReadAsciiFromStream(std::istream& is) override;
    void WriteAsciiToStream(std::ostream& os) const override;
    void ReadBinFromStream(std::istream& is) override;
    void WriteBinToStream(std::ostream& os) const override;
    void Resize(const HeightWidth& hw) override;
    // For outputs that write every pixel before anything reads one: takes the size like Resize,
    // but a new buffer is not zeroed and a buffer of the same pixel count is kept. Any path that
    // may leave pixels unwritten must use Resize instead.
    void ResizeUninitialised(const HeightWidth& hw) override;
    void SetBuf(void* newBuf, std::int32_t h, std::int32_t w, bool freeOld, bool owned = true) override;
    virtual void ResizeWithSettings(const HeightWidth& hw, const NumImage& settings);

    // Reads one image of the stream format into this image: size, pixels, NrChans and
    // padChannel; fails with "not compatible image type" for another pixel type.
    void ReadFromStream(std::istream& is, IOType ioType)
        requires(!std::is_same_v<T, std::complex<float>> && !std::is_same_v<T, std::complex<double>>);

protected:
    // Sets the size fields and allocates a buffer, zeroed unless the caller writes every pixel
    // first; does not release an old one.
    void InitForNewImage(std::int32_t h, std::int32_t w, bool zeroed = true);
    void CopyPixelsFrom(const NumImage& src);
    void FreeOwnBuffer();

    bool networkOrder = false;
    T* firstPixel = nullptr;
    T* lastPixel = nullptr;
};

// The pixel types; each has exactly one image class among the fourteen.
#define KORV_FOR_EACH_PIXEL_TYPE(X)                                                        \
    X(unsigned char) X(char) X(short) X(int) X(float) X(double) X(std::complex<float>)     \
    X(std::complex<double>) X(RGB888Pixel) X(RGB161616Pixel) X(HSV888Pixel)                \
    X(HSV161616Pixel) X(YUV888Pixel) X(YUV161616Pixel)

#define KORV_EXTERN_NUMIMAGE(T) extern template class NumImage<T>;
KORV_FOR_EACH_PIXEL_TYPE(KORV_EXTERN_NUMIMAGE)
#undef KORV_EXTERN_NUMIMAGE

}  // namespace QZ_Korvcore_V3
