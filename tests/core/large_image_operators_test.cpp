// +=, -= and *= on images large enough for the loops' memory-bound form give, pixel for pixel,
// what the same rows give as small images (whose loops the kernel tests hold to the plain
// rules), on one thread and on all.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class LargeImageOperatorsTest : public ::testing::Test {};
using LargeOperatorClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage,
                                              RGB888Image, HSV888Image, HSV161616Image>;
TYPED_TEST_SUITE(LargeImageOperatorsTest, LargeOperatorClasses);

// Random bytes in every pixel (the fourth byte of an 888 pixel too); reals kept finite and small.
template <class Img>
Img RandomImage(std::int32_t height, std::int32_t width, unsigned seed) {
    using T = typename Img::PixelType;
    Img img(height, width);
    std::mt19937 random(seed);
    T* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            p[i] = static_cast<T>(std::uniform_real_distribution<double>(-1000, 1000)(random));
        } else {
            unsigned char bytes[sizeof(T)];
            for (auto& b : bytes) b = static_cast<unsigned char>(random());
            std::memcpy(static_cast<void*>(&p[i]), bytes, sizeof(T));
        }
    }
    return img;
}

// Row y of img as an image of its own.
template <class Img>
Img RowImage(const Img& img, std::int32_t y) {
    Img row(1, img.GetWidth());
    std::memcpy(static_cast<void*>(row.GetFirstPixelPtr()), &img.PixelAt(0, y),
                static_cast<std::size_t>(img.GetWidth()) * sizeof(typename Img::PixelType));
    return row;
}

template <class Img>
void ExpectRowsAgree(const char* what, const Img& large, const Img& before, const Img& other, auto op) {
    for (std::int32_t y = 0; y < large.GetHeight(); ++y) {
        Img row = RowImage(before, y);
        op(row, RowImage(other, y));
        ASSERT_EQ(0, std::memcmp(row.GetFirstPixelPtr(), &large.PixelAt(0, y),
                                 static_cast<std::size_t>(large.GetWidth()) * sizeof(typename Img::PixelType)))
            << what << " row " << y;
    }
}
}  // namespace

TYPED_TEST(LargeImageOperatorsTest, AgreeWithTheSmallImageLoops) {
    using T = typename TypeParam::PixelType;
    // At least 4 MiB + one row, 1031 pixels wide (no multiple of a vector width).
    const std::int32_t width = 1031;
    const auto height = static_cast<std::int32_t>((std::int64_t{4} << 20) / (width * sizeof(T)) + 2);
    const TypeParam target = RandomImage<TypeParam>(height, width, 1),
                    source = RandomImage<TypeParam>(height, width, 2);
    const T value = source.PixelAt(5, 0);
    const auto imageOps = {
        std::pair<const char*, void (*)(TypeParam&, const TypeParam&)>{
            "+= image", [](TypeParam& t, const TypeParam& s) { t += s; }},
        {"-= image", [](TypeParam& t, const TypeParam& s) { t -= s; }},
        {"*= image", [](TypeParam& t, const TypeParam& s) { t *= s; }},
    };
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "all threads" : "one thread");
        korv_test::ParallelMode mode(parallel);
        for (const auto& [name, op] : imageOps) {
            TypeParam large(target);
            op(large, source);
            ExpectRowsAgree(name, large, target, source, op);
        }
        TypeParam plus(target), minus(target), times(target);
        plus += value;
        minus -= value;
        times *= value;
        ExpectRowsAgree("+= value", plus, target, source, [&](TypeParam& t, const TypeParam&) { t += value; });
        ExpectRowsAgree("-= value", minus, target, source, [&](TypeParam& t, const TypeParam&) { t -= value; });
        ExpectRowsAgree("*= value", times, target, source, [&](TypeParam& t, const TypeParam&) { t *= value; });
    }
}
