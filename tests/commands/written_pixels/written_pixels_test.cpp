// Every operation that takes an image buffer without zeroing it (a fresh one, one kept from a
// freed image, or its destination's own) writes every byte of it before the image can reach a
// file or a peer. The test fills each such buffer with a pattern as it is handed out and runs
// the same requests under two patterns: the answers and every byte of every image must agree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/scratch_memory.h"
#include "cameras/capture/frame_fill.h"
#include "commands/command_sets.h"
#include "tests/interpreter/interpreter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/random_pixels.h"
#include "tests/support/temp_folder.h"
#include "workspace/korvsys_cmd_int.h"

namespace {

using namespace QZ_Korvcore_V3;

// Neither size divides evenly by 2, 4 or 8: a loop that takes 8 pixels at a time leaves 5 of the
// 37 over, and one that takes 4 rows at a time leaves 3 of the 23.
constexpr int kHeight = 23, kWidth = 37;  // odd sizes: every loop has a tail

// The requests' sources, made anew for every run.
void InsertSources(KorvsysCmdInt& ws) {
    // Img is deduced from the argument, so the object on the heap keeps the exact image class. The
    // image comes in by value and is moved on, and the unique_ptr hands it over to the workspace.
    const auto insert = [&ws]<class Img>(const std::string& name, Img image) {
        ws.InsertImage(name, std::make_unique<Img>(std::move(image)), DisplayLUT::Default, "", true);
    };
    // RunCase calls this once for each fill and the outcomes are compared, so these calls must
    // give the same pixels every time; a source that changed between two calls would look like an
    // unwritten byte.
    insert("b", korv_test::RandomPixels<ByteImage>(kHeight, kWidth, 1));
    insert("c8", korv_test::RandomPixels<Int8Image>(kHeight, kWidth, 2));
    insert("s", korv_test::RandomPixels<Int16Image>(kHeight, kWidth, 3));
    insert("i", korv_test::RandomPixels<Int32Image>(kHeight, kWidth, 4));
    insert("f", korv_test::RandomPixels<FloatImage>(kHeight, kWidth, 5));
    insert("d", korv_test::RandomPixels<DoubleImage>(kHeight, kWidth, 6));
    insert("z", korv_test::RandomPixels<ComplexFloatImage>(kHeight, kWidth, 7));
    insert("rgb", korv_test::RandomPixels<RGB888Image>(kHeight, kWidth, 8));
    insert("rgb16", korv_test::RandomPixels<RGB161616Image>(kHeight, kWidth, 9));
    insert("hsv", korv_test::RandomPixels<HSV888Image>(kHeight, kWidth, 10));
    // Finite positive reals, binary and labelled images, a filled rectangle, three bands.
    FloatImage positive(kHeight, kWidth);
    ByteImage binary(kHeight, kWidth), rectangle(kHeight, kWidth);
    const ByteImage random = korv_test::RandomPixels<ByteImage>(kHeight, kWidth, 11);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Maps a byte to 1.0 up to 32.875, so no pixel is zero or negative: 0 gives 1.0, 100
            // gives 13.5 and 255 gives 32.875. Eighths are exact in a float.
            positive.PixelAt(x, y) = 1.0f + static_cast<float>(random.PixelAt(x, y)) / 8;
            // The bytes 101 to 255 become 1, which is 155 of the 256 values, so both foreground
            // and background occur in irregular shapes.
            binary.PixelAt(x, y) = random.PixelAt(x, y) > 100 ? 1 : 0;
            // Columns 6 to 29 and rows 5 to 17 are set, a block of 24 by 13 with at least 5
            // background pixels on each side, so its four corners lie well inside the image.
            rectangle.PixelAt(x, y) = x > 5 && x < 30 && y > 4 && y < 18 ? 1 : 0;
        }
    }
    insert("fp", std::move(positive));
    insert("bin", std::move(binary));
    insert("rect", std::move(rectangle));
    // The 3 * 37 = 111 columns give each of the three channels the same 37 columns as the other
    // sources.
    ByteImage bands = korv_test::RandomPixels<ByteImage>(kHeight, 3 * kWidth, 12);
    bands.SetNrChans(3);
    insert("mc", std::move(bands));
    FloatImage realBands(kHeight, 3 * kWidth);
    // The values run from 0 to 48 in steps of 0.5 and then start again. As 97 does not divide the
    // 111 pixels of a row, the rows differ: row 0 starts at 0, row 1 at k = 111 with 111 % 97 =
    // 14, so 7.0.
    for (std::int64_t k = 0; k < realBands.NrPixels(); ++k) realBands.GetFirstPixelPtr()[k] = 0.5f * (k % 97);
    realBands.SetNrChans(3);
    insert("mcf", std::move(realBands));
}

// An ENVI scene of 2 bands, 4 lines of 5 samples, in the working folder.
void WriteEnviScene() {
    // The stream is a temporary, so the header is flushed and closed at the end of this statement.
    // The name must match that in the mcreadenvi request.
    std::ofstream("scene.hdr") << "ENVI\nsamples = 5\nlines = 4\nbands = 2\ndata type = 1\ninterleave = bil\n";
    std::ofstream raw("scene.raw", std::ios::binary);
    // 2 bands * 4 lines * 5 samples at one byte each make the 40 bytes. They run from 1 to 118,
    // all different and none zero, so a sample put in the wrong place changes the image.
    for (int k = 0; k < 40; ++k) raw.put(static_cast<char>(3 * k + 1));
}

// The requests of each case, run in turn; the last makes or changes the images looked at.
const std::vector<std::vector<std::string>> kCases = {
    // Copies, conversions, text and file forms.
    {"copy b c"}, {"copy rgb c"}, {"copy z c"}, {"not s"}, {"not b"},
    {"convert b c FloatImage"}, {"convert f c ByteImage"}, {"convert s c Int32Image"}, {"convert i c Int8Image"},
    {"convert b c RGB888Image"}, {"convert f c RGB161616Image"}, {"convert rgb c ByteImage"},
    {"convert rgb16 c FloatImage"}, {"convert rgb c RGB161616Image"}, {"convert rgb16 c RGB888Image"},
    {"convert hsv c RGB888Image"}, {"convert f c ComplexFloatImage"}, {"convert z c ComplexDoubleImage"},
    {"dump s"}, {"dump f"}, {"dump rgb"},
    {"write b b.qz", "read c b.qz"}, {"write rgb rgb.qz", "read c rgb.qz"}, {"write z z.qz", "read c z.qz"},
    {"write f f.qz", "read c f.qz"},
    {"writenumpy b b.npy", "readnumpy c b.npy Default"}, {"writenumpy d d.npy", "readnumpy c d.npy Default"},
    // Borders, geometry and lenses.
    {"addborder b a 1 2 0 1 99"}, {"addborder f a 3 0 2 1 -1"}, {"extendborder b e 1 1 2 1"},
    {"extendborder rgb e 2 0 1 3"}, {"enlarge2 b c NearestPixelInterpolation"}, {"enlarge2 rgb c BilinearPixelInterpolation"}, {"reduce2 b c"}, {"reduce2 f c"},
    {"fisheye b g 30 40 0.5 1 0 BilinearPixelInterpolation"}, {"fisheye f g 30 40 0.5 1 0 NearestPixelInterpolation"},
    {"hawkeye b k 20 30 2"}, {"hawkeye rgb k 20 30 2"},
    {"opticalcorrection b p 0.001 0 0 7 BilinearPixelInterpolation"},
    {"opticalcorrection f p 0.001 0 0 7 NearestPixelInterpolation"},
    {"camera camdistortion b cd (18,11) 2 1 1 -0.0005 0 0"}, {"camera camdistortion f cd (18,11) 1 1 1 0.0005 0 0"},
    {"camera camdistortion s cd (18,11) 1 1 1 0.001 0 0"},
    {"warp b v ForwardT (0,0) (30,2) (3,20) (35,25) 20 30 9 BilinearPixelInterpolation"},
    {"warp rgb v ReverseT (0,0) (30,2) (3,20) (35,25) 20 30 (1,2,3) NearestPixelInterpolation"},
    {"zoom b c 30 20 BilinearPixelInterpolation"}, {"zoom f c 17 41 NearestPixelInterpolation"},
    {"zoomxy rgb c 1.5 1.5 BilinearPixelInterpolation"}, {"zoomxy s c 2 3 NearestPixelInterpolation"},
    {"zoomxy b c 0.7 1.3 BilinearPixelInterpolation"},
    {"rotatefull b t 0.3 0 NearestPixelInterpolation"}, {"rotatefull f t 1 0 BilinearPixelInterpolation"},
    {"rotatefull rgb t 2 (0,0,0) BilinearPixelInterpolation"},
    {"rotate b r 10 10 0.3 0 BilinearPixelInterpolation"}, {"rotate d r 10 10 0.3 0 NearestPixelInterpolation"},
    {"polarstretch b p 18 11 0 6 40 10 0 NearestPixelInterpolation"},
    {"polarstretch f p 18 11 0 6 40 10 0 BilinearPixelInterpolation"},
    {"mapaxis b r Rotate90"}, {"mapaxis b r Rotate270"}, {"mapaxis rgb r MirrorInCenter"},
    {"mapaxis f r Rotate90AndMirrorInYAxis"}, {"swapaxis b g Left 1"}, {"swapaxis s g Top 2"},
    {"swapaxis b g Bottom 1"}, {"binning b g 2 3 SumBinning"}, {"binning f g 3 2 AverageBinning"},
    // Filters, edges, morphology, blobs.
    {"gaussianfilter b 1 5"}, {"gaussianfilter f 1.5 7"}, {"zerocrossings f c FourConnected"},
    {"sobel f m dir GradientBoth 1 0", "nonmaximumsuppression m n dir 1"},
    {"kirsch s m d GradientBoth 1"}, {"kirsch b m d GradientMagnitude 1"}, {"robinson f m d GradientDirection 1"},
    {"roberts b m d GradientBoth 100 0"}, {"roberts f m d GradientMagnitude 1 0"},
    {"sobel s m d GradientBoth 100 0"}, {"sobel b m d GradientMagnitude 100 0"}, {"prewitt f m d GradientMagnitude 1 0"},
    {"scharr s m d GradientDirection 1 0"}, {"freichen f m d GradientBoth 1 0"},
    {"marrhildreth b m 1 1.5 0"}, {"canny s e 0.8 40 90 EightConnected"},
    {"erosion bin e 3 3 1 1 1 1 1 1 1 1 1 1 1"}, {"dilation bin e 3 3 1 1 1 1 1 1 1 1 1 1 1"},
    {"opening bin e 3 3 1 1 1 1 1 1 1 1 1 1 1"}, {"closing bin e 3 3 1 1 1 1 1 1 1 1 1 1 1"},
    {"hitandmiss bin h 3 3 1 1 0 0 0 0 1 0 0 0 0 3 3 1 1 1 1 1 1 0 1 1 1 1"},
    {"thickening bin h 3 3 1 1 0 0 0 0 1 0 0 0 0 3 3 1 1 1 1 1 1 0 1 1 1 1"},
    {"thinning bin h 3 3 1 1 0 0 0 0 1 0 0 0 0 3 3 1 1 1 1 1 1 0 1 1 1 1"}, {"skeleton bin k"},
    {"nrofneighbours bin n EightConnected"}, {"findcornersrectangle rect EightConnected 0.3 Landscape &$c"},
    // Fourier and Hough, complex images.
    {"houghcirclet bin acc 3"}, {"fasthoughcirclet s acc DarkCircle 1 3"}, {"houghlinet bin acc 0 5 1 0 1 0.1"},
    {"zoom f q 16 16 NearestPixelInterpolation", "create qm FloatImage 16 16", "setpixel qm 7 8 1",
     "convolutionfft q qm"},
    {"zoom s q 16 16 NearestPixelInterpolation", "create qm Int16Image 16 16", "setpixel qm 8 8 1", "correlation q qm"},
    {"fasthoughlinet s acc 1 0 5 1 0 1 0.1"}, {"compleximagefrompolar fp fp z2 ComplexFloatImage"},
    {"compleximagefromrectangular fp f z2 ComplexDoubleImage"},
    // Spectral and multi-channel images.
    {"ndvi fp f v FloatImage -1"}, {"ndre fp f v DoubleImage -1"}, {"normalisehue hsv out FloatImage 40 10 10 -1"},
    {"mcgetchan mc band 2"}, {"mcgetchans mc &$t"}, {"mcgetpixel mc p 1 1"}, {"mcgetpixel mcf p 3 2"},
    {"mcgetchans mc &$t", "create target ByteImage 1 1", "mcsetchans target &$t"}, {"mcmerge mc mc m"}, {"mcreorder mc r (2,1,0)"}, {"mcselectrange mc rng 1 2"}, {"mcselectchans mcf sel (2,0)"},
    {"mctranspose mc t"}, {"mctile mc t 3 1"}, {"mcroi mc part 1 1 5 7"}, {"mczoomxy mc zz 2 1 NearestPixelInterpolation"},
    {"mczoom mcf big 30 40 BilinearPixelInterpolation"}, {"mcconvert mc rgb RGB888Image"}, {"mcavgpixel mc avg"},
    {"mcndvi mcf v 0 1 1"}, {"mcfrombil b m 1"}, {"mcreadenvi cube scene.hdr"},
};

// What a client can see after a case: the answers and every image's bytes.
struct Seen {
    // One entry for each request that did not throw, over both rounds of the case.
    std::vector<std::string> answers;
    // One string per image: name, height and width, a colon, then the raw bytes.
    std::vector<std::string> images;
    bool operator==(const Seen&) const = default;
};

// Runs one case in a new workspace with the given pattern in every buffer handed out unzeroed. Two
// calls with the same requests differ only in that pattern, so a difference between their results
// comes from a byte that was read or shown before it was written.
Seen RunCase(const std::vector<std::string>& requests, int fill) {
    auto ws = korv_test::MakeWorkspace(1000, EchoMode::EchoOff, false, BuiltInCommandSets());
    InsertSources(*ws);
    ReleaseScratch();  // nothing kept from before: every buffer is a fresh or a reused one
    // Set only after the sources exist, so the pattern goes into the buffers that the requests
    // take and not into those of the sources.
    SetUnwrittenFill(fill);
    Seen seen;
    // Twice: the second run writes into the images the first made, their buffers reused.
    for (int run = 0; run < 2; ++run) {
        for (const std::string& request : requests) {
            // Made anew for each request, so the capture ends before the next one starts.
            korv_test::ConsoleCapture quiet;
            try {
                // The elapsed time differs from run to run and would make equal answers compare
                // unequal.
                seen.answers.push_back(StripElapsedTime(ws->ExecRequest(request)));
            } catch (const std::exception& e) {
                // Records the failure without leaving the function: the remaining requests still
                // run, and the answer of this one is simply absent from the list.
                ADD_FAILURE() << request << ": " << e.what();
            }
        }
    }
    // Ends the filling before the results are gathered, so that the next test or case starts
    // without a pattern.
    SetUnwrittenFill(-1);
    // Visits the sources as well as the results, so a request that works in place or spoils its
    // input is seen too. The test pairs the images of two runs by position, which needs the same
    // visiting order in both.
    ws->ForEachImage([&](const std::string& name, const Image& image) {
        // For the source b this gives "b 23x37:". The test cuts the string at the first colon to
        // name an image that differs.
        std::string bytes = name + " " + std::to_string(image.GetHeight()) + "x" + std::to_string(image.GetWidth()) + ":";
        // An image without a buffer is recorded by its name and size alone. The length is passed
        // to append because pixel bytes may be zero, which would end a C string.
        if (image.GetBuf() != nullptr)
            bytes.append(static_cast<const char*>(image.GetBuf()), static_cast<std::size_t>(image.GetBufSize()));
        seen.images.push_back(std::move(bytes));
    });
    return seen;
}

// The requests' files go to a fresh folder, the working folder while the test runs.
class WrittenPixels : public testing::TestWithParam<bool> {
protected:
    // The default initialisers of the members run before this body, so previous_ already holds the
    // old working folder when the path changes.
    WrittenPixels() { std::filesystem::current_path(folder_.Path()); }
    // The body of a destructor runs before the members are destroyed, so the process has left the
    // temporary folder by the time folder_ goes.
    ~WrittenPixels() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_ = std::filesystem::current_path();
    korv_test::TempFolder folder_;
};

}  // namespace

// Runs each case under two fills and compares what can be seen. A byte nobody wrote is 0x00 in one
// run and 0xFF in the other, and so is told apart from a byte written with either value; a result
// computed from such a byte can differ as well.
TEST_P(WrittenPixels, EveryTakerOfAnUnzeroedBufferWritesEveryByte) {
    const korv_test::ParallelMode mode(GetParam());
    // Relative file names land in the temporary folder, because the fixture's constructor has
    // already made it the working folder.
    WriteEnviScene();
    for (const std::vector<std::string>& requests : kCases) {
        // Names the case in each failure message by its last request, including failures recorded
        // inside RunCase.
        SCOPED_TRACE(requests.back());
        const Seen zeros = RunCase(requests, 0x00);
        const Seen ones = RunCase(requests, 0xFF);
        // Fatal, unlike the checks below it: the loop indexes both lists up to the size of the
        // first, and a missing image would make it read past the end of the second.
        ASSERT_EQ(zeros.images.size(), ones.images.size());
        EXPECT_EQ(zeros.answers, ones.answers);
        // The strings are compared inside EXPECT_TRUE so that a failure prints only the name and
        // size, such as "c 23x37", and not thousands of raw bytes.
        for (std::size_t k = 0; k < zeros.images.size(); ++k)
            EXPECT_TRUE(zeros.images[k] == ones.images[k]) << zeros.images[k].substr(0, zeros.images[k].find(':'));
    }
}

// Bool() yields false and true, so the whole list of cases runs once under each setting of
// ParallelMode.
INSTANTIATE_TEST_SUITE_P(SerialAndParallel, WrittenPixels, testing::Bool());

// The fills of captured frames, which the capture camera hands on as snapshots.
TEST(FrameFills, WriteEveryByte) {
    // Both are even because YUY2 shares its colour samples between two neighbouring pixels, and
    // NV12 between blocks of 2 by 2.
    constexpr std::int32_t kW = 38, kH = 24;
    // 4 * 38 * 24 = 3648 bytes cover the largest of the three layouts: RGB24 needs 119 * 24 =
    // 2856, YUY2 76 * 24 = 1824 and NV12 38 * 24 * 3 / 2 = 1368.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(4 * kW * kH));
    // As 37 is odd, 256 consecutive bytes are all different: the series starts 11, 48, 85.
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 37 + 11);
    // Five bytes more than the 3 * 38 = 114 of the pixels, so rows do not follow each other
    // directly.
    const FrameBytes rgb24{bytes.data(), bytes.size(), 3 * kW + 5, kW, kH};
    const FrameBytes yuy2{bytes.data(), bytes.size(), 2 * kW, kW, kH};
    const FrameBytes nv12{bytes.data(), bytes.size(), kW, kW, kH};
    // The image is made and filled inside run, while the pattern is on; its bytes are copied out
    // once the pattern is off.
    const auto filled = [](int fill, auto&& run) {
        SetUnwrittenFill(fill);
        auto image = run();
        SetUnwrittenFill(-1);
        return std::string(static_cast<const char*>(image.GetBuf()), static_cast<std::size_t>(image.GetBufSize()));
    };
    const auto same = [&](const char* name, auto&& run) {
        EXPECT_EQ(filled(0x00, run), filled(0xFF, run)) << name;
    };
    // The check inside the lambda matters: a refused frame could leave two equal images, and the
    // comparison alone would then pass.
    same("RGB24", [&] { RGB888Image image; EXPECT_TRUE(FillRGB24Frame(rgb24, image)); return image; });
    same("YUY2", [&] { YUV888Image image; EXPECT_TRUE(FillYUY2Frame(yuy2, image)); return image; });
    same("YUY2 RGB", [&] { RGB888Image image; EXPECT_TRUE(FillYUY2Frame(yuy2, image)); return image; });
    same("NV12", [&] { YUV888Image image; EXPECT_TRUE(FillNV12Frame(nv12, image)); return image; });
    same("NV12 RGB", [&] { RGB888Image image; EXPECT_TRUE(FillNV12Frame(nv12, image)); return image; });
}

// The check itself: a buffer handed out unzeroed holds the pattern, so a byte its taker leaves
// alone shows.
TEST(UnwrittenFill, ShowsWhatATakerLeavesAlone) {
    SetUnwrittenFill(0xA5);
    ByteImage fresh;
    // The image has no pixels yet, so this takes a fresh buffer.
    fresh.ResizeUninitialised(HeightWidth(2, 3));
    ByteImage reused(2, 3);
    // 2 * 3 and 3 * 2 pixels both need 6 bytes, so the image's own buffer is large enough to serve
    // again. Its old zeros must not survive, or a stale byte would go unseen.
    reused.ResizeUninitialised(HeightWidth(3, 2));
    // Made while the pattern is still on, as the counterpart: a buffer that is asked for zeroed
    // must hold zeros even then.
    const ByteImage zeroed(2, 3);
    SetUnwrittenFill(-1);
    for (const ByteImage* image : {&fresh, &reused})
        for (std::int64_t k = 0; k < 6; ++k) EXPECT_EQ(image->GetFirstPixelPtr()[k], 0xA5);
    EXPECT_EQ(zeroed.PixelAt(1, 1), 0) << "a zeroed buffer is not filled";
}
