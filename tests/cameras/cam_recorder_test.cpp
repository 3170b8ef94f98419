#include "cameras/recording/cam_recorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cameras/support/scripted_camera.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

// A camera of 1..8 by 1..8 pixels whose snapshots a script fills; it holds one ROI of the given
// size, or none.
template <class Img>
class RecorderCamera : public korv_test::ScriptedCamera<Img> {
public:
    RecorderCamera(typename korv_test::ScriptedCamera<Img>::Frame frame, int roiHeight, int roiWidth)
        : korv_test::ScriptedCamera<Img>(std::move(frame)) {
        this->minROIHeight = 1;
        this->minROIWidth = 1;
        this->maxROIHeight = 8;
        this->maxROIWidth = 8;
        this->maxNrROIs = 2;
        if (roiHeight > 0) this->AddROI({0, 0, roiHeight, roiWidth});
    }
};

// Shot n: a 2 x 3 image of the tag n.
template <class Img>
void Tagged(Img& image, int shot) {
    image = Img(2, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.PixelAt(x, y) = korv_test::Tag<typename Img::PixelType>(shot);
}

class RecorderFolder {
public:
    RecorderFolder() { std::filesystem::create_directories(path); }
    ~RecorderFolder() { std::filesystem::remove_all(path); }
    std::string Base(const std::string& stem) const { return (path / stem).string(); }
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("korv_recorder_" + std::to_string(::getpid()));
};

// The report: one line per file, its name, a tab, the time of its shot and a line feed.
std::vector<std::string> ReportNames(const std::string& report) {
    static const std::regex line("([^\t\n]*)\t[0-9]+([,.][0-9]{3})* us\n");
    std::vector<std::string> names;
    std::size_t used = 0;
    for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) {
        EXPECT_EQ(static_cast<std::size_t>(it->position()), used) << report;
        used += it->length();
        names.push_back((*it)[1]);
    }
    EXPECT_EQ(used, report.size()) << report;
    return names;
}

template <class Img>
class CamRecorderTyped : public ::testing::Test {};
TYPED_TEST_SUITE(CamRecorderTyped, korv_test::AllImageClasses);

// Every shot is written as it was taken, in the order of the shots, numbered on.
TYPED_TEST(CamRecorderTyped, WritesEveryShotAsTaken) {
    RecorderFolder folder;
    auto camera = std::make_shared<RecorderCamera<TypeParam>>(Tagged<TypeParam>, 2, 3);
    CamRecorder<TypeParam> recorder(camera, folder.Base("cam"), 7, 3);
    const std::vector<std::string> names = ReportNames(recorder.Record());
    ASSERT_EQ(names.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], folder.Base("cam") + std::to_string(7 + i) + ".qz");
        std::unique_ptr<Image> read(Image::ReadFromFile(names[i], IOType::BinIO));
        TypeParam expected;
        Tagged(expected, i + 1);
        ASSERT_EQ(read->GetType(), expected.GetType());
        EXPECT_TRUE(static_cast<TypeParam&>(*read) == expected) << i;
    }
    EXPECT_EQ(recorder.NextNumber(), 10);
}

TEST(CamRecorder, NumbersRunOnAcrossRecordingsAndMayBeNegative) {
    RecorderFolder folder;
    auto camera = std::make_shared<RecorderCamera<ByteImage>>(Tagged<ByteImage>, 2, 3);
    CamRecorder<ByteImage> recorder(camera, folder.Base("rec"), -2, 3);
    EXPECT_EQ(ReportNames(recorder.Record()),
              (std::vector<std::string>{folder.Base("rec-2.qz"), folder.Base("rec-1.qz"), folder.Base("rec0.qz")}));
    EXPECT_EQ(ReportNames(recorder.Record()).front(), folder.Base("rec1.qz"));
    // A new recorder starts at its own first number again.
    CamRecorder<ByteImage> again(camera, folder.Base("rec"), -2, 1);
    EXPECT_EQ(ReportNames(again.Record()), std::vector<std::string>{folder.Base("rec-2.qz")});
}

// The images are made at construction, sized to ROI 0 and cleared: a camera that leaves the
// image alone gives files of zeros of that size.
TEST(CamRecorder, ImagesStartAsROISizedZeros) {
    RecorderFolder folder;
    auto camera = std::make_shared<RecorderCamera<Int16Image>>([](Int16Image&, int) {}, 4, 5);
    CamRecorder<Int16Image> recorder(camera, folder.Base("z"), 0, 1);
    recorder.Record();
    std::unique_ptr<Image> read(Image::ReadFromFile(folder.Base("z0.qz"), IOType::BinIO));
    EXPECT_TRUE(static_cast<Int16Image&>(*read) == Int16Image(4, 5));
}

// Every shot is taken before the first file is written.
TEST(CamRecorder, ShootsEverythingBeforeWriting) {
    RecorderFolder folder;
    const std::string first = folder.Base("s0.qz");
    std::vector<bool> fileThere;
    auto camera = std::make_shared<RecorderCamera<ByteImage>>(
        [&](ByteImage& image, int shot) {
            fileThere.push_back(std::filesystem::exists(first));
            Tagged(image, shot);
        },
        2, 3);
    CamRecorder<ByteImage> recorder(camera, folder.Base("s"), 0, 3);
    recorder.Record();
    EXPECT_EQ(fileThere, (std::vector<bool>{false, false, false}));
}

// A failing shot writes nothing and keeps the number; a failing write uses its number up.
TEST(CamRecorder, FailuresOfShotsAndWrites) {
    RecorderFolder folder;
    bool fail = true;
    auto camera = std::make_shared<RecorderCamera<ByteImage>>(
        [&](ByteImage& image, int shot) {
            if (fail && shot == 2) throw Error("SnapShot", "no picture");
            Tagged(image, shot);
        },
        2, 3);
    CamRecorder<ByteImage> recorder(camera, folder.Base("f"), 5, 2);
    EXPECT_EQ(ErrorOf([&] { recorder.Record(); }), "[SnapShot] no picture");
    EXPECT_FALSE(std::filesystem::exists(folder.Base("f5.qz")));
    EXPECT_EQ(recorder.NextNumber(), 5);
    fail = false;

    const std::string missing = folder.Base("none/f");
    CamRecorder<ByteImage> lost(camera, missing, 5, 2);
    EXPECT_EQ(ErrorOf([&] { lost.Record(); }), "[Image::WriteToFile] unable to open file " + missing + "5.qz");
    EXPECT_EQ(lost.NextNumber(), 6);
    std::filesystem::create_directories(folder.path / "none");
    EXPECT_EQ(ReportNames(lost.Record()), (std::vector<std::string>{missing + "6.qz", missing + "7.qz"}));
    EXPECT_FALSE(std::filesystem::exists(missing + "5.qz"));
}

TEST(CamRecorder, Refusals) {
    auto camera = std::make_shared<RecorderCamera<ByteImage>>(Tagged<ByteImage>, 2, 3);
    for (const int shots : {0, -1}) {
        EXPECT_EQ(ErrorOf([&] { CamRecorder<ByteImage>(camera, "x", 0, shots); }), "[CamRecorder] nrShots < 1");
    }
    auto noROIs = std::make_shared<RecorderCamera<ByteImage>>(Tagged<ByteImage>, 0, 0);
    EXPECT_EQ(ErrorOf([&] { CamRecorder<ByteImage>(noROIs, "x", 0, 2); }), "[CamRecorder] no ROIs defined");
    EXPECT_EQ(ErrorOf([&] { CamRecorder<ByteImage>(camera, "x", 0, 2147483647); }),
              "[CamRecorder] not enough memory for 2147483647 images of 2 x 3");
}

// Made without a camera, or after its camera is gone, the recorder records nothing.
TEST(CamRecorder, WithoutItsCameraItSelectsNone) {
    RecorderFolder folder;
    CamRecorder<ByteImage> none(std::weak_ptr<Camera<ByteImage>>{}, folder.Base("n"), 0, 2);
    EXPECT_EQ(ErrorOf([&] { none.Record(); }), "[CamRecorder::Record] no camera selected");
    auto camera = std::make_shared<RecorderCamera<ByteImage>>(Tagged<ByteImage>, 2, 3);
    CamRecorder<ByteImage> recorder(camera, folder.Base("n"), 0, 2);
    camera.reset();
    EXPECT_EQ(ErrorOf([&] { recorder.Record(); }), "[CamRecorder::Record] no camera selected");
    EXPECT_FALSE(std::filesystem::exists(folder.Base("n0.qz")));
}

}  // namespace
