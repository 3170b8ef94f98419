// The block copy behind the copy constructor and the assignment, on one thread and on all:
// sizes below one copy block, of several blocks with a part block at the end, and a target
// that keeps its buffer (same pixel count, other shape) or takes a new one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;

namespace {

struct CopyCase {
    std::int32_t height, width;
};

// Around 64 KiB blocks: inside the first block, two whole ones and a few bytes, several and an
// odd tail.
const std::vector<CopyCase> kCopySizes = {{1, 1}, {3, 5}, {256, 513}, {257, 1021}, {640, 777}};

template <class Img>
void FillCopyPattern(Img& img, unsigned seed) {
    auto* bytes = static_cast<unsigned char*>(img.GetBuf());
    for (std::int64_t i = 0; i < img.GetBufSize(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + i / 65536 + seed) & 0xFF);
}

template <class Img>
void CheckCopies(bool parallel) {
    korv_test::ParallelMode mode(parallel);
    for (const CopyCase& c : kCopySizes) {
        SCOPED_TRACE(::testing::Message() << c.height << " x " << c.width << (parallel ? " parallel" : " serial"));
        Img src(c.height, c.width);
        FillCopyPattern(src, 5);

        Img copy(src);
        EXPECT_TRUE(korv_test::SameBytes(copy, src));

        // Same pixel count in another shape: the buffer stays, every byte is overwritten.
        Img reshaped(c.width, c.height);
        FillCopyPattern(reshaped, 77);
        const void* kept = reshaped.GetBuf();
        reshaped = src;
        EXPECT_EQ(reshaped.GetBuf(), kept);
        EXPECT_TRUE(reshaped.SameHeightWidth(src));
        EXPECT_TRUE(korv_test::SameBytes(reshaped, src));

        // Another size: a new buffer, written whole.
        Img other(c.height + 1, c.width + 2);
        FillCopyPattern(other, 9);
        other = src;
        EXPECT_TRUE(other.SameHeightWidth(src));
        EXPECT_TRUE(korv_test::SameBytes(other, src));
    }
}

}  // namespace

TEST(ImageBlockCopy, EveryByteOnOneThreadAndOnAll) {
    for (const bool parallel : {false, true}) {
        CheckCopies<ByteImage>(parallel);
        CheckCopies<DoubleImage>(parallel);
        CheckCopies<RGB161616Image>(parallel);
    }
}

TEST(ImageBlockCopy, CopyOfAnImageWithoutPixelsHasNone) {
    korv_test::ParallelMode mode(true);
    const ByteImage empty;
    const ByteImage copy(empty);
    EXPECT_FALSE(copy.IsInitialised());
    ByteImage target(300, 300);
    target = empty;
    EXPECT_FALSE(target.IsInitialised());
}
