// The OpenCL commands where the answers depend on the machine or the checks need the images
// themselves: platform and device lists, the build log of a failed build, images through kernels
// against plain loops, and pinned images.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "commands/command_sets.h"
#include "ops/text/fonts.h"
#include "tests/opencl/pocl_fixture.h"
#include "workspace/korvsys_cmd_int.h"

using namespace QZ_Korvcore_V3;

namespace {

// Runs OpenCL commands as text requests against a CPU device and checks both the answers and the
// images behind them. SetUp builds the workspace, then creates context 0 and queue 0, which the
// requests name by number. Tests put images into the workspace through Insert and keep references
// to them, so pixels can be compared directly with what a kernel, a transfer or a pin did. Ids are
// handed out from 0 upwards for each kind of object, so the order of the creating requests decides
// the numbers used later in a test.
bool AllowOpenCLCmds() { return true; }

class OpenCLCmdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KORV_SKIP_WITHOUT_OPENCL();
        {
            // The start-up text is kept off the console, which gets its buffer back however the
            // workspace's construction ends.
            std::ostringstream quiet;
            // Declared after quiet, so it is destroyed first and std::cout leaves the string
            // buffer while that still exists.
            struct ConsoleBack {
                std::streambuf* old;
                ~ConsoleBack() { std::cout.rdbuf(old); }
            } back{std::cout.rdbuf(quiet.rdbuf())};
            ws = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(AllowOpenCLCmds), 0, EchoMode::EchoOff, false,
                                                 BuiltInCommandSets(), InstallFonts);
        }
        ASSERT_EQ(Ask("cl_init AllPlatforms CPU"), "");
        ASSERT_EQ(Ask("cl_createcontext 0 (0)"), "0");
        ASSERT_EQ(Ask("cl_createqueue 0 0 OutOfOrderDisabled ProfilingDisabled"), "0");
        // Each cl_build request in these tests passes this variable by reference, so it has to
        // exist before a test builds a program.
        ASSERT_EQ(Ask("$none = \"\""), "");
    }

    // The answer without its time; a failure gives the error text.
    std::string Ask(const std::string& request) {
        try {
            return StripElapsedTime(ws->ExecRequest(request));
        } catch (const std::exception& e) {
            // The error text comes back unmarked, so a comparison with an empty answer also proves
            // that the request did not fail with a message.
            return e.what();
        }
    }

    // Creates, builds and adds `kernel` from the source; answers its program id.
    std::string Kernel(const std::string& source, const std::string& kernel) {
        // The source travels in a variable because its spaces, commas and brackets would otherwise
        // be part of the request line. An image may carry the name src at the same time, as in the
        // gradient test. The checks are EXPECT because a Google Test ASSERT cannot be used in a
        // function that returns a value.
        ws->SetVar("src", source);
        const std::string program = Ask("cl_createprogram 0 &$src");
        EXPECT_EQ(Ask("cl_build " + program + " &$none"), "");
        EXPECT_EQ(Ask("cl_addkernel " + program + " " + kernel), "");
        return program;
    }

    template <class Img>
    Img& Insert(const std::string& name, std::int32_t h, std::int32_t w) {
        auto image = std::make_unique<Img>(h, w);
        // The reference is taken before the move, which leaves the pointer null. From then on the
        // workspace owns the image, and the reference holds as long as the image stays there.
        Img& held = *image;
        ws->InsertImage(name, std::move(image), DisplayLUT::Default, "", true);
        return held;
    }

    std::unique_ptr<KorvsysCmdInt> ws;
};

}  // namespace

TEST_F(OpenCLCmdsTest, PlatformAndDeviceListsReadLikeTheirQueries) {
    const int platforms = std::stoi(Ask("cl_getplatforms &$p"));
    ASSERT_GE(platforms, 1);
    for (int i = 0; i < platforms; ++i) {
        const std::string id = std::to_string(i);
        // The array element is the three single answers joined by one space, in the order vendor,
        // name, version.
        EXPECT_EQ(ws->GetArrayVar("p", i), Ask("cl_getplatforminfo " + id + " VENDOR") + " " +
                                                Ask("cl_getplatforminfo " + id + " NAME") + " " +
                                                Ask("cl_getplatforminfo " + id + " VERSION"));
    }
    const int devices = std::stoi(Ask("cl_getdevices 0 &$d"));
    ASSERT_GE(devices, 1);
    for (int i = 0; i < devices; ++i) {
        const std::string id = "0 " + std::to_string(i);
        const std::string element = ws->GetArrayVar("d", i);
        EXPECT_EQ(element, Ask("cl_getdeviceinfo " + id + " TYPE") + " " + Ask("cl_getdeviceinfo " + id + " NAME") +
                               " " + Ask("cl_getdeviceinfo " + id + " MAX_COMPUTE_UNITS"));
        // rfind from position 0 can match at the very start alone, which makes it a prefix test.
        // The type is CPU because cl_init asked for CPU devices.
        EXPECT_EQ(element.rfind("CPU ", 0), 0u) << element;
    }
    const std::string sizes = Ask("cl_getdeviceinfo 0 0 MAX_WORK_ITEM_SIZES");
    EXPECT_EQ(sizes.front(), '(');
    EXPECT_EQ(sizes.back(), ')');
    EXPECT_EQ(QZ_Util::GetSizeOfVector(sizes), 3) << sizes;
    EXPECT_GT(std::stoll(Ask("cl_getdeviceinfo 0 0 MAX_MEM_ALLOC_SIZE")), 0);
    EXPECT_FALSE(Ask("cl_getdeviceinfo 0 0 DRIVER_VERSION").empty());
    EXPECT_FALSE(Ask("cl_getplatforminfo 0 EXTENSIONS").empty());
}

TEST_F(OpenCLCmdsTest, AFailedBuildAnswersTheCompilersLog) {
    ws->SetVar("bad", "__kernel void broken(__global int* out) { out[0] = nope; }");
    ASSERT_EQ(Ask("cl_createprogram 0 &$bad"), "0");
    const std::string answer = Ask("cl_build 0 &$none");
    const std::string head = "[CL_Build] clBuildProgram(-11)\nOpenCL compilation error: \n";
    ASSERT_EQ(answer.rfind(head, 0), 0u) << answer;
    // The search starts behind the fixed heading, so the undeclared name has to come from the
    // compiler's own text.
    EXPECT_NE(answer.find("nope", head.size()), std::string::npos) << answer;
    EXPECT_EQ(answer.back(), '\n');
    // The program stays, unbuilt: no kernel can be made of it.
    EXPECT_EQ(Ask("cl_addkernel 0 broken"), "[CL_AddKernel] clCreateKernel (-45) CL_INVALID_PROGRAM_EXECUTABLE");
}

TEST_F(OpenCLCmdsTest, AnImageBufferKernelAgainstAPlainLoop) {
    const int h = 61, w = 67;
    auto& src = Insert<ByteImage>("src", h, w);
    // The cast wraps at 256, so neighbours can differ by a large negative amount: i = 8 gives 249
    // and i = 9 gives 280, stored as 24, a difference of -225. That needs the signed 16-bit
    // target. The i / 5 term keeps the step between pixels from being constant.
    for (int i = 0; i < h * w; ++i) src.GetFirstPixelPtr()[i] = static_cast<unsigned char>(i * 31 + i / 5);
    Insert<Int16Image>("dst", h, w);
    Kernel("__kernel void grad(__global const uchar* s, __global short* d, int w) { int x = get_global_id(0), "
           "y = get_global_id(1); int i = y * w + x; d[i] = x + 1 < w ? (short)s[i + 1] - (short)s[i] : -s[i]; }",
           "grad");
    ASSERT_EQ(Ask("cl_createbuffer 0 ReadOnly ImageBuffer src"), "0");
    ASSERT_EQ(Ask("cl_createbuffer 0 WriteOnly ImageBuffer dst"), "1");
    EXPECT_EQ(Ask("cl_writebuffer 0 0 src () () Wait"), "");
    // The word may be Buffer or ImageBuffer for a buffer made from an image; the two arguments try
    // one each.
    EXPECT_EQ(Ask("cl_setarg grad 0 Buffer 0"), "");
    EXPECT_EQ(Ask("cl_setarg grad 1 ImageBuffer 1"), "");
    EXPECT_EQ(Ask("cl_setarg grad 2 Int " + std::to_string(w)), "");
    // Width comes first because get_global_id(0) is x. Swapped, y would reach 66 and x 60, giving
    // index 66 * 67 + 60 = 4482 in an image of 4087 pixels. The run itself is not waited for; the
    // in-order queue places the read below after it.
    EXPECT_EQ(Ask("cl_run 0 grad () (" + std::to_string(w) + "," + std::to_string(h) + ") () () () NoWait"), "");
    // The read into the image waits for the device whatever its word says.
    EXPECT_EQ(Ask("cl_readbuffer 0 1 dst () () NoWait"), "");
    const auto& dst = *static_cast<Int16Image*>(ws->GetImage("dst"));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int s = src.PixelAt(x, y);
            const int expected = x + 1 < w ? src.PixelAt(x + 1, y) - s : -s;
            ASSERT_EQ(dst.PixelAt(x, y), expected) << x << "," << y;
        }
}

TEST_F(OpenCLCmdsTest, ImageTransfersWaitAndAFailedReadChangesNothing) {
    auto& rgb = Insert<RGB888Image>("rgb", 3, 4);
    for (int i = 0; i < 12; ++i) rgb.GetFirstPixelPtr()[i] = RGB888Pixel(i, 2 * i, 255 - i);
    ASSERT_EQ(Ask("cl_createimage2d 0 ReadWrite RGB888Image 3 4"), "0");
    EXPECT_EQ(Ask("cl_writeimage2d 0 0 rgb () () NoWait"), "");
    // Made with the wrong size on purpose: the read has to give the image the 3 x 4 of the OpenCL
    // image.
    Insert<RGB888Image>("back", 1, 1);
    EXPECT_EQ(Ask("cl_readimage2d 0 0 back () () NoWait"), "");
    const auto& back = *static_cast<RGB888Image*>(ws->GetImage("back"));
    ASSERT_TRUE(back.SameHeightWidth(3, 4));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back.GetFirstPixelPtr()[i], rgb.GetFirstPixelPtr()[i]) << i;
    // A read OpenCL refuses (a queue of another context) leaves the image's size and pixels.
    ASSERT_EQ(Ask("cl_createcontext 0 (0)"), "1");
    ASSERT_EQ(Ask("cl_createqueue 1 0 OutOfOrderDisabled ProfilingDisabled"), "1");
    // Its 1 x 2 differs from the 3 x 4 of the OpenCL image, so a resize done ahead of the refused
    // read would show.
    auto& small = Insert<RGB888Image>("small", 1, 2);
    small.PixelAt(1, 0) = RGB888Pixel(1, 2, 3);
    EXPECT_EQ(Ask("cl_readimage2d 1 0 small () () Wait"), "[CL_ReadImage2D] clEnqueueReadImage (-34) CL_INVALID_CONTEXT");
    EXPECT_TRUE(small.SameHeightWidth(1, 2));
    EXPECT_EQ(small.PixelAt(1, 0), RGB888Pixel(1, 2, 3));
    // A failed transfer leaves a variable as it was.
    ws->SetVar("kept", "old");
    // Buffers are numbered apart from images: the image above already has id 0.
    ASSERT_EQ(Ask("cl_createbuffer 0 ReadWrite Int"), "0");
    EXPECT_EQ(Ask("cl_readbuffer 1 0 &$kept () () Wait"), "[CL_ReadBuffer] clEnqueueReadBuffer (-34) CL_INVALID_CONTEXT");
    EXPECT_EQ(ws->GetVar("kept"), "old");
}

TEST_F(OpenCLCmdsTest, APinnedImageSharesItsBlockWithTheBuffer) {
    auto& pinned = Insert<FloatImage>("pinned", 8, 9);
    // Multiples of one half are exact in a float, so the pixels can be compared for equality after
    // the moves between blocks.
    for (int i = 0; i < 72; ++i) pinned.GetFirstPixelPtr()[i] = 0.5f * static_cast<float>(i) - 3.0f;
    const std::vector<float> before(pinned.GetFirstPixelPtr(), pinned.GetFirstPixelPtr() + 72);
    // Kept for its address alone, to show that pinning moves the image to another block.
    const void* ownBlock = pinned.GetBuf();
    ASSERT_EQ(Ask("cl_pinimage 0 0 pinned ReadWrite"), "0");
    EXPECT_FALSE(pinned.OwnsBuf());
    EXPECT_NE(pinned.GetBuf(), ownBlock);
    EXPECT_EQ(std::vector<float>(pinned.GetFirstPixelPtr(), pinned.GetFirstPixelPtr() + 72), before);
    // The image writes land in the buffer: a kernel copies them into a buffer of its own.
    pinned.PixelAt(3, 2) = 100.0f;
    Kernel("__kernel void copy(__global const float* a, __global float* b) { size_t i = get_global_id(0); "
           "b[i] = a[i] * 2.0f; }",
           "copy");
    // The pin has taken buffer id 0, since cl_pinimage and cl_createbuffer draw from the same
    // numbers.
    ASSERT_EQ(Ask("cl_createbuffer 0 ReadWrite FloatArray 72"), "1");
    EXPECT_EQ(Ask("cl_setarg copy 0 Buffer 0"), "");
    EXPECT_EQ(Ask("cl_setarg copy 1 Buffer 1"), "");
    EXPECT_EQ(Ask("cl_run 0 copy () (72) () () () Wait"), "");
    EXPECT_EQ(Ask("cl_readbuffer 0 1 &$twice () () Wait"), "");
    // Column 3 of row 2 in a width of 9 is element 21, which holds the 100 written after the pin,
    // doubled. Element 1 was 0.5 - 3 = -2.5 and gives -5.
    EXPECT_EQ(ws->GetArrayVar("twice", 2 * 9 + 3), "200");
    EXPECT_EQ(ws->GetArrayVar("twice", 1), "-5");
    EXPECT_EQ(Ask("delete pinned"), "[KorvsysCmdInt::EraseImage] image pinned is pinned by cl_pinimage, use cl_unpinImage first");
    // Pinned again, into a second buffer: the first buffer's block is not the image's to free.
    ASSERT_EQ(Ask("cl_pinimage 0 0 pinned ReadWrite"), "2");
    // The image now lives in buffer 2, so unpinning it from buffer 0 is refused, and the pin on
    // buffer 2 stays for the next request to undo.
    EXPECT_EQ(Ask("cl_unpinImage 0 0 pinned"), "[CL_UnpinImage] clEnqueueUnMapMemObject (-30) CL_INVALID_VALUE");
    EXPECT_EQ(Ask("cl_unpinImage 0 2 pinned"), "");
    EXPECT_TRUE(pinned.OwnsBuf());
    EXPECT_EQ(pinned.PixelAt(3, 2), 100.0f);
    EXPECT_EQ(pinned.PixelAt(1, 0), -2.5f);
    // The first buffer's mapping is left to unmap; the image lives in neither.
    EXPECT_EQ(Ask("cl_unpinImage 0 0 pinned"), "");
    EXPECT_EQ(Ask("delete pinned"), "");
}

TEST_F(OpenCLCmdsTest, PinnedImagesOutliveTheEnvironmentAndTheWorkspace) {
    auto& kept = Insert<ByteImage>("kept", 300, 301);
    // A row of 301 starts 48 further in the cycle of 253 than the row before it, so a shifted or
    // shortened copy would not match.
    for (int i = 0; i < 300 * 301; ++i) kept.GetFirstPixelPtr()[i] = static_cast<unsigned char>(i % 253);
    auto& gone = Insert<Int32Image>("gone", 2, 2);
    gone.PixelAt(1, 1) = -7;
    ASSERT_EQ(Ask("cl_pinimage 0 0 kept ReadOnly"), "0");
    ASSERT_EQ(Ask("cl_pinimage 0 0 gone ReadWrite"), "1");
    EXPECT_EQ(Ask("cl_free"), "");
    // cl_free has to hand the pixels back to the image before the mapped block goes, including
    // those of an image pinned ReadOnly.
    EXPECT_TRUE(kept.OwnsBuf());
    for (int i = 0; i < 300 * 301; ++i) ASSERT_EQ(kept.GetFirstPixelPtr()[i], i % 253) << i;
    EXPECT_EQ(Ask("cl_init AllPlatforms CPU"), "");
    ASSERT_EQ(Ask("cl_createcontext 0 (0)"), "0");
    ASSERT_EQ(Ask("cl_createqueue 0 0 OutOfOrderDisabled ProfilingDisabled"), "0");
    // Numbering starts again at 0 in the new environment. The value checked next has come through
    // the first pin, cl_free and this second pin.
    ASSERT_EQ(Ask("cl_pinimage 0 0 gone ReadWrite"), "0");
    EXPECT_EQ(gone.PixelAt(1, 1), -7);
    // The workspace goes with the image still pinned: it frees only what it owns.
    ws.reset();
}
