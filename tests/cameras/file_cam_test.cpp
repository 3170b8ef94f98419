/*
 * Tests a camera that takes its pictures from image files named in a text list, one file per
 * snapshot, going back to the first after the last. The fixture writes one-pixel images and a list
 * into a scratch folder; a camera built from that list is read through Snap or SnapShotROIs, and
 * the pixel values show which files were served and in what order. The list has to exist before
 * the camera is built, while an image file need only be there when its turn comes. Expected values
 * depend on the position left by earlier snapshots of the same camera.
 */
#include "cameras/file_cam.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

// A scratch folder of image files and list files; image files hold one pixel whose value tells
// them apart.
class FileCamTest : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side out of each other's folder. Tests of
    // one process share the name, so TearDown has to remove the folder before the next test fills
    // it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korv_filecam_" + std::to_string(::getpid()));

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Text(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps the line ends exactly as given.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // Img sets the pixel type stored in the file and width its size, so a test can put a file of
    // another type or size under a name that is already listed.
    template <class Img = ByteImage>
    std::string ImageFile(const std::string& name, int value, std::int32_t width = 1) const {
        Img image(1, width);
        image.PixelAt(0, 0) = korv_test::Tag<typename Img::PixelType>(value);
        image.WriteToFile(Path(name), IOType::BinIO);
        return Path(name);
    }
    // The values of the files read by n typed snapshots.
    static std::vector<int> Snap(FileCam<ByteImage>& cam, int n) {
        // One image serves all n snapshots, so its value is copied out before the next one
        // overwrites it.
        std::vector<int> values;
        ByteImage image;
        for (int i = 0; i < n; ++i) {
            cam.SnapShot(image, i);  // the ROI number plays no part
            values.push_back(image.PixelAt(0, 0));
        }
        return values;
    }
};

TEST_F(FileCamTest, RoundRobinAndLastFileName) {
    const std::string a = ImageFile("a.qz", 1), b = ImageFile("b.qz", 2), c = ImageFile("c.qz", 3);
    // An empty line, leading blanks and two names on one line still give three files, as names are
    // split at white space and not by line.
    const std::string list = Text("list.txt", a + "\n\n  " + b + " " + c);  // last word without line end
    FileCam<ByteImage> cam(list);
    EXPECT_EQ(cam.NrOfFiles(), 3);
    EXPECT_EQ(cam.GetLastFileName(), "no snapshots taken yet");
    EXPECT_EQ(cam.GetParamsInfo(), "no snapshots taken yet");
    EXPECT_EQ(Snap(cam, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cam.GetLastFileName(), c);
    cam.Reset();  // keeps the position
    EXPECT_EQ(Snap(cam, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(cam.GetLastFileName(), b);
    EXPECT_EQ(cam.GetParamsInfo(), b);

    // With a single file the position wraps after each snapshot, so the same file is served again.
    FileCam<ByteImage> one(Text("one.txt", a));
    EXPECT_EQ(Snap(one, 3), (std::vector<int>{1, 1, 1}));
}

TEST_F(FileCamTest, ListFileWords) {
    const std::string spaced = ImageFile("with blank.qz", 5);
    const std::string quote = ImageFile("q\"uote.qz", 6);
    // Quotes keep the blank inside the first name, and the backslash lets a quote be part of the
    // second. The list's own name has a blank too, but it is passed as a plain path and needs no
    // quoting.
    const std::string list = Text("list with blank.txt", "\"" + spaced + "\"\n\"" + dir.string() + "/q\\\"uote.qz\"\n");
    FileCam<ByteImage> cam(list);
    EXPECT_EQ(cam.NrOfFiles(), 2);
    EXPECT_EQ(Snap(cam, 2), (std::vector<int>{5, 6}));
    EXPECT_EQ(cam.GetLastFileName(), quote);
    // The list is read once: later edits do not reach the camera.
    Text("list with blank.txt", "nothing");
    EXPECT_EQ(Snap(cam, 1), (std::vector<int>{5}));
}

TEST_F(FileCamTest, ConstructionErrors) {
    // White space alone yields no names, and that is refused on construction, not at the first
    // snapshot.
    const std::string blanks = Text("blanks.txt", "  \n\n \t\n");
    EXPECT_EQ(ErrorOf([&] { FileCam<ByteImage> cam(blanks); }), "[FileCam] empty file:" + blanks);
    const std::string missing = Path("nolist.txt");
    EXPECT_EQ(ErrorOf([&] { FileCam<ByteImage> cam(missing); }), "[FileCam] can not open file:" + missing);
}

// A failed snapshot leaves the position on the failing file; once the file is right, the
// sequence goes on from there.
TEST_F(FileCamTest, FailedSnapshotsKeepThePosition) {
    // b.qz starts with the wrong pixel type and c.qz does not exist yet; building the camera
    // succeeds all the same, because the listed files are opened only by snapshots.
    const std::string a = ImageFile("a.qz", 1), b = ImageFile<Int16Image>("b.qz", 2), c = Path("c.qz");
    FileCam<ByteImage> cam(Text("list.txt", a + " " + b + " " + c));
    EXPECT_EQ(Snap(cam, 1), (std::vector<int>{1}));
    ByteImage image(2, 2);
    // Two tries give the same error for b.qz; had the first one moved on, the second would
    // complain about c.qz.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ErrorOf([&] { cam.SnapShot(image, 0); }), "[FileCam::SnapShot] unexpected image type in file:" + b);
    EXPECT_EQ(image.GetWidth(), 2);  // unchanged by the failure
    EXPECT_EQ(cam.GetLastFileName(), a);
    ImageFile("b.qz", 2, 3);
    cam.SnapShot(image, 0);
    EXPECT_EQ(image.PixelAt(0, 0), 2);
    EXPECT_EQ(image.GetWidth(), 3);  // a typed snapshot takes the file's size
    // The untyped SnapShot hands over a new image, which the unique_ptr would free if no error
    // came. It keeps the position on failure as well: the next two snapshots give 3 from c.qz and
    // then 1 after the wrap.
    EXPECT_EQ(ErrorOf([&] { std::unique_ptr<Image>(cam.SnapShot(0)); }),
              "[Image::ReadFromFile] unable to open file " + c);
    EXPECT_EQ(cam.GetLastFileName(), b);
    ImageFile("c.qz", 3);
    EXPECT_EQ(Snap(cam, 2), (std::vector<int>{3, 1}));
}

// ROIs only count files: one file per ROI from the current position on.
TEST_F(FileCamTest, MultiRoiSnapshotsAndRoiLimits) {
    const std::string a = ImageFile("a.qz", 1), b = ImageFile("b.qz", 2), c = ImageFile("c.qz", 3);
    FileCam<ByteImage> cam(Text("list.txt", a + " " + b + " " + c));
    EXPECT_EQ(cam.NrOfROIs(), 1);
    // The returned pointers belong to the caller, hence the delete loop below. The single ROI uses
    // up a.qz, so the next file is b.qz.
    std::vector<Image*> raw = cam.SnapShotROIs();
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(static_cast<ByteImage*>(raw[0])->PixelAt(0, 0), 1);
    for (Image* image : raw) delete image;

    EXPECT_EQ(cam.AddROI({0, 0, 1, 1}), 2);
    EXPECT_EQ(cam.AddROI({0, 0, 1, 1}), 3);
    std::vector<ByteImage> images;
    // Three ROIs read b.qz, c.qz and, after the wrap, a.qz, so the values are 2, 3, 1 and the
    // vector grows to three images.
    EXPECT_EQ(cam.SnapShotROIs(images), 3);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].PixelAt(0, 0), 2);
    EXPECT_EQ(images[2].PixelAt(0, 0), 1);

    struct Case {
        CamROI roi;
        std::string error;
    };
    // The fields of a ROI are top, left, height, width. The ranges 0:0 and 1:1 leave {0, 0, 1, 1}
    // as the one ROI this camera accepts.
    const Case cases[] = {
        {{1, 0, 1, 1}, "[CameraBase::AddROI] invalid param roi.top = 1, range = 0:0"},
        {{0, -1, 1, 1}, "[CameraBase::AddROI] invalid param roi.left = -1, range = 0:0"},
        {{0, 0, 2, 1}, "[CameraBase::AddROI] invalid param roi.height = 2, range = 1:1"},
        {{0, 0, 1, 0}, "[CameraBase::AddROI] invalid param roi.width = 0, range = 1:1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { cam.AddROI(c.roi); }), c.error);
    // The four refused ROIs were not added, so seven more bring the count from 3 to the limit of
    // 10. Valid numbers are then 0 to 9, which makes 10 the first one out of range.
    for (int i = 3; i < 10; ++i) cam.AddROI({0, 0, 1, 1});
    EXPECT_EQ(ErrorOf([&] { cam.AddROI({0, 0, 1, 1}); }), "[CameraBase::AddROI] max nr of ROIs exceeded");
    EXPECT_EQ(ErrorOf([&] { cam.GetROI(10); }), "[CameraBase::GetROI] invalid roi number: 10");
    EXPECT_EQ(ErrorOf([&] { cam.SetROI(-1, {0, 0, 1, 1}); }), "[CameraBase::SetROI] invalid roi number: -1");

    cam.ClearROITab();
    EXPECT_TRUE(cam.SnapShotROIs().empty());
    EXPECT_EQ(cam.SnapShotROIs(images), 0);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(cam.GetLastFileName(), a);  // nothing read
}

template <class Img>
class FileCamTyped : public ::testing::Test {};
TYPED_TEST_SUITE(FileCamTyped, korv_test::AllImageClasses);

// Every type serves files of its own type and names it.
TYPED_TEST(FileCamTyped, ServesItsOwnType) {
    // This suite does not use the FileCamTest fixture, so it makes and removes a folder of its
    // own, with another prefix to keep the two apart.
    const auto dir = std::filesystem::temp_directory_path() / ("korv_filecam_typed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "img.qz").string(), list = (dir / "list.txt").string();
    // The constructor takes height before width but PixelAt takes x before y, so (2, 1) is the
    // last pixel of this 2 x 3 image.
    TypeParam image(2, 3);
    image.PixelAt(2, 1) = korv_test::Tag<typename TypeParam::PixelType>(9);
    image.WriteToFile(file, IOType::BinIO);
    std::ofstream(list) << file;
    FileCam<TypeParam> cam(list);
    EXPECT_EQ(cam.GetImageType(), std::string(ImageTypeName(image.GetType())));
    TypeParam read;
    cam.SnapShot(read, 0);
    EXPECT_TRUE(read == image);
    std::filesystem::remove_all(dir);
}

}  // namespace
