// Point operations beside OpenCV: image arithmetic and logic in place, operations with one
// value, filling, copying, conversions between pixel types and clipping. Both sides work in
// place where ours does (cv::add(a, b, a)), so they move the same bytes.
#include <opencv2/core.hpp>

#include <type_traits>

#include <tuple>

#include "bench/bench_cv.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/convert/convert.h"
#include "ops/ordinal/point_operations.h"

namespace korv_bench {
namespace {

// Pairs each image operation with the OpenCV call that does the same work and passes both to
// Compare, under the name of the pixel type. A function template makes two setup lambdas, ours and
// the reference; given a side, each makes its images and returns a body holding just the
// operation, so building images stays out of the repeated work. The bodies own their images and
// copy what they use of the local tables, so they stay valid after the template returns. The Cv
// functions below give the OpenCV calls one signature, source first and target second, to fit one
// function pointer. main makes the comparisons first and then enters Main.
void CvAdd(const cv::Mat& a, cv::Mat& t) {
    cv::add(t, a, t);
}
// The target is the left operand, as in t -= a; swapping the two would compute a - t.
void CvSubtract(const cv::Mat& a, cv::Mat& t) {
    cv::subtract(t, a, t);
}
void CvMultiply(const cv::Mat& a, cv::Mat& t) {
    cv::multiply(t, a, t);
}
// The target is the dividend. With a source of 1 the quotient is the target itself, so rounding of
// integer quotients plays no part.
void CvDivide(const cv::Mat& a, cv::Mat& t) {
    cv::divide(t, a, t);
}
// With a source of 1 only the lowest bit survives: 6 becomes 0 and 7 becomes 1, and later runs
// leave that unchanged.
void CvAnd(const cv::Mat& a, cv::Mat& t) {
    cv::bitwise_and(t, a, t);
}
void CvOr(const cv::Mat& a, cv::Mat& t) {
    cv::bitwise_or(t, a, t);
}
// With a source of 1 each run flips the lowest bit: 6 becomes 7, and the next run brings back 6.
void CvXor(const cv::Mat& a, cv::Mat& t) {
    cv::bitwise_xor(t, a, t);
}

// target op= source; the source is 1 everywhere, so repeated runs neither overflow into
// infinities nor sink into denormals.
template <class Img>
void ImageArithmetic() {
    using T = typename Img::PixelType;
    // Plain function pointers are enough here because the lambdas in the table capture nothing.
    struct Row {
        const char* op;
        void (*ours)(Img&, const Img&);
        const char* cvName;
        void (*cv)(const cv::Mat&, cv::Mat&);
    };
    // A vector and not an array, because integer pixel types append three more rows below.
    std::vector<Row> rows = {
        {"image += image", [](Img& t, const Img& s) { t += s; }, "cv::add", CvAdd},
        {"image -= image", [](Img& t, const Img& s) { t -= s; }, "cv::subtract", CvSubtract},
        {"image *= image", [](Img& t, const Img& s) { t *= s; }, "cv::multiply", CvMultiply},
        {"image /= image", [](Img& t, const Img& s) { t /= s; }, "cv::divide", CvDivide},
    };
    // The branch is discarded at compile time for float and double, so the bitwise operators need
    // not exist for those images.
    if constexpr (std::is_integral_v<T>) {
        rows.push_back({"image &= image", [](Img& t, const Img& s) { t &= s; }, "cv::bitwise_and", CvAnd});
        rows.push_back({"image |= image", [](Img& t, const Img& s) { t |= s; }, "cv::bitwise_or", CvOr});
        rows.push_back({"image ^= image", [](Img& t, const Img& s) { t ^= s; }, "cv::bitwise_xor", CvXor});
    }
    for (const Row& row : rows) {
        // The row is copied into the closure because rows ends with this function; a reference to
        // it would dangle.
        auto ours = [row](int side, int) -> Body {
            auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 1, 1);
            return [=] { row.ours(*target, *source); };
        };
        auto ref = [row](int side, int) -> Body {
            auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 1, 1);
            // The body names only s and t, so [=] alone would not capture the two image pointers;
            // held keeps the pixels alive behind the matrices. mutable is needed because the row's
            // function takes its target as a non-const reference.
            return [=, held = std::tuple(target, source), t = MatOf(*target), s = MatOf(*source)]() mutable {
                row.cv(s, t);
            };
        };
        Compare(row.op, TypeName<Img>(), Ours(ours), {Cv(row.cvName, ref)});
    }
}

// target op= value, with the value 1 (unsigned) or -1, for the same reason.
template <class Img>
void ValueArithmetic() {
    using T = typename Img::PixelType;
    // An unsigned type cannot hold -1: in a byte it would turn into 255. For signed types -1 flips
    // the sign on each run, 5 to -5 and back to 5, so the magnitudes do not grow.
    const T value = static_cast<T>(std::is_unsigned_v<T> ? 1 : -1);
    struct Row {
        const char* op;
        void (*ours)(Img&, T);
        const char* cvName;
        void (*cv)(cv::Mat&, double);
    };
    // cv::Scalar::all puts the value in all four channels, where cv::Scalar(v) would set the first
    // and leave the others 0.
    const Row rows[] = {
        {"image /= value", [](Img& t, T v) { t /= v; }, "cv::divide(Scalar)",
         [](cv::Mat& t, double v) { cv::divide(t, cv::Scalar::all(v), t); }},
        {"image *= value", [](Img& t, T v) { t *= v; }, "cv::multiply(Scalar)",
         [](cv::Mat& t, double v) { cv::multiply(t, cv::Scalar::all(v), t); }},
    };
    for (const Row& row : rows) {
        auto ours = [row, value](int side, int) -> Body {
            auto target = Pattern<Img>(side, side);
            return [=] { row.ours(*target, value); };
        };
        // The value goes to OpenCV as a double, which holds both 1 and -1 exactly.
        auto ref = [row, value](int side, int) -> Body {
            auto target = Pattern<Img>(side, side);
            return
                [=, held = std::tuple(target), t = MatOf(*target)]() mutable { row.cv(t, static_cast<double>(value)); };
        };
        Compare(row.op, TypeName<Img>(), Ours(ours), {Cv(row.cvName, ref)});
    }
}

// The value of every channel; the pad byte of an 888 pixel is written too, as ours does.
template <class T>
cv::Scalar ScalarOf(const T& v) {
    // Colour pixels are told from plain numbers by their nested ColorModel type; for a number the
    // requires test is simply false, not an error. Colour components go in reverse, third into
    // channel 0 and first into channel 2, while a number such as 7 becomes (7, 7, 7, 7).
    if constexpr (requires { typename T::ColorModel; })
        return cv::Scalar(v.third, v.second, v.first, 0);
    else
        return cv::Scalar::all(static_cast<double>(v));
}

template <class Img>
void Fill() {
    using T = typename Img::PixelType;
    const T value = Uniform<T>(7);
    auto ours = [value](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { SetAllPixels(*image, value); };
    };
    auto ref = [value](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable { m.setTo(ScalarOf(value)); };
    };
    Compare("SetAllPixels", TypeName<Img>(), Ours(ours), {Cv("cv::Mat::setTo", ref)});
}

// Both images have the same size and type, so cv::Mat::copyTo writes into the existing pixels of
// dst and allocates nothing.
template <class Img>
void Copy() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
        return [=] { *dst = *src; };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable { s.copyTo(d); };
    };
    Compare("image = image", TypeName<Img>(), Ours(ours), {Cv("cv::Mat::copyTo", ref)});
}

template <class Src, class Dst>
void Conversion() {
    auto ours = [](int side, int) -> Body {
        auto [src, dst] = ConversionImages<Src, Dst>(side);
        return [=] { Convert(*src, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto [src, dst] = ConversionImages<Src, Dst>(side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            // The type given must be the one d already has: convertTo reallocates its target when
            // the type differs, and the result would then miss the pixels of dst.
            s.convertTo(d, kCvType<typename Dst::PixelType>);
        };
    };
    Compare("Convert", TypeName<Src>() + "->" + TypeName<Dst>(), Ours(ours), {Cv("cv::Mat::convertTo", ref)});
}

// Pixels below 50 become 50, above 150 become 150.
template <class Img>
void ClipValues() {
    using T = typename Img::PixelType;
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { ClipPixelValue(*image, T(50), T(150)); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            // Raising comes first, then lowering: 20 becomes 50 and stays, 200 stays and becomes
            // 150, 100 passes both unchanged. The first run already clips the image, so later runs
            // of this body find nothing left to change.
            cv::max(m, 50.0, m);
            cv::min(m, 150.0, m);
        };
    };
    Compare("ClipPixelValue", TypeName<Img>(), Ours(ours), {Cv("cv::max + cv::min", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    using Arithmetic = Images<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage>;
    ForEach(Arithmetic{}, []<class Img>() { ImageArithmetic<Img>(); });
    ForEach(Arithmetic{}, []<class Img>() { ValueArithmetic<Img>(); });
    // RGB888Image is the type here that takes the colour branch of ScalarOf.
    ForEach(Images<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, RGB888Image>{},
            []<class Img>() { Fill<Img>(); });
    ForEach(Images<ByteImage, FloatImage, DoubleImage, RGB888Image>{}, []<class Img>() { Copy<Img>(); });
    // The pairs cover widening, as from byte to float, and narrowing, as from double to 32-bit
    // integer.
    Conversion<ByteImage, FloatImage>();
    Conversion<FloatImage, ByteImage>();
    Conversion<Int16Image, FloatImage>();
    Conversion<FloatImage, Int32Image>();
    Conversion<ByteImage, Int16Image>();
    Conversion<DoubleImage, FloatImage>();
    Conversion<Int32Image, DoubleImage>();
    Conversion<DoubleImage, Int32Image>();
    Conversion<Int16Image, ByteImage>();
    // Both bounds, 50 and 150, fit the pixel type of each image listed, bytes included.
    ForEach(Images<ByteImage, Int16Image, FloatImage>{}, []<class Img>() { ClipValues<Img>(); });
    return Main(argc, argv);
}
