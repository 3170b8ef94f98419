/*
 * Puts the image classes through construction, resizing, copying, buffer hand-over and type
 * dispatch, checking sizes, flags and block ownership after each step. The typed tests compile and
 * run once per class in AllImageClasses, so their bodies use only what those classes have in
 * common; the plain tests at the end cover what differs between families of classes. Tests that
 * care about pixels write a byte pattern first and compare raw bytes afterwards, which works for
 * any pixel type. Every test builds its own images, and the one setting that outlives a test body,
 * the OpenMP thread count, is put back by the test that changes it.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/image_classes.h"
#include "core/image_dispatch.h"
#include "parallel/parallel_loop.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class ImageStorageTest : public ::testing::Test {};

using korv_test::AllImageClasses;
TYPED_TEST_SUITE(ImageStorageTest, AllImageClasses);

// Fills every byte of an image with a position-dependent pattern.
void FillBytePattern(Image& img, unsigned seed) {
    // Going through raw bytes also fills pad bytes, which a fill by pixel value could miss.
    auto* bytes = static_cast<unsigned char*>(img.GetBuf());
    // The cast keeps the value modulo 256. With seed 11 the bytes run 11, 18, 25, and byte 35 is
    // 245 + 11 = 256, stored as 0, so a few bytes of the pattern are zero.
    for (std::int64_t i = 0; i < img.GetBufSize(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + seed);
}
using korv_test::SameBytes;
}  // namespace

TYPED_TEST(ImageStorageTest, SizesFollowThePixelSize) {
    using Pixel = typename TypeParam::PixelType;
    // Height comes first and differs from the width, so swapped dimensions would show up in the
    // row size: 3 pixels per row, not 2.
    TypeParam img(2, 3);
    ASSERT_TRUE(img.IsInitialised());
    EXPECT_EQ(img.GetBytesPerRow(), 3 * static_cast<int>(sizeof(Pixel)));
    EXPECT_EQ(img.GetBufSize(), 6 * static_cast<std::int64_t>(sizeof(Pixel)));
    EXPECT_EQ(img.NrPixels(), 6);
    // The last pointer is the address of the sixth pixel itself, not one past it, hence a distance
    // of 5 for 6 pixels.
    EXPECT_EQ(img.GetLastPixelPtr() - img.GetFirstPixelPtr(), 5);
    EXPECT_EQ(img.GetNrChans(), 1);
    EXPECT_EQ(img.GetType(), kImageTypeOfClass<TypeParam>);
    // New buffers start zeroed.
    const auto* bytes = static_cast<const unsigned char*>(img.GetBuf());
    for (std::int64_t i = 0; i < img.GetBufSize(); ++i) ASSERT_EQ(bytes[i], 0);
}

// Freed buffers go back to the allocator dirty; a new image reusing that memory must still start
// zeroed. Buffers start on a cache line, for the vector kernels, and large ones (from 4 MiB, with
// a part page at the end) on a huge page.
TYPED_TEST(ImageStorageTest, NewBuffersAreZeroedAndLineAlignedAfterDirtyFrees) {
    // The last size has 1,056,775 pixels. With 4-byte pixels that is 4,227,100 bytes, just above 4
    // MiB (4,194,304), while with 1-byte or 2-byte pixels it stays below. 512 x 512 reaches
    // exactly 4 MiB with 16-byte pixels.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 5}, {17, 33}, {256, 257}, {512, 512}, {1031, 1025}};
    for (auto [h, w] : sizes) {
        for (int round = 0; round < 3; ++round) {
            {
                // The inner scope destroys this image before the next one of the same size is
                // built, which gives the allocator the chance to hand the same dirty memory out
                // again.
                TypeParam dirty(h, w);
                FillBytePattern(dirty, 11u + static_cast<unsigned>(round));
            }
            TypeParam img(h, w);
            ASSERT_TRUE(img.IsInitialised());
            const auto* bytes = static_cast<const unsigned char*>(img.GetBuf());
            const auto size = static_cast<std::size_t>(img.GetBufSize());
            ASSERT_EQ(std::count(bytes, bytes + size, 0), static_cast<std::ptrdiff_t>(size)) << h << "x" << w;
            // The limit itself counts as large: a block of exactly 4 MiB must already start on a 2
            // MiB boundary, smaller ones on 64 bytes.
            const std::uintptr_t alignment = size < (std::size_t{4} << 20) ? 64 : std::uintptr_t{2} << 20;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(img.GetBuf()) % alignment, 0u) << h << "x" << w;
        }
    }
}

TYPED_TEST(ImageStorageTest, EmptySizesKeepTheAskedHeightAndWidth) {
    // One dimension of zero or below is enough to make an image empty. Negative values are kept as
    // given too, yet every derived size must be 0 and not, say, -15 pixels for -3 x 5.
    const std::pair<int, int> sizes[] = {{0, 640}, {480, 0}, {-3, 5}, {0, 0}, {5, -1}};
    for (auto [h, w] : sizes) {
        TypeParam img(h, w);
        EXPECT_FALSE(img.IsInitialised());
        EXPECT_EQ(img.GetHeight(), h);
        EXPECT_EQ(img.GetWidth(), w);
        EXPECT_EQ(img.GetBufSize(), 0);
        EXPECT_EQ(img.NrPixels(), 0);
        EXPECT_EQ(img.GetBytesPerRow(), 0);
        EXPECT_EQ(img.GetFirstPixelPtr(), nullptr);
        EXPECT_EQ(img.GetLastPixelPtr(), nullptr);
        EXPECT_TRUE(img.SameHeightWidth(h, w));
    }
}

// A resize to the same height and width must leave the block and its bytes alone, and the band
// count survives a change of size. Resizing to an empty size is no error, and Free may be called
// twice.
TYPED_TEST(ImageStorageTest, ResizeKeepsPixelsOnlyForTheSameSize) {
    TypeParam img(4, 5);
    img.SetNrChans(3);
    FillBytePattern(img, 1);
    const void* before = img.GetBuf();
    // A deep copy taken before the resize, because the pointer check alone would not notice pixels
    // that were cleared in place.
    TypeParam reference(img);
    img.Resize(HeightWidth(4, 5));
    EXPECT_EQ(img.GetBuf(), before);
    EXPECT_TRUE(SameBytes(img, reference));
    img.Resize(HeightWidth(2, 9));
    EXPECT_EQ(img.GetHeight(), 2);
    EXPECT_EQ(img.GetWidth(), 9);
    EXPECT_EQ(img.GetNrChans(), 3);
    img.Resize(HeightWidth(0, 9));
    EXPECT_FALSE(img.IsInitialised());
    img.Free();
    EXPECT_TRUE(img.SameHeightWidth(0, 0));
    img.Free();
    EXPECT_FALSE(img.IsInitialised());
}

TYPED_TEST(ImageStorageTest, CopyAssignAndClone) {
    TypeParam src(3, 4);
    FillBytePattern(src, 3);
    src.SetNrChans(2);
    // No flag covers all colour classes: the 888 classes have a pad channel, while the 161616
    // classes have none and are recognised by their 6-byte pixels.
    const bool colour = src.GetPadChannel() || sizeof(typename TypeParam::PixelType) == 6;
    const int copiedChans = colour ? 1 : 2;  // a colour image always has one band

    TypeParam copy(src);
    EXPECT_TRUE(SameBytes(copy, src));
    EXPECT_EQ(copy.GetNrChans(), copiedChans);
    EXPECT_EQ(copy.GetNetworkOrder(), src.GetNetworkOrder());
    EXPECT_EQ(copy.GetPadChannel(), src.GetPadChannel());

    TypeParam target(7, 1);
    // Assignment differs from copy construction here: it carries the band count over for every
    // class, so the target has 2 bands even where the copy above has 1.
    target = src;
    EXPECT_TRUE(target.SameHeightWidth(src));
    EXPECT_TRUE(SameBytes(target, src));
    EXPECT_EQ(target.GetNrChans(), 2);
    // An assignment that released its own block before copying would lose the pixels here.
    target = target;
    EXPECT_TRUE(SameBytes(target, src));

    std::unique_ptr<Image> withPixels(src.Clone(true));
    // Without pixels the clone still takes size and pad flag from the source, but its band count
    // starts again at 1.
    std::unique_ptr<Image> withoutPixels(src.Clone(false));
    EXPECT_EQ(withPixels->GetType(), src.GetType());
    EXPECT_TRUE(SameBytes(*withPixels, src));
    EXPECT_EQ(withPixels->GetNrChans(), copiedChans);
    EXPECT_TRUE(withoutPixels->SameHeightWidth(src));
    EXPECT_EQ(withoutPixels->GetNrChans(), 1);
    EXPECT_EQ(withoutPixels->GetPadChannel(), src.GetPadChannel());

    TypeParam empty;
    target = empty;
    EXPECT_FALSE(target.IsInitialised());
    EXPECT_TRUE(target.SameHeightWidth(0, 0));
}

TYPED_TEST(ImageStorageTest, SetBufAdoptsAndRefuses) {
    using Pixel = typename TypeParam::PixelType;
    TypeParam img(2, 2);
    struct Case { bool nullBuf; int h, w; const char* text; };
    const Case refusals[] = {
        {true, 4, 5, "[NumImage::SetBuf] buf == NULL"},
        {false, 0, 5, "[NumImage::SetBuf] (height <= 0) || (width <= 0)"},
        {false, 4, -1, "[NumImage::SetBuf] (height <= 0) || (width <= 0)"},
    };
    for (const auto& c : refusals) {
        // Twenty pixels match the 4 x 5 of the accepted case below. The refused sizes never get as
        // far as using the block.
        void* mem = c.nullBuf ? nullptr : std::calloc(20, sizeof(Pixel));
        try {
            img.SetBuf(mem, c.h, c.w, true);
            ADD_FAILURE() << c.text;
        } catch (const QZ_Korvcore_V3::Error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // A refused block still belongs to the caller, so it is freed here; for the null case free
        // does nothing. The image must keep its earlier 2 x 2 pixels.
        std::free(mem);
        EXPECT_TRUE(img.SameHeightWidth(2, 2));
        EXPECT_TRUE(img.IsInitialised());
    }
    void* mem = std::calloc(20, sizeof(Pixel));
    // From here on the image owns the block and releases it, so the test must not free it as well.
    img.SetBuf(mem, 4, 5, true);
    EXPECT_EQ(img.GetHeight(), 4);
    EXPECT_EQ(img.GetWidth(), 5);
    EXPECT_EQ(img.NrPixels(), 20);
    EXPECT_EQ(img.GetBuf(), mem);
}

// A block lent to the image (an OpenCL buffer's, say) is never freed by it: not when the image
// takes another block, nor on a resize, nor on destruction. The blocks here are a vector's, so a
// free of them would be reported by the sanitizer.
TYPED_TEST(ImageStorageTest, ABlockTheImageDoesNotOwnIsNeverFreed) {
    using Pixel = typename TypeParam::PixelType;
    // Declared outside the inner scope so that both vectors outlive the image that borrows their
    // memory.
    std::vector<Pixel> lent(6), second(6);
    {
        TypeParam img(3, 2);
        EXPECT_TRUE(img.OwnsBuf());
        img.SetBuf(lent.data(), 2, 3, true, false);  // frees the image's own block only
        EXPECT_FALSE(img.OwnsBuf());
        EXPECT_EQ(img.GetBuf(), lent.data());
        img.SetBuf(second.data(), 3, 2, true, false);
        EXPECT_EQ(img.GetBuf(), second.data());
        // The same pixel count keeps the block; another size brings a block of the image's own.
        img.ResizeUninitialised(HeightWidth(1, 6));
        EXPECT_EQ(img.GetBuf(), second.data());
        EXPECT_FALSE(img.OwnsBuf());
        // Sixteen pixels do not fit the borrowed block of six, so the image allocates its own and
        // becomes an owner again. The SetBuf after the checks then has to release that block, and
        // the destructor must leave the lent one alone.
        img.Resize(HeightWidth(4, 4));
        EXPECT_TRUE(img.OwnsBuf());
        EXPECT_NE(img.GetBuf(), second.data());
        img.SetBuf(lent.data(), 2, 3, true, false);
    }
    // A block from NewPixelBlock is the image's own to free.
    TypeParam img(1, 1);
    void* block = NewPixelBlock(5 * sizeof(Pixel));
    ASSERT_NE(block, nullptr);
    img.SetBuf(block, 1, 5, true);
    EXPECT_TRUE(img.OwnsBuf());
    EXPECT_TRUE(std::all_of(static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + 5 * sizeof(Pixel),
                            [](unsigned char b) { return b == 0; }));
}

TYPED_TEST(ImageStorageTest, OversizeIsRefusedBeforeAllocation) {
    // The first and last products are exactly 2^31, one more than a 32-bit int can hold. The
    // middle one is near 2^62, so the check has to multiply in a wider type.
    const std::pair<int, int> sizes[] = {{65536, 32768}, {2147483647, 2147483647}, {2, 1 << 30}};
    for (auto [h, w] : sizes) {
        try {
            TypeParam img(h, w);
            ADD_FAILURE() << h << " x " << w;
        } catch (const QZ_Korvcore_V3::Error& e) {
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("[NumImage::InitForNewImage] ", 0), 0u) << e.what();
        }
        TypeParam img(2, 2);
        EXPECT_THROW(img.Resize(HeightWidth(h, w)), QZ_Korvcore_V3::Error);
        // Unlike a refused SetBuf, a refused Resize does not keep the old image: the pixels are
        // gone and the asked height and width remain.
        EXPECT_FALSE(img.IsInitialised());
        EXPECT_TRUE(img.SameHeightWidth(h, w));
    }
}

TYPED_TEST(ImageStorageTest, DispatchFindsTheClassAndRefusesOthers) {
    TypeParam img(1, 1);
    Image& base = img;
    const Image* seen = DispatchImage(AllImages{}, base, "Op", [](auto& typed) -> const Image* {
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro argument.
        EXPECT_TRUE((std::is_same_v<std::remove_cvref_t<decltype(typed)>, TypeParam>));
        return &typed;
    });
    EXPECT_EQ(seen, &img);
    // The refusal can be tried only with classes outside IntImages; for the integer classes the
    // dispatch would succeed.
    constexpr bool isInt = ImageListHas<IntImages, TypeParam>::value;
    if (!isInt) {
        try {
            DispatchImage(IntImages{}, base, "Zoom", [](auto&) {});
            ADD_FAILURE();
        } catch (const QZ_Korvcore_V3::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "[Zoom] does not support image type " + std::string(ImageTypeName(img.GetType())));
        }
    }
}

TEST(ImageClasses, FlagsPerFamily) {
    struct Case { std::unique_ptr<Image> img; bool network, pad; };
    Case cases[] = {
        {std::make_unique<ByteImage>(2, 2), true, false},
        {std::make_unique<Int32Image>(2, 2), true, false},
        {std::make_unique<FloatImage>(2, 2), false, false},
        {std::make_unique<ComplexDoubleImage>(2, 2), false, false},
        {std::make_unique<RGB888Image>(2, 2), true, true},
        {std::make_unique<HSV888Image>(2, 2), true, true},
        {std::make_unique<RGB161616Image>(2, 2), true, false},
        {std::make_unique<YUV161616Image>(2, 2), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.img->GetNetworkOrder(), c.network) << ImageTypeName(c.img->GetType());
        EXPECT_EQ(c.img->GetPadChannel(), c.pad) << ImageTypeName(c.img->GetType());
    }
    // Three pixels of 6 bytes make 18 bytes a row. An RGB888 pixel takes 4 bytes with its pad, so
    // 6 pixels need 24.
    EXPECT_EQ(RGB161616Image(2, 3).GetBytesPerRow(), 18);
    EXPECT_EQ(RGB161616Image(2, 3).GetBufSize(), 36);
    EXPECT_EQ(RGB888Image(2, 3).GetBufSize(), 24);
}

TEST(ImageClasses, Connectivity) {
    Int16Image img(2, 2);
    EXPECT_EQ(img.GetConnected(), Connected::NotConnected);
    img.SetConnected(Connected::FourConnected);
    img.SetNrChans(3);
    Int16Image copy(img);
    EXPECT_EQ(copy.GetConnected(), Connected::FourConnected);
    EXPECT_EQ(copy.GetNrChans(), 3);
    // Connectivity goes along with the pixels: a clone without them falls back to NotConnected.
    std::unique_ptr<Image> noPixels(img.Clone(false));
    EXPECT_EQ(static_cast<Int16Image&>(*noPixels).GetConnected(), Connected::NotConnected);
    std::unique_ptr<Image> withPixels(img.Clone(true));
    EXPECT_EQ(static_cast<Int16Image&>(*withPixels).GetConnected(), Connected::FourConnected);

    NumImage<int> plain(2, 2);
    plain.SetNrChans(3);
    Int32Image fromPlain(plain);
    EXPECT_EQ(fromPlain.GetNrChans(), 1);
    EXPECT_EQ(fromPlain.GetConnected(), Connected::NotConnected);
    Int32Image eight(2, 2);
    eight.SetConnected(Connected::EightConnected);
    eight.SetNrChans(3);
    // The cast selects the constructor taking the NumImage base. Connectivity is still found, but
    // the band count drops to 1, whereas the copy from the same class above keeps its 3.
    Int32Image fromInt(static_cast<const NumImage<int>&>(eight));
    EXPECT_EQ(fromInt.GetConnected(), Connected::EightConnected);
    EXPECT_EQ(fromInt.GetNrChans(), 1);

    Int32Image result(1, 1);
    result.SetConnected(Connected::EightConnected);
    Int32Image settings(1, 1);
    settings.SetConnected(Connected::FourConnected);
    result.ResizeWithSettings(HeightWidth(3, 4), settings);
    EXPECT_TRUE(result.SameHeightWidth(3, 4));
    EXPECT_EQ(result.GetConnected(), Connected::FourConnected);
    result.ResizeWithSettings(HeightWidth(2, 2), static_cast<const NumImage<int>&>(settings));
    EXPECT_EQ(result.GetConnected(), Connected::FourConnected);
    // Set apart from the settings' FourConnected, so that the next check can tell a kept value
    // from a taken one: through an OrdImage reference the result keeps its own.
    result.SetConnected(Connected::EightConnected);
    result.ResizeWithSettings(HeightWidth(2, 3), static_cast<const OrdImage<int>&>(settings));
    EXPECT_EQ(result.GetConnected(), Connected::EightConnected);
}

TEST(ImageClasses, ComplexAndColourCopiesAndBands) {
    ComplexFloatImage c(2, 2);
    c.SetNrChans(2);
    EXPECT_EQ(ComplexFloatImage(c).GetNrChans(), 2);
    HSV888Image h(2, 2);
    h.SetNrChans(3);
    EXPECT_EQ(HSV888Image(h).GetNrChans(), 1);
}

// An exception must not leave an OpenMP region, so the failed resize is recorded inside the loop
// and thrown on the calling thread once ParallelFor has finished.
TEST(ImageClasses, AllocationFailureInsideARegionIsDeferred) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(3);
    try {
        ParallelFor(true, 3, [](std::int64_t i) {
            ByteImage img(2, 2);
            if (i == 1) img.Resize(HeightWidth(1 << 20, 1 << 20));  // too large: recorded
            // Only iteration 1 is really tested: its image must be left without pixels, since no
            // exception stops the body after the failed resize.
            EXPECT_FALSE(i == 1 && img.IsInitialised());
        });
        ADD_FAILURE();
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("[NumImage::InitForNewImage] ", 0), 0u);
    }
    omp_set_num_threads(saved);
}
