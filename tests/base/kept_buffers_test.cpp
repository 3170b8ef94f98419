#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "base/kept_buffers.h"
#include "core/image_classes.h"

using namespace QZ_Korvcore_V3;

namespace {
// Each test uses sizes of its own, so buffers kept by another test never answer.
constexpr std::size_t kMiB = std::size_t{1} << 20;

void* Fresh(std::size_t bytes) { return std::malloc(bytes); }
}  // namespace

TEST(KeptBuffers, OnlyLargeBuffersOfTheExactSizeComeBack) {
    void* small = Fresh(kKeptBufferMin - 1);
    FreeOrKeepBuffer(small, kKeptBufferMin - 1);
    EXPECT_EQ(TakeKeptBuffer(kKeptBufferMin - 1), nullptr) << "small buffers go back to malloc";

    void* large = Fresh(5 * kMiB);
    FreeOrKeepBuffer(large, 5 * kMiB);
    EXPECT_EQ(TakeKeptBuffer(5 * kMiB + 1), nullptr);
    EXPECT_EQ(TakeKeptBuffer(5 * kMiB - 1), nullptr);
    void* back = TakeKeptBuffer(5 * kMiB);
    EXPECT_EQ(back, large);
    EXPECT_EQ(TakeKeptBuffer(5 * kMiB), nullptr) << "a kept buffer is handed out once";
    std::free(back);
    FreeOrKeepBuffer(nullptr, 5 * kMiB);  // ignored
    EXPECT_EQ(TakeKeptBuffer(5 * kMiB), nullptr);
}

TEST(KeptBuffers, TheNewestTwoAreKeptAndHugeOnesNever) {
    void* buffers[3] = {Fresh(6 * kMiB), Fresh(6 * kMiB), Fresh(6 * kMiB)};
    for (void* b : buffers) FreeOrKeepBuffer(b, 6 * kMiB);
    void* first = TakeKeptBuffer(6 * kMiB);
    void* second = TakeKeptBuffer(6 * kMiB);
    EXPECT_EQ(first, buffers[2]) << "the newest first";
    EXPECT_EQ(second, buffers[1]);
    EXPECT_EQ(TakeKeptBuffer(6 * kMiB), nullptr) << "the oldest was freed";
    std::free(first);
    std::free(second);

    const std::size_t huge = 300 * kMiB;  // never touched, so it costs no memory
    void* big = Fresh(huge);
    ASSERT_NE(big, nullptr);
    FreeOrKeepBuffer(big, huge);
    EXPECT_EQ(TakeKeptBuffer(huge), nullptr);
}

TEST(KeptBuffers, ImagesReuseThemOnlyWhereEveryPixelIsWritten) {
    // 7 MiB of pixels: a size no other test keeps.
    const std::int32_t h = 7 * 256, w = 1024;
    const void* old = nullptr;
    {
        Int32Image image(h, w);
        for (std::int64_t i = 0; i < image.NrPixels(); ++i) image.GetFirstPixelPtr()[i] = 7;
        old = image.GetBuf();
    }
    Int32Image zeroed(h, w);
    EXPECT_NE(zeroed.GetBuf(), old) << "a zeroed image never takes a kept buffer";
    std::int64_t nonZero = 0;
    for (std::int64_t i = 0; i < zeroed.NrPixels(); ++i) nonZero += zeroed.GetFirstPixelPtr()[i] != 0;
    EXPECT_EQ(nonZero, 0);

    Int32Image written;
    written.ResizeUninitialised(HeightWidth(h, w));
    EXPECT_EQ(written.GetBuf(), old) << "an image written whole takes the kept buffer";
    EXPECT_EQ(written.NrPixels(), std::int64_t{h} * w);
}

TEST(KeptBuffers, LargeImagesWrittenWholeStartOnAHugePageBoundary) {
    // 9 MiB and 4 MiB of pixels, sizes no other test keeps: fresh buffers, each on a 2 MiB
    // boundary so that all of it can be huge pages; freeing them the usual way must work.
    for (const std::int32_t rows : {9 * 256, 4 * 256}) {
        SCOPED_TRACE(rows);
        Int32Image written;
        written.ResizeUninitialised(HeightWidth(rows, 1024));
        ASSERT_NE(written.GetBuf(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(written.GetBuf()) % (2 * kMiB), 0u);
    }
}
