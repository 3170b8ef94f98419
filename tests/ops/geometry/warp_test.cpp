/*
 * Checks the perspective warp by giving source pixels values that reveal their position and then
 * asking which of them reached each destination pixel. With ForwardT the four corners are the
 * source positions read by the destination's corners; with ReverseT they are the destination
 * positions where the source's corners land. Two rules recur in the expectations: a position is
 * rounded by adding 0.5 and truncating, and the last source row and column are never sampled, so
 * border appears in their place. GuardedPixels serves the test of memory bounds; the untyped tests
 * cover rounding, degenerate corners and refused arguments.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/image_classes.h"
#include "ops/geometry/warp.h"
#include "tests/ops/geometry/tagged_image.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::TaggedByPosition;

namespace {
template <class Img>
class WarpTest : public ::testing::Test {
protected:
    using T = typename Img::PixelType;
    // Lies above the tag numbers of the sources compared with it pixel by pixel, at most 7 x 9 =
    // 63, so a border pixel cannot pass for a sampled one.
    const T border = korv_test::Tag<T>(250);

    // dest equals src except that its last row and column hold the border value.
    void ExpectAllButLastRowAndColumn(const Img& src, const Img& dest) const {
        // The size comes first because the loop reads src at dest's coordinates; a failed ASSERT
        // leaves this helper, not the calling test.
        ASSERT_TRUE(dest.SameHeightWidth(src.GetHeight(), src.GetWidth()));
        for (int y = 0; y < dest.GetHeight(); ++y)
            for (int x = 0; x < dest.GetWidth(); ++x) {
                const bool last = x == dest.GetWidth() - 1 || y == dest.GetHeight() - 1;
                ASSERT_TRUE(dest.PixelAt(x, y) == (last ? border : src.PixelAt(x, y))) << x << "," << y;
            }
    }
};
TYPED_TEST_SUITE(WarpTest, korv_test::AllImageClasses);

// A copy of an image's pixels that touches an unreadable page at its first or its last byte, lent
// to the image for the life of this object: a read before the first or past the last pixel stops
// the program.
template <class Img>
class GuardedPixels {
public:
    GuardedPixels(Img& img, bool atTheEnd) : img_(img), own_(img.GetBuf()) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const auto bytes = static_cast<std::size_t>(img.GetBufSize());
        // Rounds up to whole pages, then adds a guard page on either side: with 4096-byte pages,
        // 57 bytes need 1 page and the mapping takes 3, or 12288 bytes.
        const std::size_t pages = (bytes + page - 1) / page;
        size_ = (pages + 2) * page;
        void* mem = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Nothing needs undoing here: the image still has its own buffer, and no destructor runs
        // after a constructor throws.
        if (mem == MAP_FAILED) throw std::runtime_error("mmap failed");
        map_ = static_cast<char*>(mem);
        mprotect(map_, page, PROT_NONE);
        mprotect(map_ + (pages + 1) * page, page, PROT_NONE);
        // Either the last byte ends right before the upper guard page or the first byte starts
        // right after the lower one. Pixels that do not fill whole pages cannot touch both, hence
        // the flag.
        char* pixels = atTheEnd ? map_ + (pages + 1) * page - bytes : map_ + page;
        std::memcpy(pixels, img.GetBuf(), bytes);
        img.SetBuf(pixels, img.GetHeight(), img.GetWidth(), false);
    }
    // The image gets its own buffer back before the pages are unmapped, so it is not left pointing
    // at released memory. It must outlive this object and keep its size meanwhile, as height and
    // width are read again here.
    ~GuardedPixels() {
        img_.SetBuf(own_, img_.GetHeight(), img_.GetWidth(), false);
        munmap(map_, size_);
    }
    // A copy would unmap the same pages a second time.
    GuardedPixels(const GuardedPixels&) = delete;
    GuardedPixels& operator=(const GuardedPixels&) = delete;

private:
    Img& img_;
    void* own_;
    char* map_ = nullptr;
    std::size_t size_ = 0;
};
}  // namespace

TYPED_TEST(WarpTest, TheImageRectangleMapsOntoItself) {
    const int h = 7, w = 9;
    const auto src = TaggedByPosition<TypeParam>(h, w);
    // These corners make the mapping the identity in both directions. Destination column 8 and row
    // 6 then fall on the source's last ones and become border.
    const Coord2D lt{0, 0}, rt{w - 1.0, 0}, lb{0, h - 1.0}, rb{w - 1.0, h - 1.0};
    for (auto dir : {TransformDirection::ForwardT, TransformDirection::ReverseT}) {
        TypeParam dest;
        EXPECT_TRUE(Warp(src, dest, dir, lt, rt, lb, rb, h, w, this->border));
        this->ExpectAllButLastRowAndColumn(src, dest);
    }
}

TYPED_TEST(WarpTest, MirroredCornersMirrorAndReverseLeavesBorderOutsideTheQuadrilateral) {
    const auto src = TaggedByPosition<TypeParam>(5, 6);
    TypeParam dest;
    // Destination column x reads source column 5 - x. Row 4 would read the last source row, which
    // is why the loops below stop at row 3.
    ASSERT_TRUE(Warp(src, dest, TransformDirection::ForwardT, Coord2D{5, 0}, Coord2D{0, 0}, Coord2D{5, 4},
                     Coord2D{0, 4}, 5, 6, this->border));
    // Column 5 of the source is its last: never sampled.
    for (int y = 0; y < 4; ++y) {
        EXPECT_TRUE(dest.PixelAt(0, y) == this->border);
        for (int x = 1; x < 6; ++x) ASSERT_TRUE(dest.PixelAt(x, y) == src.PixelAt(5 - x, y)) << x << "," << y;
    }

    // The whole source onto the square (2,2)-(6,6) of a 10 x 12 destination, one to one; column
    // and row 1 read the first source column and row (-1 + 0.5 truncates to 0).
    const auto five = TaggedByPosition<TypeParam>(5, 5);
    ASSERT_TRUE(Warp(five, dest, TransformDirection::ReverseT, Coord2D{2, 2}, Coord2D{6, 2}, Coord2D{2, 6},
                     Coord2D{6, 6}, 10, 12, this->border));
    ASSERT_TRUE(dest.SameHeightWidth(10, 12));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Column x reads source column x - 2: x = 6 gives 4, the last one, hence border; x = 0
            // gives -2 + 0.5 = -1.5, truncated to -1, which is outside.
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 6;
            ASSERT_TRUE(dest.PixelAt(x, y) ==
                        (inside ? five.PixelAt(std::max(x - 2, 0), std::max(y - 2, 0)) : this->border))
                << x << "," << y;
        }
}

// The vector reads of the sampled pixels stay within the source: every width up to past two
// vectors of lanes, the source's last sampled pixel beside its end and the outside lanes that
// take the border beside its start.
TYPED_TEST(WarpTest, ReadsStayWithinTheSource) {
    for (int w = 2; w <= 19; ++w)
        for (int h : {2, 3}) {
            auto src = TaggedByPosition<TypeParam>(h, w);
            const Coord2D lt{0, 0}, rt{w - 1.0, 0}, lb{0, h - 1.0}, rb{w - 1.0, h - 1.0};
            // Moves the source 2 columns right and 1 row down in a larger destination, so that
            // columns on both sides take the border. Columns map one to one, while the h - 1 row
            // steps stretch over h.
            const Coord2D inner[] = {{2, 1}, {w + 1.0, 1}, {2, h + 1.0}, {w + 1.0, h + 1.0}};
            TypeParam identity, shifted;
            ASSERT_TRUE(Warp(src, identity, TransformDirection::ForwardT, lt, rt, lb, rb, h, w, this->border));
            ASSERT_TRUE(Warp(src, shifted, TransformDirection::ReverseT, inner[0], inner[1], inner[2], inner[3],
                             h + 3, w + 4, this->border));
            for (bool atTheEnd : {false, true}) {
                // Declared inside the loop so that src has its own buffer back before the next
                // pass records and copies it.
                GuardedPixels<TypeParam> guarded(src, atTheEnd);
                TypeParam dest;
                ASSERT_TRUE(Warp(src, dest, TransformDirection::ForwardT, lt, rt, lb, rb, h, w, this->border));
                ASSERT_TRUE(dest == identity) << h << " x " << w;
                ASSERT_TRUE(Warp(src, dest, TransformDirection::ReverseT, inner[0], inner[1], inner[2], inner[3],
                                 h + 3, w + 4, this->border));
                ASSERT_TRUE(dest == shifted) << h << " x " << w;
            }
        }
}

TYPED_TEST(WarpTest, ParallelEqualsSerial) {
    const auto src = TaggedByPosition<TypeParam>(80, 90);
    TypeParam serial, parallel;
    // No parallelogram, so the mapping is truly perspective; leftBottom at x = -2 also makes the
    // forward run read outside the source.
    const Coord2D lt{3.5, 1}, rt{85, 7.25}, lb{-2, 70}, rb{60, 79};
    for (auto dir : {TransformDirection::ForwardT, TransformDirection::ReverseT}) {
        {
            korv_test::ParallelMode mode(false);
            Warp(src, serial, dir, lt, rt, lb, rb, 77, 101, this->border);
        }
        {
            korv_test::ParallelMode mode(true);
            Warp(src, parallel, dir, lt, rt, lb, rb, 77, 101, this->border);
        }
        EXPECT_TRUE(serial == parallel);
    }
}

TEST(Warp, RoundingAtTheFirstColumn) {
    const auto src = TaggedByPosition<Int16Image>(4, 4);
    Int16Image dest;
    const short border = -1;
    // -1 + 0.5 truncates to column 0; -1.5 + 0.5 is -1, outside.
    ASSERT_TRUE(Warp(src, dest, TransformDirection::ForwardT, Coord2D{-1, 0}, Coord2D{3, 0}, Coord2D{0, 3},
                     Coord2D{3, 3}, 4, 4, border));
    // Destination pixel (0, 0) reads exactly leftTop, so it shows the rounding free of the rest of
    // the mapping.
    EXPECT_EQ(dest.PixelAt(0, 0), src.PixelAt(0, 0));
    ASSERT_TRUE(Warp(src, dest, TransformDirection::ForwardT, Coord2D{-1.5, 0}, Coord2D{3, 0}, Coord2D{0, 3},
                     Coord2D{3, 3}, 4, 4, border));
    EXPECT_EQ(dest.PixelAt(0, 0), border);
}

TEST(Warp, DegenerateCornersReturnFalseAndLeaveDest) {
    ByteImage src(10, 10), dest(3, 3);
    dest.PixelAt(1, 1) = 9;
    const unsigned char b = 0;
    // rightTop, leftBottom and rightBottom on one line, wherever leftTop lies.
    for (const Coord2D lt : {Coord2D{0, 0}, Coord2D{5, 7}, Coord2D{-100, 3}}) {
        EXPECT_FALSE(Warp(src, dest, TransformDirection::ForwardT, lt, Coord2D{9, 0}, Coord2D{0, 0}, Coord2D{4.5, 0}, 5,
                          5, b));
        EXPECT_FALSE(WarpCoordsValid(lt, Coord2D{10, 0}, Coord2D{0, 0}, Coord2D{20, 0}));
        // Where leftTop lies does not matter here either: (5, 7) is inside the triangle of the
        // other three corners and is still accepted.
        EXPECT_TRUE(WarpCoordsValid(lt, Coord2D{10, 0}, Coord2D{0, 10}, Coord2D{10, 10}));
    }
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    EXPECT_EQ(dest.PixelAt(1, 1), 9);

    // Projecting a large source onto a tiny square: k about 9.0e-6 is below the threshold.
    ByteImage large(1000, 1000);
    EXPECT_FALSE(Warp(large, dest, TransformDirection::ReverseT, Coord2D{10, 10}, Coord2D{13, 10}, Coord2D{10, 13},
                      Coord2D{13, 13}, 20, 20, b));
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    // A side of 4 gives (4 / 999)², about 1.6e-5, against (3 / 999)² for the side of 3 above, so
    // the threshold lies between the two.
    EXPECT_TRUE(Warp(large, dest, TransformDirection::ReverseT, Coord2D{10, 10}, Coord2D{14, 10}, Coord2D{10, 14},
                     Coord2D{14, 14}, 20, 20, b));
    EXPECT_TRUE(dest.SameHeightWidth(20, 20));
}

TEST(Warp, SingleRowSourceInReverseGivesBorder) {
    // The sole row is also the last one, which is never sampled, so the warp succeeds with nothing
    // but border.
    auto src = TaggedByPosition<ByteImage>(1, 5);
    ByteImage dest;
    const unsigned char b = 77;
    EXPECT_TRUE(Warp(src, dest, TransformDirection::ReverseT, Coord2D{0, 0}, Coord2D{4, 0}, Coord2D{0, 4},
                     Coord2D{4, 4}, 6, 6, b));
    for (int i = 0; i < 36; ++i) ASSERT_EQ(dest.GetFirstPixelPtr()[i], b);
}

TEST(Warp, Refusals) {
    ByteImage src(4, 4), empty, dest(3, 3);
    const Coord2D lt{0, 0}, rt{3, 0}, lb{0, 3}, rb{3, 3};
    const unsigned char b = 0;
    // The first two cases also ask for 1 x 1, which fixes the order: the source and the sameness
    // of the images are checked before the size. The last case asks for 10^10 pixels, more than a
    // 32-bit int can count.
    const struct {
        const ByteImage* source;
        ByteImage* target;
        int h, w;
        const char* text;
    } cases[] = {
        {&empty, &dest, 1, 1, "[Warp] src is not initialised"},
        {&src, &src, 1, 1, "[Warp] src and dest are the same image"},
        {&src, &dest, 1, 4, "[Warp] height and width should be >= 2"},
        {&src, &dest, 4, 1, "[Warp] height and width should be >= 2"},
        {&src, &dest, 100000, 100000, "[Warp] image of 100000 x 100000 pixels is too large"},
    };
    for (const auto& c : cases) {
        const std::string text =
            ErrorOf([&] { Warp(*c.source, *c.target, TransformDirection::ForwardT, lt, rt, lb, rb, c.h, c.w, b); });
        EXPECT_EQ(text.substr(0, std::string(c.text).size()), c.text);
        EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    }
}
