/*
 * Tests a log of images with texts that holds a fixed number of slots and can be written to disk.
 * A circular log overwrites its oldest entry when full, while a linear one ignores further images;
 * on top of that, ordinary adds may be thinned by a discard count. The helpers turn a string of
 * letters into tagged images, add them in order and read the log back as one string, so a whole
 * log state is compared at once. The remaining tests cover saving, refused arguments, the pixel
 * types and the reading of the mode and type words.
 */
#include "cameras/recording/image_logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/image_classes.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
constexpr auto kForce = ImageLoggerMode::ForceImageLogger;
constexpr auto kThin = ImageLoggerMode::DisgardNImageLogger;
constexpr auto kCircular = ImageLoggerType::CircularImageLogger;
constexpr auto kLinear = ImageLoggerType::LinearImageLogger;

// A 2 x 2 image of the tag v.
template <class Img>
Img Frame(int v) {
    Img image(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image.PixelAt(x, y) = korv_test::Tag<typename Img::PixelType>(v);
    return image;
}

// The tags of positions 1 .. n, read back through GetNth, with their texts.
std::string Log(ImageLogger<ByteImage>& logger) {
    // Positions count from 1, the oldest entry, up to NrImages. An entry is written as its tag,
    // its text and a blank, so image 2 with the text B reads "2B ".
    std::string log;
    for (int n = 1; n <= logger.NrImages(); ++n) {
        ByteImage image;
        const std::string text = logger.GetNth(n, image);
        log += std::to_string(image.PixelAt(0, 0)) + text + " ";
    }
    return log;
}

// The letter gives both tag and text: 'A' becomes tag 1 with text "A", 'D' tag 4 with text "D". A
// mismatch in the log string would show an image paired with the wrong text.
void AddTagged(ImageLogger<ByteImage>& logger, const std::string& tags, ImageLoggerMode mode) {
    for (const char c : tags) logger.Add(Frame<ByteImage>(c - 'A' + 1), std::string(1, c), mode);
}

// Owns a scratch folder for the life of a test and removes it in the destructor, also when the
// test ends early. Base gives a path stem to which SaveToFiles adds its endings; Text reads back a
// whole file by name.
class LoggerFolder {
public:
    LoggerFolder() { std::filesystem::create_directories(path); }
    ~LoggerFolder() { std::filesystem::remove_all(path); }
    std::string Base(const std::string& stem) const { return (path / stem).string(); }
    std::string Text(const std::string& file) const {
        std::ifstream in(path / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("korv_logger_" + std::to_string(::getpid()));
};

TEST(ImageLogger, CircularKeepsTheLatestLinearTheFirst) {
    ImageLogger<ByteImage> circular(kCircular, 3, {2, 2}, 8, 0);
    // D finds the three slots full and takes the place of A, so position 1 moves on to B. After E
    // and F the same happens to B and C.
    AddTagged(circular, "ABCD", kForce);
    EXPECT_EQ(circular.NrImages(), 3);
    EXPECT_EQ(Log(circular), "2B 3C 4D ");
    AddTagged(circular, "EF", kForce);
    EXPECT_EQ(Log(circular), "4D 5E 6F ");
    ImageLogger<ByteImage> linear(kLinear, 3, {2, 2}, 8, 0);
    AddTagged(linear, "ABCD", kForce);
    EXPECT_EQ(Log(linear), "1A 2B 3C ");
}

// Discard 2: two ordinary adds skipped, the third logged; a forced add is always logged and
// starts the count again.
TEST(ImageLogger, ThinningByTheDiscardCount) {
    ImageLogger<ByteImage> logger(kLinear, 10, {2, 2}, 8, 2);
    // A and B are skipped and C is logged, which restarts the count; D and E are skipped and F is
    // logged.
    AddTagged(logger, "ABCDEF", kThin);
    EXPECT_EQ(Log(logger), "3C 6F ");
    AddTagged(logger, "G", kThin);
    AddTagged(logger, "H", kForce);
    AddTagged(logger, "IJK", kThin);
    EXPECT_EQ(Log(logger), "3C 6F 8H 11K ");
    // A discard count of 0 logs ordinary adds without skipping.
    ImageLogger<ByteImage> every(kCircular, 10, {2, 2}, 8, 0);
    AddTagged(every, "ABC", kThin);
    EXPECT_EQ(Log(every), "1A 2B 3C ");
}

// A full linear log keeps counting the ordinary adds it ignores; Clear keeps that count, so
// the next ordinary add is logged at once.
TEST(ImageLogger, AFullLinearLogAfterClear) {
    ImageLogger<ByteImage> logger(kLinear, 2, {2, 2}, 8, 2);
    AddTagged(logger, "AB", kForce);
    // C and D use up the discard count of 2, but E and F find no free slot, so the count is not
    // restarted and stays high enough for G to be logged right after Clear.
    AddTagged(logger, "CDEF", kThin);
    EXPECT_EQ(Log(logger), "1A 2B ");
    logger.Clear();
    EXPECT_EQ(logger.NrImages(), 0);
    AddTagged(logger, "G", kThin);
    EXPECT_EQ(Log(logger), "7G ");
    AddTagged(logger, "HI", kThin);  // thinning runs again from the logged add
    EXPECT_EQ(Log(logger), "7G ");
}

TEST(ImageLogger, GetNthOutsideTheLogFails) {
    ImageLogger<ByteImage> logger(kCircular, 3, {2, 2}, 8, 0);
    AddTagged(logger, "ABCD", kForce);
    ByteImage image;
    // Three images are logged, so 1 to 3 are valid; 0 and 4 are the nearest values outside.
    for (const int nth : {0, 4, -1}) {
        EXPECT_EQ(ErrorOf([&] { logger.GetNth(nth, image); }), "[ImageLogger::GetNth] invalid nth, nr images logged = 3");
    }
    logger.Clear();
    EXPECT_EQ(ErrorOf([&] { logger.GetNth(1, image); }), "[ImageLogger::GetNth] invalid nth, nr images logged = 0");
}

TEST(ImageLogger, SavesOldestFirstWithTheListOfTexts) {
    LoggerFolder folder;
    ImageLogger<ByteImage> logger(kCircular, 3, {2, 2}, 8, 0);
    // Four adds to three slots drop "first", so the files _0, _1 and _2 hold the images 2, 3 and
    // 4. The blanks in the second text and the empty third text test that texts reach the list
    // unchanged: a line is the file name, one blank and the text.
    logger.Add(Frame<ByteImage>(1), "first", kForce);
    logger.Add(Frame<ByteImage>(2), " with  blanks ", kForce);
    logger.Add(Frame<ByteImage>(3), "", kForce);
    logger.Add(Frame<ByteImage>(4), "last", kForce);
    const std::string base = folder.Base("run");
    EXPECT_EQ(logger.SaveToFiles(base), 3);
    EXPECT_EQ(folder.Text("run.txt"),
              base + "_0.qz  with  blanks \n" + base + "_1.qz \n" + base + "_2.qz last\n");
    for (int i = 0; i < 3; ++i) {
        // ReadFromFile returns an image the caller has to free. File numbers start at 0 while the
        // oldest image left has tag 2, hence i + 2.
        std::unique_ptr<Image> read(Image::ReadFromFile(base + "_" + std::to_string(i) + ".qz", IOType::BinIO));
        EXPECT_TRUE(static_cast<ByteImage&>(*read) == Frame<ByteImage>(i + 2)) << i;
    }
    EXPECT_EQ(Log(logger), "2 with  blanks  3 4last ");  // saving leaves the log as it was

    // An empty log still writes its list file, with no lines, but no image file.
    ImageLogger<ByteImage> empty(kLinear, 3, {2, 2}, 8, 0);
    EXPECT_EQ(empty.SaveToFiles(folder.Base("empty")), 0);
    EXPECT_EQ(folder.Text("empty.txt"), "");
    EXPECT_FALSE(std::filesystem::exists(folder.Base("empty_0.qz")));
    // The folder "none" does not exist, so saving already fails at the first image, before the
    // list is tried.
    EXPECT_EQ(ErrorOf([&] { logger.SaveToFiles(folder.Base("none/run")); }),
              "[Image::WriteToFile] unable to open file " + folder.Base("none/run") + "_0.qz");
}

TEST(ImageLogger, TheListFileThatCannotBeOpenedAfterTheImages) {
    LoggerFolder folder;
    ImageLogger<ByteImage> logger(kCircular, 3, {2, 2}, 8, 0);
    logger.Add(Frame<ByteImage>(1), "a", kForce);
    // A folder under the list's name makes opening the list fail while the images can still be
    // written. They are written first, so log_0.qz stays behind after the error.
    std::filesystem::create_directories(folder.path / "log.txt");  // a folder where the list goes
    EXPECT_EQ(ErrorOf([&] { logger.SaveToFiles(folder.Base("log")); }),
              "[ImageLogger::SaveToFiles] unable to open file " + folder.Base("log") + ".txt");
    EXPECT_TRUE(std::filesystem::exists(folder.Base("log_0.qz")));
}

template <class Img>
class ImageLoggerTyped : public ::testing::Test {};
TYPED_TEST_SUITE(ImageLoggerTyped, korv_test::AllImageClasses);

// Slots come sized and cleared; an added image replaces a slot whole (size, pixels, channels,
// and the connectivity of an integer image).
TYPED_TEST(ImageLoggerTyped, SlotsTakeTheImagesWhole) {
    ImageLogger<TypeParam> logger(kCircular, 2, {2, 2}, 16, 0);
    EXPECT_EQ(logger.GetImageType(), ImageTypeName(TypeParam().GetType()));
    EXPECT_EQ(logger.GetImageSize().height, 2);
    TypeParam image = Frame<TypeParam>(5);
    image.SetNrChans(2);
    // Only some image classes have a connectivity. The requires test is settled at compile time,
    // so for the others this block is dropped instead of failing to compile.
    if constexpr (requires { image.SetConnected(Connected::FourConnected); }) {
        image.SetConnected(Connected::FourConnected);
    }
    logger.Add(image, "x", kForce);
    TypeParam out;
    EXPECT_EQ(logger.GetNth(1, out), "x");
    EXPECT_TRUE(out == image);
    EXPECT_EQ(out.GetNrChans(), 2);
    if constexpr (requires { out.GetConnected(); }) {
        EXPECT_EQ(out.GetConnected(), Connected::FourConnected);
    }
}

TEST(ImageLogger, Construction) {
    for (const int slots : {0, -3}) {
        EXPECT_EQ(ErrorOf([&] { ImageLogger<ByteImage>(kLinear, slots, {2, 2}, 8, 0); }),
                  "[ImageLogger::Imagelogger] maxNrImages must > 0");
    }
    // A million images of 10000 x 10000 bytes come to 10^14 bytes; the failed allocation has to
    // surface as the library's own error with the requested sizes.
    EXPECT_EQ(ErrorOf([&] { ImageLogger<ByteImage>(kLinear, 1000000, {10000, 10000}, 8, 0); }),
              "[ImageLogger::Imagelogger] not enough memory for 1000000 images of 10000 x 10000");
    // Without a size the slots stay empty images: no type name, the size as given.
    ImageLogger<FloatImage> unsized(kLinear, 2, {0, 5}, 8, 0);
    EXPECT_EQ(ErrorOf([&] { unsized.GetImageType(); }), "[GetImageType] image is not initialised");
    EXPECT_EQ(unsized.GetImageSize().height, 0);
    EXPECT_EQ(unsized.GetImageSize().width, 5);
    // Negative sizes are accepted like a zero size, and GetImageSize returns them unchanged.
    ImageLogger<FloatImage> negative(kLinear, 2, {3, -1}, -4, 0);
    EXPECT_EQ(negative.GetImageSize().width, -1);
}

TEST(ImageLogger, ModeAndTypeWords) {
    std::istringstream words("CircularImageLogger ForceImageLogger circularImageLogger");
    ImageLoggerType type = kLinear;
    ImageLoggerMode mode = kThin;
    words >> type >> mode;
    EXPECT_EQ(type, kCircular);
    EXPECT_EQ(mode, kForce);
    // Words must match in case, so the small c is refused. This error is a QZ_Util::Error, so
    // ErrorOf is told to catch that class; the stream is also marked as failed and the variable
    // keeps its value.
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { words >> type; }),
              "[StrToEnum] illegal value for parameter, value = circularImageLogger");
    EXPECT_TRUE(words.fail());
    EXPECT_EQ(type, kCircular);
}

}  // namespace
