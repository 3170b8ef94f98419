/*
 * Copies images into NumPy arrays of the embedded interpreter and back, finding the arrays by name
 * in the globals of the main module. Going out, the pixel buffer is described by shape and
 * strides, copied by NumPy, bound to the name and then trimmed or reshaped. Coming in, the array
 * is first made one contiguous block, then checked for element size, shape and image limits before
 * the image is resized and filled. Both directions need a started interpreter and find NumPy under
 * the shared name np, so code that rebinds np affects them.
 */
#include "python/py_arrays.h"

#include <pybind11/eval.h>
#include <pybind11/numpy.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "python/py_glue.h"
#include "python/py_interpreter.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kToNp = "PyImageToNp";
constexpr const char* kToImage = "PyNpToImage";

// The element type of a pixel's array and the number of elements a pixel holds (0: one element,
// no own axis). The 8-bit colour pixels carry their spare byte as a fourth element.
template <class T>
struct ArrayLayout {
    using Element = T;
    static constexpr int kPerPixel = 0;
};
// Must not overlap with the colour layout below: a pixel type with both imag() and Channel would
// be ambiguous.
template <class T>
    requires requires(T t) { t.imag(); }
struct ArrayLayout<T> {
    using Element = typename T::value_type;
    static constexpr int kPerPixel = 2;
};
template <class T>
    requires requires { typename T::Channel; }
struct ArrayLayout<T> {
    using Element = typename T::Channel;
    // Gives 4 for a four-byte pixel of one-byte channels and 3 for a six-byte pixel of two-byte
    // ones.
    static constexpr int kPerPixel = sizeof(T) / sizeof(typename T::Channel);
};

template <class E>
py::dtype DtypeOf() {
    // Whether plain char is signed depends on the platform; naming int8 gives the array signed
    // bytes everywhere.
    if constexpr (std::is_same_v<E, char>) return py::dtype::of<std::int8_t>();
    else return py::dtype::of<E>();
}

template <class T>
constexpr bool kOrdinal = std::is_arithmetic_v<T>;
template <class T>
constexpr bool kComplex = requires(T t) { t.imag(); };

// The image size an array asks for, refused before any pixel memory is taken.
void CheckSize(py::ssize_t height, py::ssize_t width, std::int64_t pixelSize) {
    // Tested ahead of the limits, so an empty array gets its own message whatever its other extent
    // is.
    if (height == 0 || width == 0) {
        throw Error(kToImage, "invalid image size " + std::to_string(height) + " x " + std::to_string(width));
    }
    if (!ImageSizeAllowed(height, width, pixelSize)) throw Error(kToImage, ImageTooLargeMessage(height, width));
}

// Slices and transposed arrays have gaps or another order in memory, while PyNpToImage copies one
// block in row order. NumPy hands back an array that already qualifies without copying it.
py::array Contiguous(const py::object& object) { return SharedName("np.ascontiguousarray")(object).cast<py::array>(); }

}  // namespace

template <class Img>
void PyImageToNp(const Img& image, const std::string& npName) {
    CheckPyStarted(kToNp);
    using T = typename Img::PixelType;
    using Layout = ArrayLayout<T>;
    using E = typename Layout::Element;
    const py::ssize_t h = image.GetHeight(), w = image.GetWidth();
    const py::ssize_t pixel = sizeof(T);
    // Strides are in bytes. A row of 5 four-byte colour pixels gives strides 20 and 4, and the
    // channel axis added below gives 1.
    std::vector<py::ssize_t> shape{h, w}, strides{w * pixel, pixel};
    if constexpr (Layout::kPerPixel > 0) {
        shape.push_back(Layout::kPerPixel);
        strides.push_back(sizeof(E));
    }
    // Without a base object NumPy makes its own copy: the array never shares the image's memory.
    py::object array = py::array(DtypeOf<E>(), shape, strides, image.GetBuf());
    const py::dict globals = MainGlobals();
    const py::str name = PyText(npName);
    globals[name] = array;
    // Each step that follows rebinds the name, so a failing one leaves the array of the step before.
    if (image.GetPadChannel()) {
        // Python's [:, :, :3]. The result is a view that keeps the four-byte pixel stride, so the
        // array is not contiguous, one reason why PyNpToImage cannot copy from a bound array
        // directly.
        const py::slice all{py::none(), py::none(), py::none()};
        array = array[py::make_tuple(all, all, py::slice(py::none(), py::int_(3), py::none()))];
        globals[name] = array;
    }
    // A row of 600 values with 3 channels becomes 200 by 3. When the width is no multiple of the
    // channel count, NumPy refuses the reshape and its error ends the call.
    if (const py::ssize_t n = image.GetNrChans(); n >= 2) {
        array = SharedName("np.reshape")(array, py::make_tuple(h, w / n, n));
        globals[name] = array;
    }
}

template <class Img>
void PyNpToImage(const std::string& npName, Img& image) {
    CheckPyStarted(kToImage);
    using T = typename Img::PixelType;
    using Layout = ArrayLayout<T>;
    const py::dict globals = MainGlobals();
    // The name is a plain dictionary key, not an expression, and an unbound one raises Python's
    // KeyError.
    py::array array = Contiguous(globals[PyText(npName)]);
    // Only the size is compared: an int32 array passes for a FloatImage and its bits are then
    // taken as floats.
    if (array.itemsize() != static_cast<py::ssize_t>(sizeof(typename Layout::Element))) {
        throw Error(kToImage, "np.array has wrong type");
    }
    const py::ssize_t dims = array.ndim();
    py::ssize_t width = 0, channels = 1;
    if constexpr (kOrdinal<T>) {
        if (dims < 2) throw Error(kToImage, "np.array must have minimum dimension of 2");
        // Extents after the third must be 1: the image holds three axes, never a cut of more.
        for (py::ssize_t d = 3; d < dims; ++d) {
            if (array.shape(d) != 1) throw Error(kToImage, "invalid shape");
        }
        // An extent of 0 here makes the width 0, which CheckSize refuses.
        if (dims >= 3) channels = array.shape(2);
        // An empty array may carry extents whose product no image could hold.
        if (__builtin_mul_overflow(array.shape(1), channels, &width)) width = PY_SSIZE_T_MAX;
    } else {
        // Colour arrays come without the spare byte, so one with four channels is refused even
        // where the pixel has four bytes.
        constexpr py::ssize_t kLast = kComplex<T> ? 2 : 3;
        if (dims != 3) throw Error(kToImage, "np.array must have dimension of 3");
        if (array.shape(2) != kLast) {
            throw Error(kToImage, "np.array 3rd dimension should be " + std::to_string(kLast));
        }
        // Appends the spare byte as a zero fourth channel, turning (h, w, 3) into (h, w, 4) to
        // match the pixel in memory. It has to follow the test for three channels. The zeros take
        // the array's own dtype, so joining them does not convert the elements.
        if (!kComplex<T> && image.GetPadChannel()) {
            const py::object zeros = SharedName("np.zeros")(
                py::make_tuple(array.shape(0), array.shape(1), 1), array.attr("dtype"));
            array = Contiguous(SharedName("np.concatenate")(py::make_tuple(array, zeros), py::arg("axis") = 2));
        }
        width = array.shape(1);
    }
    const py::ssize_t height = array.shape(0);
    // Comes before the casts to 32 bits and the resize, so a refused array leaves the image
    // untouched.
    CheckSize(height, width, sizeof(T));
    image.ResizeUninitialised(HeightWidth(static_cast<std::int32_t>(height), static_cast<std::int32_t>(width)));
    image.SetNrChans(static_cast<std::int32_t>(channels));
    // For a float array of (100, 200, 3) this is 240000 bytes, as much as 100 rows of 600 floats.
    const std::int64_t bytes = static_cast<std::int64_t>(array.nbytes());
    const std::int64_t size = image.GetBufSize();
    // Bounded by the smaller of the two sizes, so neither block is overrun; a remainder of the
    // uninitialised buffer is zeroed next.
    std::memcpy(image.GetBuf(), array.data(), static_cast<std::size_t>(std::min(bytes, size)));
    if (bytes < size) std::memset(static_cast<char*>(image.GetBuf()) + bytes, 0, static_cast<std::size_t>(size - bytes));
}

// Instantiates both directions for each listed class, as the header holds declarations only.
#define KORV_PY_ARRAYS(Img)                                                  \
    template void PyImageToNp<Img>(const Img&, const std::string&);          \
    template void PyNpToImage<Img>(const std::string&, Img&);
KORV_PY_ARRAYS(ByteImage)
KORV_PY_ARRAYS(Int8Image)
KORV_PY_ARRAYS(Int16Image)
KORV_PY_ARRAYS(Int32Image)
KORV_PY_ARRAYS(FloatImage)
KORV_PY_ARRAYS(DoubleImage)
KORV_PY_ARRAYS(ComplexFloatImage)
KORV_PY_ARRAYS(ComplexDoubleImage)
KORV_PY_ARRAYS(RGB888Image)
KORV_PY_ARRAYS(RGB161616Image)
KORV_PY_ARRAYS(HSV888Image)
KORV_PY_ARRAYS(HSV161616Image)
KORV_PY_ARRAYS(YUV888Image)
KORV_PY_ARRAYS(YUV161616Image)
#undef KORV_PY_ARRAYS

}  // namespace QZ_Korvcore_V3
