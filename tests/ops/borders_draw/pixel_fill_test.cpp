#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/borders_draw/frame_row.h"
#include "ops/borders_draw/pixel_fill.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class PixelFillTest : public ::testing::Test {};
TYPED_TEST_SUITE(PixelFillTest, korv_test::AllImageClasses);

// A pixel whose bytes all differ (the fourth byte of an 888 pixel too), so a store that
// starts a pixel at the wrong byte shows.
template <class T>
T DistinctBytes() {
    unsigned char bytes[sizeof(T)];
    for (std::size_t k = 0; k < sizeof(T); ++k) bytes[k] = static_cast<unsigned char>(0x31 + 0x13 * k);
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Runs of every length class (empty, shorter than a vector, around the string-store size, long)
// starting at pixels 0, 1 and 3 of a buffer, as runs of a fill that stays in the caches, of a
// larger one and of one too large for the caches: every pixel of the run holds the value, the
// pixels on either side keep theirs.
TYPED_TEST(PixelFillTest, RunsOfEveryLengthAndStart) {
    using T = typename TypeParam::PixelType;
    const T value = DistinctBytes<T>();
    T guard;
    std::memset(static_cast<void*>(&guard), 0xEE, sizeof(T));
    const std::int64_t atStringStore = fill_detail::kStringStoreBytes / static_cast<std::int64_t>(sizeof(T));
    enum class Fill { InCache, Plain, PastCaches };
    for (const Fill fill : {Fill::InCache, Fill::Plain, Fill::PastCaches}) {
        for (const std::int64_t first : {0, 1, 3}) {
            for (const std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{7}, std::int64_t{16},
                                         std::int64_t{32}, std::int64_t{33},
                                         std::int64_t{64}, std::int64_t{65}, atStringStore - 1, atStringStore,
                                         atStringStore + 1, std::int64_t{5003}}) {
                SCOPED_TRACE("first " + std::to_string(first) + " n " + std::to_string(n) +
                             " fill " + std::to_string(static_cast<int>(fill)));
                std::vector<T> buffer(static_cast<std::size_t>(first + n + 2), guard);
                if (fill == Fill::InCache) fill_detail::FillInCache(buffer.data() + first, n, value);
                else fill_detail::FillPixels(buffer.data() + first, n, value, fill == Fill::PastCaches);
                for (std::int64_t i = 0; i < static_cast<std::int64_t>(buffer.size()); ++i) {
                    const bool inRun = i >= first && i < first + n;
                    ASSERT_TRUE(SameBytes(buffer[static_cast<std::size_t>(i)], inRun ? value : guard)) << "pixel " << i;
                }
            }
        }
    }
}

// A run past the caches starting at every offset from a 64-byte boundary that the pixel's
// alignment allows (a 16-byte pixel may start 8 bytes into its pattern's place on a line).
TYPED_TEST(PixelFillTest, RunsPastTheCachesAtEveryAlignment) {
    using T = typename TypeParam::PixelType;
    const T value = DistinctBytes<T>();
    constexpr std::int64_t kPixels = 301;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    for (std::int64_t offset = 0; offset < 64; offset += static_cast<std::int64_t>(alignof(T))) {
        SCOPED_TRACE("offset " + std::to_string(offset));
        alignas(64) unsigned char bytes[64 + kPixels * sizeof(T) + 64];
        std::memset(bytes, 0xEE, sizeof(bytes));
        fill_detail::FillPixels(reinterpret_cast<T*>(bytes + offset), kPixels, value, true);
        unsigned char want[sizeof(T)];
        std::memcpy(want, &value, sizeof(T));
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(sizeof(bytes)); ++i) {
            const bool inRun = i >= offset && i < offset + kPixels * kSize;
            ASSERT_EQ(bytes[i], inRun ? want[(i - offset) % kSize] : 0xEE) << "byte " << i;
        }
    }
}

// The whole image, every byte of every pixel, on one thread and on all: sizes below and above
// the string-store run, widths that are no multiple of any vector width.
TYPED_TEST(PixelFillTest, SetAllPixelsWritesEveryByte) {
    using T = typename TypeParam::PixelType;
    const T value = DistinctBytes<T>();
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const auto& [h, w] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{5, 17}, std::pair{97, 1031}}) {
            SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w) + (parallel ? " all threads" : " one thread"));
            TypeParam img(h, w);
            SetAllPixels(img, value);
            const T* p = img.GetFirstPixelPtr();
            for (std::int64_t i = 0; i < img.NrPixels(); ++i) ASSERT_TRUE(SameBytes(p[i], value)) << "pixel " << i;
        }
    }
}

// A framed row against the plain rule, guards on both sides: border runs from none to past two
// vectors, middles below one vector (the plain pieces), of exactly one and just over one (of
// either width), and rows and sources starting at pixels 0, 1 and 3, so the middle meets the
// 64-byte boundaries anywhere.
TYPED_TEST(PixelFillTest, FramedRowsOfEveryShape) {
    using T = typename TypeParam::PixelType;
    const T a = DistinctBytes<T>();
    T b;
    std::memset(static_cast<void*>(&b), 0x5A, sizeof(T));
    T guard;
    std::memset(static_cast<void*>(&guard), 0xEE, sizeof(T));
    // Around 64-byte vectors and 32-byte ones (the narrower registers' form).
    const std::int64_t vector = 64 / static_cast<std::int64_t>(sizeof(T)), half = std::max<std::int64_t>(vector / 2, 1);
    const std::int64_t runs[] = {0, 1, 3, half - 1, half + 1, vector - 1, vector, vector + 1, 2 * vector + 5};
    const std::int64_t middles[] = {1, half - 1, half, half + 1, vector - 1, vector, vector + 1, 4 * vector + 7};
    for (const std::int64_t first : {0, 1, 3})
        for (const std::int64_t middle : middles)
            for (const std::int64_t left : runs)
                for (const std::int64_t right : runs) {
                    SCOPED_TRACE("first " + std::to_string(first) + " left " + std::to_string(left) + " middle " +
                                 std::to_string(middle) + " right " + std::to_string(right));
                    // Source pixel k has bytes 0x10 + k + j, none equal to a, b or the guard.
                    std::vector<T> src(static_cast<std::size_t>(first + middle));
                    for (std::size_t k = 0; k < src.size(); ++k)
                        for (std::size_t j = 0; j < sizeof(T); ++j)
                            reinterpret_cast<unsigned char*>(&src[k])[j] = static_cast<unsigned char>(0x10 + (k + j) % 0x20);
                    const std::int64_t width = left + middle + right;
                    std::vector<T> row(static_cast<std::size_t>(first + width + 2), guard);
                    fill_detail::FrameRow(row.data() + first, src.data() + first, left, middle, right, a, b);
                    for (std::int64_t i = 0; i < static_cast<std::int64_t>(row.size()); ++i) {
                        const std::int64_t x = i - first;
                        const T& want = x < 0 || x >= width ? guard
                                        : x < left          ? a
                                        : x < left + middle ? src[static_cast<std::size_t>(first + x - left)]
                                                            : b;
                        ASSERT_TRUE(SameBytes(row[static_cast<std::size_t>(i)], want)) << "pixel " << i;
                    }
                }
}

// The source and the row placed apart on their 64-byte lines: the source at every offset its
// pixel's alignment allows, the row on a boundary, one pixel past it and one pixel before the
// next; middles of every width from one pixel to past two vectors and around 128 pixels.
TYPED_TEST(PixelFillTest, FramedRowsAtEverySourceOffset) {
    using T = typename TypeParam::PixelType;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    constexpr auto kAlign = static_cast<std::int64_t>(alignof(T));
    constexpr std::int64_t kMaxWidth = 16 + 129 + 16;
    const T a = DistinctBytes<T>();
    T b;
    std::memset(static_cast<void*>(&b), 0x5A, sizeof(T));
    std::vector<std::int64_t> middles;
    for (std::int64_t m = 1; m <= 70; ++m) middles.push_back(m);
    for (const std::int64_t m : {127, 128, 129}) middles.push_back(m);
    const struct {
        std::int64_t left, right;
    } borders[] = {{0, 0}, {1, 16}, {16, 1}};
    alignas(64) unsigned char srcBytes[64 + 129 * sizeof(T)];
    for (std::size_t i = 0; i < sizeof(srcBytes); ++i) srcBytes[i] = static_cast<unsigned char>(0x10 + i % 0x20);
    alignas(64) unsigned char rowBytes[64 + kMaxWidth * sizeof(T) + 64];
    unsigned char want[sizeof(rowBytes)];
    for (std::int64_t srcAt = 0; srcAt < 64; srcAt += kAlign)
        for (const std::int64_t rowAt : {std::int64_t{0}, kAlign, 64 - kAlign})
            for (const std::int64_t middle : middles)
                for (const auto& [left, right] : borders) {
                    SCOPED_TRACE("source at " + std::to_string(srcAt) + " row at " + std::to_string(rowAt) +
                                 " left " + std::to_string(left) + " middle " + std::to_string(middle) + " right " +
                                 std::to_string(right));
                    const unsigned char* src = srcBytes + srcAt;
                    std::memset(rowBytes, 0xEE, sizeof(rowBytes));
                    std::memset(want, 0xEE, sizeof(want));
                    unsigned char* at = want + rowAt;
                    for (std::int64_t x = 0; x < left; ++x) std::memcpy(at + x * kSize, &a, sizeof(T));
                    std::memcpy(at + left * kSize, src, static_cast<std::size_t>(middle * kSize));
                    for (std::int64_t x = left + middle; x < left + middle + right; ++x)
                        std::memcpy(at + x * kSize, &b, sizeof(T));
                    fill_detail::FrameRow(reinterpret_cast<T*>(rowBytes + rowAt), reinterpret_cast<const T*>(src), left,
                                          middle, right, a, b);
                    const auto* wrong = std::mismatch(rowBytes, rowBytes + sizeof(rowBytes), want).first;
                    ASSERT_EQ(wrong, rowBytes + sizeof(rowBytes)) << "byte " << (wrong - rowBytes);
                }
}
