/*
 * Moves images between their pixel buffers and .npy files, without Python. The pixel type picks
 * the path at compile time: arithmetic pixels take the ordinal one, complex and colour pixels the
 * composite one. A read opens the file and parses its header, checks the shape, sizes the image
 * and only then reads the elements straight into its buffer, so a refused file leaves the image as
 * it was. A write derives shape and byte count from the image and hands both to the format layer
 * in one call.
 */
#include "python/npy/npy_image_files.h"

#include <complex>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "python/npy/npy_format.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kRead = "ReadNumPy";

template <class T>
constexpr bool kOrdinal = std::is_arithmetic_v<T>;
template <class T>
constexpr bool kComplex = !std::is_arithmetic_v<T> && requires(T t) { t.imag(); };
// What is neither ordinal nor complex counts as a colour pixel. Size four marks the 8-bit ones
// with their spare byte, which need packing; the others must be exactly three channels long, as
// the static_assert in ReadComposite demands.
template <class T>
constexpr bool kColour888 = !kOrdinal<T> && !kComplex<T> && sizeof(T) == 4;

// The element type of the file and the length of the last axis of a colour or complex array.
template <class T>
struct FileLayout {
    using Element = T;
    static constexpr std::uint32_t kLast = 1;
};
// The three layouts must exclude each other, since a pixel type matching two constrained ones
// would not compile. A complex type names the type of its parts value_type, as std::complex does.
template <class T>
    requires kComplex<T>
struct FileLayout<T> {
    using Element = typename T::value_type;
    static constexpr std::uint32_t kLast = 2;
};
template <class T>
    requires(!kOrdinal<T> && !kComplex<T>)
struct FileLayout<T> {
    using Element = typename T::Channel;
    static constexpr std::uint32_t kLast = 3;
};

// An image of this many rows and values per row; `tooLarge` raises the refusal of a size beyond
// the image limits.
template <class Img, class TooLarge>
void SizeImage(Img& image, std::uint64_t height, std::uint64_t width, TooLarge&& tooLarge) {
    // An extent of zero passes the header parser, so it is refused here, before the limits are
    // looked at.
    if (height == 0 || width == 0) {
        throw Error(kRead, "invalid image size " + std::to_string(height) + " x " + std::to_string(width));
    }
    // The width may be a product of two 32-bit extents, so it is compared unsigned first:
    // 4294967295 * 4294967295 would turn negative in the cast to int64 and look small to a signed
    // test.
    if (width > INT32_MAX || !ImageSizeAllowed(static_cast<std::int64_t>(height), static_cast<std::int64_t>(width),
                                               sizeof(typename Img::PixelType))) {
        // Must throw: a callback that returned would let the refused size go on to the narrowing
        // casts and the resize.
        tooLarge();
    }
    // Every byte of the buffer is read or set below.
    image.ResizeUninitialised(HeightWidth(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)));
}

// Folds the channel axis into the row: a (100, 200, 3) file becomes 100 rows of 600 values with 3
// channels. Only NpyFormatError is rewrapped with the operation prefix; the standard errors of a
// malformed extent pass through unchanged.
template <class Img>
void ReadOrdinal(const std::string& fileName, Img& image) {
    using T = typename Img::PixelType;
    NpyDataFile file;
    try {
        OpenNpyData(fileName, NpyTypestring<T>(), sizeof(T), file);
    } catch (const NpyFormatError& e) {
        throw Error(kRead, e.what());
    }
    const std::vector<std::uint32_t>& shape = file.header.shape;
    if (shape.size() < 2) throw Error(kRead, "np.array must have minimal dimension of 2");
    std::uint64_t channels = 1;
    // A fourth axis is accepted only with extent 1, so (100, 200, 3, 1) reads like (100, 200, 3),
    // while (100, 200, 3, 2) and anything with five axes falls to the refusal. Two axes leave one
    // channel.
    if (shape.size() == 3 || (shape.size() == 4 && shape[3] == 1)) channels = shape[2];
    else if (shape.size() != 2) throw Error(kRead, "invalid shape");
    // Multiplied in 64 bits, where two 32-bit extents cannot overflow. A channel extent of 0 gives
    // width 0 and is refused as an empty image.
    SizeImage(image, shape[0], std::uint64_t{shape[1]} * channels,
              [] { throw Error(kRead, "shape too large for file"); });
    // The channel count is no larger than the width just held to INT32_MAX, so the cast keeps its
    // value.
    image.SetNrChans(static_cast<std::int32_t>(channels));
    // Asks for the whole buffer, not for what the file has left: the zero fill for a cut file is
    // what sets the rest of the uninitialised memory.
    ReadNpyElements(file, image.GetBuf(), static_cast<std::uint64_t>(image.GetBufSize()));
}

// Three bytes a pixel from the file, spread to four with a zero spare byte. The bytes are read
// into the last three quarters of the buffer and spread from the front: pixel k's bytes lie at
// n + 3k, after everything pixels 0 to k - 1 have written.
template <class Img>
void Spread888(Img& image) {
    auto* bytes = static_cast<unsigned char*>(image.GetBuf());
    const std::int64_t n = image.NrPixels();
    for (std::int64_t k = 0; k < n; ++k) {
        const unsigned char* from = bytes + n + 3 * k;
        // Near the end source and target overlap: with n = 4, pixel 3 is read from bytes 13 to 15
        // and written to 12 to 15. Holding all three values first makes the order of the writes
        // below irrelevant.
        const unsigned char c0 = from[0], c1 = from[1], c2 = from[2];
        unsigned char* to = bytes + 4 * k;
        to[0] = c0;
        to[1] = c1;
        to[2] = c2;
        to[3] = 0;
    }
}

// Unlike ReadOrdinal it catches nothing, so format errors reach the caller as bare text. The
// oversize refusal is raised as NpyFormatError to match, while the shape errors carry the prefix.
template <class Img>
void ReadComposite(const std::string& fileName, Img& image) {
    using T = typename Img::PixelType;
    using Layout = FileLayout<T>;
    using E = typename Layout::Element;
    NpyDataFile file;
    OpenNpyData(fileName, NpyTypestring<E>(), sizeof(E), file);
    const std::vector<std::uint32_t>& shape = file.header.shape;
    if (shape.size() != 3) throw Error(kRead, "np.array must have dimension of 3");
    if (shape[2] != Layout::kLast) {
        throw Error(kRead, "np.array must have shape[2] = " + std::to_string(Layout::kLast));
    }
    SizeImage(image, shape[0], shape[1], [] { throw NpyFormatError("shape too large for file"); });
    // Counts what the file stores, without the spare byte: 100 pixels of 8-bit colour are 300
    // bytes in the file and 400 in the buffer.
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(image.NrPixels()) * Layout::kLast * sizeof(E);
    if constexpr (kColour888<T>) {
        // Starting n bytes in leaves the 3n file bytes flush with the end of the 4n-byte buffer,
        // the position Spread888 expects.
        ReadNpyElements(file, static_cast<unsigned char*>(image.GetBuf()) + image.NrPixels(), fileBytes);
        Spread888(image);
    } else {
        // The pixel's channels, or its real and imaginary part, lie in memory as in the file.
        static_assert(sizeof(T) == Layout::kLast * sizeof(E));
        ReadNpyElements(file, image.GetBuf(), fileBytes);
    }
}

template <class Img>
void WriteOrdinal(const std::string& fileName, const Img& image) {
    using T = typename Img::PixelType;
    const std::uint32_t h = static_cast<std::uint32_t>(image.GetHeight());
    const std::uint32_t w = static_cast<std::uint32_t>(image.GetWidth());
    const std::int32_t channels = image.GetNrChans();
    std::vector<std::uint32_t> shape{h, w};
    // Undoes the folding of ReadOrdinal: 600 values per row with 3 channels are written as 200 by
    // 3. A single channel gets no third axis.
    if (channels > 1) shape = {h, w / static_cast<std::uint32_t>(channels), static_cast<std::uint32_t>(channels)};
    // Taken from the extents that go into the header, so the data length agrees with the shape
    // written.
    std::uint64_t count = 1;
    for (const std::uint32_t extent : shape) count *= extent;
    WriteNpyFile(fileName, NpyTypestring<T>(), shape, image.GetBuf(), count * sizeof(T));
}

template <class Img>
void WriteComposite(const std::string& fileName, const Img& image) {
    using T = typename Img::PixelType;
    using Layout = FileLayout<T>;
    using E = typename Layout::Element;
    const std::vector<std::uint32_t> shape{static_cast<std::uint32_t>(image.GetHeight()),
                                           static_cast<std::uint32_t>(image.GetWidth()), Layout::kLast};
    const std::int64_t n = image.NrPixels();
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * Layout::kLast * sizeof(E);
    if constexpr (kColour888<T>) {
        // The image is const, so its pixels are packed in a second buffer of three quarters the
        // size, not in place.
        std::vector<unsigned char> packed(static_cast<std::size_t>(bytes));
        const auto* pixels = static_cast<const unsigned char*>(image.GetBuf());
        // Pixel 2, for example, goes from bytes 8 to 10 of the image to bytes 6 to 8 of the packed
        // block; byte 11, its spare, is dropped.
        for (std::int64_t k = 0; k < n; ++k) std::memcpy(&packed[3 * k], pixels + 4 * k, 3);
        WriteNpyFile(fileName, NpyTypestring<E>(), shape, packed.data(), bytes);
    } else {
        // Written without a copy, which relies on the same equality of pixel and file layout that
        // ReadComposite asserts.
        WriteNpyFile(fileName, NpyTypestring<E>(), shape, image.GetBuf(), bytes);
    }
}

}  // namespace

template <class Img>
void ReadNumPy(const std::string& fileName, Img& image) {
    if constexpr (kOrdinal<typename Img::PixelType>) ReadOrdinal(fileName, image);
    else ReadComposite(fileName, image);
}

template <class Img>
void WriteNumPy(const std::string& fileName, const Img& image) {
    if constexpr (kOrdinal<typename Img::PixelType>) WriteOrdinal(fileName, image);
    else WriteComposite(fileName, image);
}

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid. The typestring alone does not identify a composite file: a complex image of float parts
// is stored with the same one as a FloatImage.
const std::map<std::string, std::string>& NumPyTypeMap() {
    static const std::map<std::string, std::string> kMap{
        {"|u1", "ByteImage"}, {"|i1", "Int8Image"},  {"<i2", "Int16Image"},
        {"<i4", "Int32Image"}, {"<f4", "FloatImage"}, {"<f8", "DoubleImage"},
    };
    return kMap;
}

// The template bodies are visible in this source only, so a class needs a line below before other
// sources can link against its reader and writer.
#define KORV_NPY_IMAGE(Img)                                            \
    template void ReadNumPy<Img>(const std::string&, Img&);            \
    template void WriteNumPy<Img>(const std::string&, const Img&);
KORV_NPY_IMAGE(ByteImage)
KORV_NPY_IMAGE(Int8Image)
KORV_NPY_IMAGE(Int16Image)
KORV_NPY_IMAGE(Int32Image)
KORV_NPY_IMAGE(FloatImage)
KORV_NPY_IMAGE(DoubleImage)
KORV_NPY_IMAGE(ComplexFloatImage)
KORV_NPY_IMAGE(ComplexDoubleImage)
KORV_NPY_IMAGE(RGB888Image)
KORV_NPY_IMAGE(RGB161616Image)
KORV_NPY_IMAGE(HSV888Image)
KORV_NPY_IMAGE(HSV161616Image)
KORV_NPY_IMAGE(YUV888Image)
KORV_NPY_IMAGE(YUV161616Image)
#undef KORV_NPY_IMAGE

}  // namespace QZ_Korvcore_V3
