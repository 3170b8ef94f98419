// The image stream format: "QZ ", optionally "MC <bands> ", the type name, height and width
// on the header line, the pixel block (binary or text), a line break and the end mark "QZ".

#include "core/image_stream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/image_creator.h"
#include "core/image_size.h"
#include "core/image_type_factory.h"
#include "core/pixel_text.h"
#include "simd/network_order.h"

// Pixels that the format carries "as stored" are little-endian in the format.
static_assert(std::endian::native == std::endian::little);

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kMark = "QZ";
constexpr const char* kMultiChannelMark = "MC";

// In network order only 2- and 4-byte pixels are swapped, as one word; 1-, 6-, 8- and
// 16-byte pixels go as stored whatever the flag says.
template <class T>
inline constexpr bool kSwappedInNetworkOrder = sizeof(T) == 2 || sizeof(T) == 4;

// Swapped pixels pass in pieces of this many bytes: small enough to stay in the cache between
// the transfer and the swap, large enough to keep the transfer in big blocks.
constexpr std::int64_t kSwapChunkBytes = std::int64_t{1} << 19;

// Each pixel of `from` byte-swapped as one word into `to` (which may be `from`), whatever the
// pixel's class.
template <class T>
void CopySwapped(const T* from, T* to, std::int64_t n) {
    static_assert(kSwappedInNetworkOrder<T>);
    NetworkOrderWords<std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>(from, to, n);
}

// What the stream can still deliver, in bytes; -1 when it cannot tell (not seekable).
std::int64_t RemainingBytes(std::istream& is) {
    std::streambuf* sb = is.rdbuf();
    if (sb == nullptr) return -1;
    const std::streampos here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = sb->pubseekoff(0, std::ios::end, std::ios::in);
    sb->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<std::int64_t>(end - here);
}

// The rest of the stream is consumed, as the read it stands for would have done.
void ConsumeRest(std::istream& is) {
    is.ignore(std::numeric_limits<std::streamsize>::max());
    is.setstate(std::ios::eofbit | std::ios::failbit);
}

Image* FailRead(const std::string& operation, const std::string& message) {
    RaiseOrDefer(operation, message);
    return nullptr;
}

// Extracts an int; 0 when none could be read (also when it was out of range).
std::int32_t ReadIntOrZero(std::istream& is) {
    std::int32_t value = 0;
    is >> value;
    return is.fail() ? 0 : value;
}

// The header line: "QZ ", "MC <bands> " for a multi-channel image, the type name, height and
// width, the line break. False when nothing may follow (the error is raised or deferred).
bool WriteHeader(const Image& image, std::ostream& os, const std::string& operation) {
    os << kMark << ' ';
    if (image.GetNrChans() > 1) os << kMultiChannelMark << ' ' << image.GetNrChans() << ' ';
    const std::string typeName = GetImageType(image);
    if (!image.IsInitialised() || image.GetType() == ImageType::None) return false;  // deferred in a parallel region
    os << typeName << ' ';
    if (os.fail()) {
        RaiseOrDefer(operation, "unable to write header ");
        return false;
    }
    os << image.GetHeight() << ' ' << image.GetWidth() << ' ' << '\n' << std::flush;
    if (os.fail()) {
        RaiseOrDefer(operation, "unable to write header");
        return false;
    }
    return true;
}

// The line break and end mark after the pixel block.
constexpr std::int64_t kTrailerSize = 1 + std::char_traits<char>::length(kMark);

}  // namespace

void Image::WriteToStream(std::ostream& os, IOType ioType) const {
    const std::string operation = "Image::WriteToStream";
    if (!WriteHeader(*this, os, operation)) return;
    if (ioType == IOType::AsciiIO) {
        WriteAsciiToStream(os);
    } else {
        WriteBinToStream(os);
        if (os.fail()) return;  // the block has raised (or deferred) its own error
    }
    os << '\n' << std::flush << kMark;
    if (os.fail()) RaiseOrDefer(operation, "unable to write trailer ");
}

std::int64_t BinaryStreamSize(const Image& image) {
    std::ostringstream header;
    if (!WriteHeader(image, header, "Image::WriteToStream")) return 0;
    return static_cast<std::int64_t>(header.str().size()) + image.GetBufSize() + kTrailerSize;
}

Image* Image::ReadFromStream(std::istream& is, IOType ioType) {
    const std::string operation = "Image::ReadFromStream";
    std::string word;
    is >> word;
    if (is.fail() || word != kMark) return FailRead(operation, "invalid start mark:" + word);

    std::int32_t nrChans = 1;
    is >> word;
    if (word == kMultiChannelMark) {
        is >> nrChans;
        is >> word;
    }
    if (is.fail()) return FailRead(operation, "unable to read imageType");
    // A band count below 1 is outside the image model.
    if (nrChans < 1) return FailRead(operation, "invalid channel count:" + std::to_string(nrChans));
    const std::string typeName = word;

    const std::int32_t h = ReadIntOrZero(is);
    if (is.fail() || h < 1) return FailRead(operation, "invalid height:" + std::to_string(h));
    const std::int32_t w = ReadIntOrZero(is);
    if (is.fail() || w < 1) return FailRead(operation, "invalid width:" + std::to_string(w));
    is.ignore(80, '\n');

    // Made empty first, so the size can be checked against the limits and against what the
    // stream still holds before any pixel memory is allocated.
    std::unique_ptr<Image> image(CurrentImageCreator()->Create(typeName, 0, 0));
    if (!image) return nullptr;  // deferred in a parallel region
    const std::int64_t pixelSize = image->PixelSize();
    if (!ImageSizeAllowed(h, w, pixelSize)) return FailRead(operation, ImageTooLargeMessage(h, w));
    const std::int64_t pixels = static_cast<std::int64_t>(h) * w;
    const std::int64_t available = RemainingBytes(is);
    if (available >= 0) {
        // Every text value takes at least one character; the binary block its full size.
        if (ioType == IOType::AsciiIO && available < pixels) {
            ConsumeRest(is);
            return FailRead(operation, "invalid end mark ");
        }
        if (ioType != IOType::AsciiIO && available < pixels * pixelSize) {
            ConsumeRest(is);
            return FailRead("NumImage::ReadBinFromStream", "read error, nr read = " + std::to_string(available));
        }
    }

    // The binary block fills every pixel, and an image whose read fails is dropped: no zeroing.
    if (ioType == IOType::AsciiIO)
        image->Resize(HeightWidth(h, w));
    else
        image->ResizeUninitialised(HeightWidth(h, w));
    if (!image->IsInitialised()) return nullptr;  // deferred allocation failure
    if (ioType == IOType::AsciiIO) {
        image->ReadAsciiFromStream(is);  // a failed value surfaces as the end-mark error
    } else {
        image->ReadBinFromStream(is);
        if (is.fail()) return nullptr;  // deferred in a parallel region
    }
    word.clear();
    is >> word;
    if (word != kMark) return FailRead(operation, "invalid end mark " + word);
    image->NrChans = nrChans;
    return image.release();
}

void Image::WriteToFile(const std::string& fileName, IOType ioType) const {
    const auto mode = ioType == IOType::AsciiIO ? std::ios::out | std::ios::trunc
                                        : std::ios::out | std::ios::trunc | std::ios::binary;
    std::ofstream file(fileName, mode);
    if (!file.is_open()) return RaiseOrDefer("Image::WriteToFile", "unable to open file " + fileName);
    WriteToStream(file, ioType);
    if (file.fail()) return;  // already raised (or deferred)
    // Data still buffered must reach the file, or the write has failed.
    file.close();
    if (file.fail()) RaiseOrDefer("Image::WriteToStream", "unable to write trailer ");
}

Image* Image::ReadFromFile(const std::string& fileName, IOType ioType) {
    const auto mode = ioType == IOType::AsciiIO ? std::ios::in : std::ios::in | std::ios::binary;
    std::ifstream file(fileName, mode);
    if (!file.is_open()) return FailRead("Image::ReadFromFile", "unable to open file " + fileName);
    return ReadFromStream(file, ioType);
}

template <class T>
void NumImage<T>::WriteBinToStream(std::ostream& os) const {
    if constexpr (kSwappedInNetworkOrder<T>) {
        if (networkOrder && nrPixels > 0) {
            // The image itself is never changed by writing; the swapped pixels go out in
            // pieces of a bounded buffer, so a large image needs no copy of its own size.
            constexpr std::int64_t kChunkPixels = kSwapChunkBytes / static_cast<std::int64_t>(sizeof(T));
            std::vector<T> swapped(static_cast<std::size_t>(std::min(nrPixels, kChunkPixels)));
            for (std::int64_t done = 0; done < nrPixels && !os.fail(); done += kChunkPixels) {
                const std::int64_t n = std::min(kChunkPixels, nrPixels - done);
                CopySwapped(firstPixel + done, swapped.data(), n);
                os.write(reinterpret_cast<const char*>(swapped.data()), n * static_cast<std::int64_t>(sizeof(T)));
            }
        } else {
            os.write(static_cast<const char*>(buf), bufSize);
        }
    } else {
        os.write(static_cast<const char*>(buf), bufSize);
    }
    if (os.fail()) RaiseOrDefer(Error("[NumImage::WriteBinToStream] write error"));
}

template <class T>
void NumImage<T>::ReadBinFromStream(std::istream& is) {
    // Pixels to swap are read piece by piece and swapped while the piece is still in the cache.
    bool swap = false;
    if constexpr (kSwappedInNetworkOrder<T>) swap = networkOrder;
    const std::int64_t chunk = swap ? kSwapChunkBytes : std::max<std::int64_t>(bufSize, 1);
    auto* bytes = static_cast<char*>(buf);
    for (std::int64_t done = 0; done < bufSize;) {
        const std::int64_t n = std::min(chunk, bufSize - done);
        is.read(bytes + done, n);
        if (is.fail()) {
            RaiseOrDefer("NumImage::ReadBinFromStream", "read error, nr read = " + std::to_string(done + is.gcount()));
            return;
        }
        if constexpr (kSwappedInNetworkOrder<T>) {
            if (swap) {
                T* piece = firstPixel + done / static_cast<std::int64_t>(sizeof(T));
                CopySwapped(piece, piece, n / static_cast<std::int64_t>(sizeof(T)));
            }
        }
        done += n;
    }
}

template <class T>
void NumImage<T>::WriteAsciiToStream(std::ostream& os) const {
    if (buf == nullptr) return;
    for (std::int32_t y = 0; y < height; ++y) {
        const T* row = firstPixel + static_cast<std::int64_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x) {
            WritePixelValue(os, row[x]);
            os.put(' ');
        }
        if (y + 1 < height) os << '\n' << std::flush;
    }
}

template <class T>
void NumImage<T>::ReadAsciiFromStream(std::istream& is) {
    // Once a value fails the stream stays failed; reading on could change nothing.
    for (std::int64_t i = 0; i < nrPixels && !is.fail(); ++i) ReadPixelValue(is, firstPixel[i]);
}

template <class T>
void NumImage<T>::ReadFromStream(std::istream& is, IOType ioType)
    requires(!std::is_same_v<T, std::complex<float>> && !std::is_same_v<T, std::complex<double>>)
{
    const std::unique_ptr<Image> read(Image::ReadFromStream(is, ioType));
    if (!read) return;  // deferred in a parallel region
    const auto* same = dynamic_cast<const NumImage<T>*>(read.get());
    if (same == nullptr) return RaiseOrDefer("NumImage::ReadFromStream", "not compatible image type");
    Resize(same->GetHeightWidth());
    if (!IsInitialised()) return;  // deferred allocation failure
    CopyPixelsFrom(*same);
    NrChans = same->NrChans;
    padChannel = same->padChannel;
}

template <HeaderlessTextPixel T>
std::ostream& operator<<(std::ostream& os, const NumImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("NumImage::operator<<", "image is not initialised");
        return os;
    }
    const std::int64_t width = image.GetWidth();
    const T* pixels = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        WritePixelValue(os, pixels[i]);
        os.put(' ');
        if ((i + 1) % width == 0) os << '\n' << std::flush;
    }
    return os;
}

template <HeaderlessTextPixel T>
std::istream& operator>>(std::istream& is, NumImage<T>& image) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("NumImage::operator>>", "image is not initialised");
        return is;
    }
    T* pixels = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels() && !is.fail(); ++i) ReadPixelValue(is, pixels[i]);
    return is;
}

#define KORV_INSTANTIATE_PIXEL_BLOCK(T)                                   \
    template void NumImage<T>::ReadAsciiFromStream(std::istream&);       \
    template void NumImage<T>::WriteAsciiToStream(std::ostream&) const;  \
    template void NumImage<T>::ReadBinFromStream(std::istream&);         \
    template void NumImage<T>::WriteBinToStream(std::ostream&) const;
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE_PIXEL_BLOCK)
#undef KORV_INSTANTIATE_PIXEL_BLOCK

#define KORV_FOR_EACH_NONCOMPLEX_PIXEL_TYPE(X)                                                   \
    X(unsigned char) X(char) X(short) X(int) X(float) X(double) X(RGB888Pixel) X(RGB161616Pixel) \
    X(HSV888Pixel) X(HSV161616Pixel) X(YUV888Pixel) X(YUV161616Pixel)
#define KORV_INSTANTIATE_READ_INTO(T) template void NumImage<T>::ReadFromStream(std::istream&, IOType);
KORV_FOR_EACH_NONCOMPLEX_PIXEL_TYPE(KORV_INSTANTIATE_READ_INTO)
#undef KORV_INSTANTIATE_READ_INTO
#undef KORV_FOR_EACH_NONCOMPLEX_PIXEL_TYPE

#define KORV_INSTANTIATE_HEADERLESS(T)                                         \
    template std::ostream& operator<<(std::ostream&, const NumImage<T>&);     \
    template std::istream& operator>>(std::istream&, NumImage<T>&);
KORV_INSTANTIATE_HEADERLESS(short)
KORV_INSTANTIATE_HEADERLESS(int)
KORV_INSTANTIATE_HEADERLESS(float)
KORV_INSTANTIATE_HEADERLESS(double)
KORV_INSTANTIATE_HEADERLESS(std::complex<float>)
KORV_INSTANTIATE_HEADERLESS(std::complex<double>)
KORV_INSTANTIATE_HEADERLESS(RGB888Pixel)
KORV_INSTANTIATE_HEADERLESS(RGB161616Pixel)
KORV_INSTANTIATE_HEADERLESS(HSV888Pixel)
KORV_INSTANTIATE_HEADERLESS(HSV161616Pixel)
KORV_INSTANTIATE_HEADERLESS(YUV888Pixel)
KORV_INSTANTIATE_HEADERLESS(YUV161616Pixel)
#undef KORV_INSTANTIATE_HEADERLESS

}  // namespace QZ_Korvcore_V3
