// The colour and complex kernels of +=, -= and *= against a plain scalar reference, in the image
// and the value form, on one thread and on all threads: every pair of 8-bit channel values, random
// 16-bit channels with their edges, random complex numbers with infinities and NaN. Bit-identical
// (a NaN as any NaN); the fourth byte of an 888 pixel is the target's. Image widths leave pixels
// after the last whole run of the vector loops.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "tests/core/colour_channel_rule.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

enum class PointOp { Plus, Minus, Multiply };
constexpr PointOp kPointOps[] = {PointOp::Plus, PointOp::Minus, PointOp::Multiply};

int ExactOf(PointOp op, int x, int y) {
    return op == PointOp::Plus ? x + y : op == PointOp::Minus ? x - y : x * y;
}

// One channel as the colour rules keep it.
template <class P>
typename P::Channel ReferenceChannel(PointOp op, int x, int y, bool hue) {
    return korv_test::KeptChannel<P>(ExactOf(op, x, y), hue);
}

template <class P>
P ReferencePixel(PointOp op, const P& x, const P& y) {
    constexpr bool kHsv = std::is_same_v<typename P::ColorModel, HSVModel>;
    P r = x;  // keeps the fourth byte of an 888 pixel
    r.first = ReferenceChannel<P>(op, x.first, y.first, kHsv);
    r.second = ReferenceChannel<P>(op, x.second, y.second, false);
    r.third = ReferenceChannel<P>(op, x.third, y.third, false);
    return r;
}

template <class T>
T ReferenceComplex(PointOp op, const T& x, const T& y) {
    const auto a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
    if (op == PointOp::Plus) return T(a + c, b + d);
    if (op == PointOp::Minus) return T(a - c, b - d);
    return T(a * c - b * d, a * d + b * c);
}

template <class Img, class T>
void Apply(PointOp op, Img& target, const T& source) {
    if (op == PointOp::Plus) target += source;
    else if (op == PointOp::Minus) target -= source;
    else target *= source;
}

// Bit-identical; a NaN part matches any NaN (which operand's NaN survives is the processor's).
template <class T>
bool SameBits(const T& a, const T& b) {
    if constexpr (requires { a.real(); }) {
        auto same = [](auto x, auto y) { return (x != x && y != y) || std::memcmp(&x, &y, sizeof x) == 0; };
        return same(a.real(), b.real()) && same(a.imag(), b.imag());
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

template <class Img>
Img ImageOf(const std::vector<typename Img::PixelType>& pixels) {
    Img img(1, static_cast<std::int32_t>(pixels.size()));
    std::memcpy(img.GetFirstPixelPtr(), pixels.data(), pixels.size() * sizeof(pixels[0]));
    return img;
}

// Pixel i of target op= pixel i of source (the image form) and every target pixel op= each of
// `values` (the value form), each element against `reference`, serial and on all threads.
template <class Img, class Reference>
void CheckAgainstReference(const std::vector<typename Img::PixelType>& targets,
                           const std::vector<typename Img::PixelType>& sources,
                           const std::vector<typename Img::PixelType>& values, Reference reference) {
    using T = typename Img::PixelType;
    for (PointOp op : kPointOps) {
        // The reference once per op, for both modes.
        std::vector<T> byImage(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i) byImage[i] = reference(op, targets[i], sources[i]);
        std::vector<std::vector<T>> byValues(values.size(), std::vector<T>(targets.size()));
        for (std::size_t k = 0; k < values.size(); ++k)
            for (std::size_t i = 0; i < targets.size(); ++i) byValues[k][i] = reference(op, targets[i], values[k]);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            Img img = ImageOf<Img>(targets);
            Apply(op, img, ImageOf<Img>(sources));
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const T expected = byImage[i];
                if (!SameBits(img.GetFirstPixelPtr()[i], expected)) {
                    ADD_FAILURE() << "image form, op " << static_cast<int>(op) << ", pixel " << i << ": "
                                  << ::testing::PrintToString(img.GetFirstPixelPtr()[i]) << " for "
                                  << ::testing::PrintToString(expected);
                    return;
                }
            }
            for (std::size_t k = 0; k < values.size(); ++k) {
                Img byValue = ImageOf<Img>(targets);
                Apply(op, byValue, values[k]);
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    if (!SameBits(byValue.GetFirstPixelPtr()[i], byValues[k][i])) {
                        ADD_FAILURE() << "value form, op " << static_cast<int>(op) << ", pixel " << i;
                        return;
                    }
                }
            }
        }
    }
}

template <class Img>
class ColourKernelTest : public ::testing::Test {};
using ColourImageClasses =
    ::testing::Types<RGB888Image, HSV888Image, YUV888Image, RGB161616Image, HSV161616Image, YUV161616Image>;
TYPED_TEST_SUITE(ColourKernelTest, ColourImageClasses);

TYPED_TEST(ColourKernelTest, EveryChannelAgainstThePlainRules) {
    using P = typename TypeParam::PixelType;
    using C = typename P::Channel;
    std::mt19937 gen(11);
    std::vector<P> targets, sources;
    auto pixel = [](int first, int second, int third) {
        return P(static_cast<C>(first), static_cast<C>(second), static_cast<C>(third));
    };
    if constexpr (sizeof(C) == 1) {
        // Every (x, y) pair in each channel, each channel walking the pairs in its own order;
        // the fourth bytes random.
        for (int i = 0; i < 65536 + 13; ++i) {
            const int k = i % 65536;
            const int k2 = (k * 7 + 3) % 65536, k3 = (k * 31 + 17) % 65536;
            P x = pixel(k >> 8, k2 >> 8, k3 >> 8), y = pixel(k & 0xFF, k2 & 0xFF, k3 & 0xFF);
            x.pad = static_cast<std::uint8_t>(gen());
            y.pad = static_cast<std::uint8_t>(gen());
            targets.push_back(x);
            sources.push_back(y);
        }
    } else {
        const std::vector<int> edges = {0, 1, -1, 2, -2, 181, -182, 32766, 32767, -32767, -32768, 255, 256};
        std::uniform_int_distribution<int> any(-32768, 32767);
        auto channel = [&](std::size_t i) { return i < edges.size() * edges.size() ? 0 : any(gen); };
        for (std::size_t i = 0; i < 40000 + 7; ++i) {
            const bool edge = i < edges.size() * edges.size();
            const int e1 = edges[i % edges.size()], e2 = edges[(i / edges.size()) % edges.size()];
            targets.push_back(edge ? pixel(e1, e2, e1) : pixel(channel(i), channel(i), channel(i)));
            sources.push_back(edge ? pixel(e2, e1, e2) : pixel(channel(i), channel(i), channel(i)));
        }
    }
    std::vector<P> values = {pixel(0, 0, 0), sources[5], sources[77], sources[12345]};
    if constexpr (sizeof(C) == 1) values[1].pad = 0xA5;
    CheckAgainstReference<TypeParam>(targets, sources, values,
                                     [](PointOp op, const P& x, const P& y) { return ReferencePixel(op, x, y); });
}

// The 16-bit hue where sums and differences leave the 16-bit range and come near the multiples
// of 32767: every target value against divisors of the wrap's edges, all three channels alike.
TEST(HueKernelTest, EveryTargetValueAgainstTheWrapEdges) {
    using P = HSV161616Pixel;
    const std::vector<int> ys = {0,     1,     -1,     2,      3,      -3,     32765,  32766,
                                 32767, -32765, -32766, -32767, -32768, 16384, -16385, -2};
    std::vector<P> targets, sources;
    for (const int y : ys)
        for (int x = -32768; x <= 32767; ++x) {
            targets.emplace_back(static_cast<std::int16_t>(x), static_cast<std::int16_t>(x), static_cast<std::int16_t>(x));
            sources.emplace_back(static_cast<std::int16_t>(y), static_cast<std::int16_t>(y), static_cast<std::int16_t>(y));
        }
    const std::vector<P> values = {sources[65536 * 8], sources[65536 * 12], sources[65536 * 5]};
    CheckAgainstReference<HSV161616Image>(targets, sources, values,
                                          [](PointOp op, const P& x, const P& y) { return ReferencePixel(op, x, y); });
}

template <class Img>
class ComplexKernelTest : public ::testing::Test {};
using ComplexImageClasses = ::testing::Types<ComplexFloatImage, ComplexDoubleImage>;
TYPED_TEST_SUITE(ComplexKernelTest, ComplexImageClasses);

TYPED_TEST(ComplexKernelTest, PartsAgainstThePlainFormula) {
    using T = typename TypeParam::PixelType;
    using R = typename T::value_type;
    const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
    const std::vector<R> edges = {0, R(-0.0), 1, -1, inf, -inf, nan, std::numeric_limits<R>::max(),
                                  std::numeric_limits<R>::denorm_min()};
    std::mt19937 gen(5);
    std::uniform_real_distribution<R> any(-1000, 1000);
    std::vector<T> targets, sources;
    for (std::size_t i = 0; i < 5000 + 3; ++i) {
        const bool edge = i < edges.size() * edges.size();
        const R e1 = edges[i % edges.size()], e2 = edges[(i / edges.size()) % edges.size()];
        targets.push_back(edge ? T(e1, e2) : T(any(gen), any(gen)));
        sources.push_back(edge ? T(e2, e1) : T(any(gen), any(gen)));
    }
    const std::vector<T> values = {T(0, 0), T(R(1.5), R(-2.25)), T(inf, 1), T(any(gen), any(gen))};
    CheckAgainstReference<TypeParam>(targets, sources, values,
                                     [](PointOp op, const T& x, const T& y) { return ReferenceComplex(op, x, y); });
}

}  // namespace
