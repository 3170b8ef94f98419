// Kernels on the CPU device, their results checked against plain loops: buffers, every scalar
// width, local memory, 2D images, events, work ranges and kernels by name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "tests/opencl/pocl_fixture.h"

using namespace QZ_OpenCL;
using korv_test::ErrorOf;
using korv_test::PoclTest;

namespace {
// Repeatable test bytes. The i / 7 term shifts the sequence so that it does not simply repeat
// every 256 bytes; for i = 7 the value is 259 + 1 = 260, which wraps to 4.
std::vector<unsigned char> Pattern(std::size_t n) {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>((i * 37 + i / 7) & 0xFF);
    return bytes;
}
}  // namespace

TEST_F(PoclTest, ABufferKernelAgainstAPlainLoop) {
    Program("__kernel void invert_xor(__global const uchar* a, __global uchar* b, uchar k) {"
            "  size_t i = get_global_id(0); b[i] = (uchar)(255 - a[i]) ^ k; }",
            "invert_xor");
    // 4087 elements, an odd count with no convenient work-group size; RunWait passes no local
    // range, so the split into groups is left to OpenCL.
    const std::size_t n = 61 * 67;
    const std::vector<unsigned char> in = Pattern(n);
    const std::int32_t a = BufferOf(in), b = BufferOf(std::vector<unsigned char>(n));
    env->SetArgBuf("invert_xor", 0, a);
    env->SetArgBuf("invert_xor", 1, b);
    // The kernel's k is one byte wide, so the argument must be a one-byte type; an int would be
    // refused for its size. 0x5A fits in a signed byte and keeps its bits.
    env->SetArg("invert_xor", 2, static_cast<std::int8_t>(0x5A));
    RunWait("invert_xor", Range({n}));
    std::vector<unsigned char> expected(n);
    // An input byte of 0 gives 255 ^ 0x5A = 165.
    for (std::size_t i = 0; i < n; ++i) expected[i] = static_cast<unsigned char>((255 - in[i]) ^ 0x5A);
    EXPECT_EQ(Contents<unsigned char>(b, n), expected);
}

TEST_F(PoclTest, TheBuildDefinesNameTheVendorAndDeviceType) {
    // out[0] becomes 2 only if both names are defined as numbers adding up to 2, and out[1]
    // becomes 2 only if __GPU__ is not defined. EXTRA shows that the caller's options are used
    // alongside these defines. The \n are needed because preprocessor directives must stand on
    // lines of their own.
    Program("__kernel void defs(__global int* out) {"
            "  out[0] = __AllPlatforms__ + __CPU__;\n"
            "#ifdef __GPU__\n out[1] = 1;\n#else\n out[1] = 2;\n#endif\n"
            "#ifdef EXTRA\n out[2] = EXTRA;\n#endif\n }",
            "defs", "-D EXTRA=9");
    const std::int32_t out = BufferOf(std::vector<int>(3, 0));
    env->SetArgBuf("defs", 0, out);
    RunWait("defs", Range({1}));
    EXPECT_EQ(Contents<int>(out, 3), (std::vector<int>{2, 2, 9}));
}

TEST_F(PoclTest, EveryScalarWidthReachesTheKernel) {
    // Each argument is widened to a long, so one buffer can report them all. The integers keep
    // their sign when widened, while as_int and as_long hand back the raw bits of the float and
    // the double, which makes the comparison exact.
    Program("__kernel void scalars(__global long* out, char c, short s, int i, float f, double d, long l) {"
            "  out[0] = c; out[1] = s; out[2] = i; out[3] = as_int(f); out[4] = as_long(d); out[5] = l; }",
            "scalars");
    const std::int32_t out = BufferOf(std::vector<std::int64_t>(6, 0));
    env->SetArgBuf("scalars", 0, out);
    // The C++ type of the value decides how many bytes are passed, hence the explicit casts; each
    // must match the width of the kernel parameter.
    env->SetArg("scalars", 1, static_cast<std::int8_t>(-100));
    env->SetArg("scalars", 2, static_cast<std::int16_t>(-25536));
    env->SetArg("scalars", 3, std::int32_t{-1});
    env->SetArg("scalars", 4, 0.1f);
    env->SetArg("scalars", 5, 0.1);
    // 3000000000 does not fit in a signed 32-bit integer, so a cut to four bytes would show.
    env->SetArg("scalars", 6, std::int64_t{3000000000});
    RunWait("scalars", Range({1}));
    std::int32_t floatBits = 0;
    const float f = 0.1f;
    std::memcpy(&floatBits, &f, 4);
    std::int64_t doubleBits = 0;
    const double d = 0.1;
    std::memcpy(&doubleBits, &d, 8);
    EXPECT_EQ(Contents<std::int64_t>(out, 6),
              (std::vector<std::int64_t>{-100, -25536, -1, floatBits, doubleBits, 3000000000}));
    // -49 is CL_INVALID_ARG_INDEX: the kernel's arguments are numbered 0 to 6.
    EXPECT_EQ(ErrorOf([&] { env->SetArg("scalars", 9, std::int32_t{1}); }), "clSetKernelArg (-49)");
    // -51 is CL_INVALID_ARG_SIZE: four bytes are offered for the one-byte char.
    EXPECT_EQ(ErrorOf([&] { env->SetArg("scalars", 1, std::int32_t{1}); }), "clSetKernelArg (-51)");
}

TEST_F(PoclTest, LocalMemorySumsEachWorkGroup) {
    // Each work item puts its input into the group's shared local array. The barrier makes all
    // items of the group finish that store before item 0 adds them up; without it the sum could
    // include unset entries.
    Program("__kernel void sums(__global const int* in, __global int* out, __local int* part) {"
            "  size_t l = get_local_id(0); part[l] = in[get_global_id(0)]; barrier(CLK_LOCAL_MEM_FENCE);"
            "  if (l == 0) { int s = 0; for (size_t j = 0; j < get_local_size(0); ++j) s += part[j];"
            "    out[get_group_id(0)] = s; } }",
            "sums");
    const std::size_t groups = 37, size = 16;
    std::vector<int> in(groups * size);
    // The values run from -500 to 508 at most, so a group's sum of 16 stays far inside an int. For
    // i = 32, 1024 % 1009 - 500 = -485.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int>(i * i % 1009) - 500;
    const std::int32_t a = BufferOf(in), out = BufferOf(std::vector<int>(groups, 0));
    env->SetArgBuf("sums", 0, a);
    env->SetArgBuf("sums", 1, out);
    // A local argument has a size but no data: 16 ints, one for each item of a group.
    env->SetArgLocalBuf("sums", 2, static_cast<std::int32_t>(size * sizeof(int)));
    RunWait("sums", Range({groups * size}), Range({size}));
    std::vector<int> expected(groups, 0);
    // The division finds the group of an item; item 35 belongs to group 35 / 16 = 2.
    for (std::size_t i = 0; i < in.size(); ++i) expected[i / size] += in[i];
    EXPECT_EQ(Contents<int>(out, groups), expected);
}

TEST_F(PoclTest, WorkRangesThatOpenCLRefuses) {
    Program("__kernel void touch(__global int* out) { out[get_global_id(0)] = 1; }", "touch");
    env->SetArgBuf("touch", 0, BufferOf(std::vector<int>(64, 0)));
    const NDRange none;
    // The wrapped run returns its error as text, so accepted and refused ranges are checked alike;
    // "" means that the kernel ran.
    auto run = [&](const NDRange& global, const NDRange& local) {
        return ErrorOf([&] { env->Run(queue, "touch", none, global, local, {}, -1, WaitType::Wait); });
    };
    // -54 is CL_INVALID_WORK_GROUP_SIZE: 64 items cannot be split into groups of 5.
    EXPECT_EQ(run(Range({64}), Range({5})), "clEnqueueNDRangeKernel (-54)");
    // -53 is CL_INVALID_WORK_DIMENSION: a default NDRange has no dimensions, which is allowed for
    // the local range but not for the global one.
    EXPECT_EQ(run(none, none), "clEnqueueNDRangeKernel (-53)");
    // A local range must size every dimension of the global one.
    EXPECT_EQ(run(Range({8, 8}), Range({8})), "clEnqueueNDRangeKernel (-54)");
    EXPECT_EQ(run(Range({64}), Range({0})), "clEnqueueNDRangeKernel (-54)");
    EXPECT_EQ(run(Range({64}), none), "");
    EXPECT_EQ(run(Range({64}), Range({8})), "");
    // A name that was never added is entered without a kernel and never reaches OpenCL.
    EXPECT_EQ(ErrorOf([&] { env->Run(queue, "nosuch", none, Range({1}), none, {}, -1, WaitType::Wait); }),
              "clEnqueueNDRangeKernel (-48)");
    EXPECT_EQ(ErrorOf([&] { env->SetArg("never", 0, std::int32_t{1}); }), "clSetKernelArg (-48)");
    // The SetArg call just above has already entered "never", so the lookup succeeds and OpenCL
    // itself refuses the empty kernel with -48. "unknown" was not used before and is stopped by
    // the wrapper's own check, so the order of these statements matters.
    EXPECT_EQ(ErrorOf([&] {
                  env->GetKernelWorkGroupInfo(0, 0, "never", KernelWorkGroupInfo::KERNEL_WORK_GROUP_SIZE);
              }),
              "clGetKernelWorkGroupInfo (-48)");
    EXPECT_EQ(ErrorOf([&] {
                  env->GetKernelWorkGroupInfo(0, 0, "unknown", KernelWorkGroupInfo::KERNEL_WORK_GROUP_SIZE);
              }),
              "[OpenCL_QZ::GetKernelWorkGroupInfo] invalid kernelName");
    // The kernel declares no required work-group size, which OpenCL reports as three zeros.
    EXPECT_EQ(env->GetKernelWorkGroupInfo(0, 0, "touch", KernelWorkGroupInfo::KERNEL_COMPILE_WORK_GROUP_SIZE),
              "(0,0,0)");
    // The limit depends on the device, so only its sign is checked.
    EXPECT_GT(std::stoi(env->GetKernelWorkGroupInfo(0, 0, "touch", KernelWorkGroupInfo::KERNEL_WORK_GROUP_SIZE)), 0);
}

TEST_F(PoclTest, AKernelNameTakesTheLatestProgramsKernel) {
    Program("__kernel void filter(__global int* out) { out[0] = 1; }", "filter");
    // Both programs define a kernel of the same name but write different numbers, so the result
    // tells which one ran.
    const std::int32_t second = env->CreateProgram(context, "__kernel void filter(__global int* out) { out[0] = 2; }");
    env->Build(second, "");
    env->AddKernel(second, "filter");
    const std::int32_t out = BufferOf(std::vector<int>(1, 0));
    env->SetArgBuf("filter", 0, out);
    RunWait("filter", Range({1}));
    EXPECT_EQ(Contents<int>(out, 1), std::vector<int>{2});
    // -46 is CL_INVALID_KERNEL_NAME, raised by OpenCL because the program has no such kernel; the
    // unknown program id below is caught by the wrapper instead.
    EXPECT_EQ(ErrorOf([&] { env->AddKernel(second, "absent"); }), "clCreateKernel (-46)");
    EXPECT_EQ(ErrorOf([&] { env->AddKernel(7, "filter"); }), "[OpenCL_QZ::AddKernel] invalid programId");
}

TEST_F(PoclTest, AFailedBuildKeepsItsLog) {
    const std::int32_t bad = env->CreateProgram(context, "__kernel void broken(__global int* out) { out[0] = nope; }");
    // -11 is CL_BUILD_PROGRAM_FAILURE. The program keeps its id after the failure, which is what
    // lets BuildInfo fetch the log.
    EXPECT_EQ(ErrorOf([&] { env->Build(bad, ""); }), "clBuildProgram (-11)");
    // The wording of the log is up to the compiler, so only the undeclared name is looked for.
    EXPECT_NE(env->BuildInfo(bad).find("nope"), std::string::npos) << env->BuildInfo(bad);
    EXPECT_EQ(ErrorOf([&] { env->Build(bad + 1, ""); }), "[OpenCL_QZ::Build] invalid programId");
}

TEST_F(PoclTest, RunsWithEventsWaitedForBothWays) {
    Program("__kernel void square(__global int* v) { size_t i = get_global_id(0); v[i] = v[i] * v[i]; }", "square");
    std::vector<int> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i % 1000) - 300;
    const std::int32_t buffer = BufferOf(values);
    env->SetArgBuf("square", 0, buffer);
    const std::int32_t event = env->CreateEvent();
    for (BlockType block : {BlockType::Blocking, BlockType::SpinLock}) {
        // NoWait returns without waiting for the kernel, and the same event id is used again on
        // the second pass.
        env->Run(queue, "square", NDRange{}, Range({values.size()}), NDRange{}, {}, event, WaitType::NoWait);
        env->WaitForEvent(event, block);
        for (int& v : values) v *= v;
        EXPECT_EQ(Contents<int>(buffer, values.size()), values);
    }
    // A run may wait for another's event.
    const std::int32_t second = env->CreateEvent();
    env->Run(queue, "square", NDRange{}, Range({values.size()}), NDRange{}, {}, event, WaitType::NoWait);
    // Both runs change the same buffer in place, so the second must see the finished result of the
    // first; its wait list says so explicitly, and its own completion is reported through the
    // other event.
    env->Run(queue, "square", NDRange{}, Range({values.size()}), NDRange{}, {event}, second, WaitType::NoWait);
    env->WaitForEvents({event, second}, BlockType::SpinLock);
    for (int& v : values) v = v * v * v * v;
    EXPECT_EQ(Contents<int>(buffer, values.size()), values);
}

TEST_F(PoclTest, ImagesThroughAKernelBlueInChannelR) {
    Program("__kernel void channels(__read_only image2d_t img, __global uint* out, int width) {"
            "  int x = get_global_id(0), y = get_global_id(1);"
            "  uint4 p = read_imageui(img, (int2)(x, y)); size_t i = 4 * (y * width + x);"
            "  out[i] = p.x; out[i + 1] = p.y; out[i + 2] = p.z; out[i + 3] = p.w; }",
            "channels");
    // Height and width differ, so that swapped dimensions would show.
    const int h = 5, w = 7;
    QZ_Korvcore_V3::RGB888Image colour(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each channel follows its own formula of x and y, so a mixed-up channel or axis
            // changes the numbers. Pixel (0, 0) has third at 255 and first at 0, to tell the two
            // ends apart.
            auto& p = colour.PixelAt(x, y);
            p.third = static_cast<unsigned char>(y == 0 && x == 0 ? 255 : 10 * x);
            p.second = static_cast<unsigned char>(20 * y);
            p.first = static_cast<unsigned char>(x == 0 && y == 0 ? 0 : x + y);
        }
    const std::int32_t image = env->CreateImage2D(context, ImageType::RGB888Image, h, w, BufferRWType::ReadWrite);
    env->WriteImage2D(queue, image, colour, {}, -1, WaitType::Wait);
    const std::int32_t out = BufferOf(std::vector<std::uint32_t>(4 * h * w, 0));
    env->SetArgImage2D("channels", 0, image);
    env->SetArgBuf("channels", 1, out);
    env->SetArg("channels", 2, std::int32_t{w});
    // Width comes first here because global id 0 is x, whereas CreateImage2D takes height first.
    RunWait("channels", Range({static_cast<std::size_t>(w), static_cast<std::size_t>(h)}));
    const auto seen = Contents<std::uint32_t>(out, 4 * h * w);
    EXPECT_EQ(seen[0], 255u);  // blue
    EXPECT_EQ(seen[2], 0u);    // red
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& p = colour.PixelAt(x, y);
            // Four numbers are stored for each pixel, row by row: x = 3, y = 2 starts at 4 * (2 *
            // 7 + 3) = 68. The fourth is not compared.
            const std::size_t i = 4 * static_cast<std::size_t>(y * w + x);
            EXPECT_EQ(seen[i], p.third);
            EXPECT_EQ(seen[i + 1], p.second);
            EXPECT_EQ(seen[i + 2], p.first);
        }
    // Read back into an image of another size: it takes the OpenCL image's size.
    QZ_Korvcore_V3::RGB888Image back(2, 3);
    env->ReadImage2D(queue, image, back, {}, -1, WaitType::Wait);
    ASSERT_TRUE(back.SameHeightWidth(h, w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(back.PixelAt(x, y).third, colour.PixelAt(x, y).third);
            EXPECT_EQ(back.PixelAt(x, y).first, colour.PixelAt(x, y).first);
        }
}

TEST_F(PoclTest, ByteImagesAndTheImageChecks) {
    Program("__kernel void invert(__read_only image2d_t src, __write_only image2d_t dst) {"
            "  int2 p = (int2)(get_global_id(0), get_global_id(1));"
            "  write_imageui(dst, p, (uint4)(255, 0, 0, 0) - read_imageui(src, p)); }",
            "invert");
    const int h = 9, w = 13;
    QZ_Korvcore_V3::ByteImage in(h, w);
    const auto pattern = Pattern(static_cast<std::size_t>(h * w));
    // The 117 bytes are copied in one block, which relies on the image rows lying next to each
    // other without padding.
    std::memcpy(in.GetBuf(), pattern.data(), pattern.size());
    const std::int32_t src = env->CreateImage2D(context, ImageType::ByteImage, h, w, BufferRWType::ReadOnly);
    const std::int32_t dst = env->CreateImage2D(context, ImageType::ByteImage, h, w, BufferRWType::WriteOnly);
    env->WriteImage2D(queue, src, in, {}, -1, WaitType::Wait);
    env->SetArgImage2D("invert", 0, src);
    env->SetArgImage2D("invert", 1, dst);
    RunWait("invert", Range({static_cast<std::size_t>(w), static_cast<std::size_t>(h)}));
    // The size given here does not matter, since the read adjusts it to that of the OpenCL image.
    QZ_Korvcore_V3::ByteImage out(1, 1);
    env->ReadImage2D(queue, dst, out, {}, -1, WaitType::Wait);
    ASSERT_TRUE(out.SameHeightWidth(h, w));
    for (std::size_t i = 0; i < pattern.size(); ++i)
        EXPECT_EQ(out.GetFirstPixelPtr()[i], 255 - pattern[i]) << i;

    QZ_Korvcore_V3::FloatImage floats(h, w);
    QZ_Korvcore_V3::ByteImage other(480, 640);
    // The actions capture by reference and run only in the loop below, in this order. Image id 5
    // is unknown because only src and dst exist, and event id 4 because this test creates no
    // events. That last case passes an image of the wrong size, which an accepted read would have
    // resized.
    const std::pair<std::function<void()>, std::string> refusals[] = {
        {[&] { env->CreateImage2D(context, ImageType::RGB161616Image, h, w, BufferRWType::ReadOnly); },
         "[OpenCL_QZ::CreateImage2D] invalid imageType"},
        {[&] { env->ReadImage2D(queue, src, floats, {}, -1, WaitType::Wait); },
         "[OpenCL_QZ::ReadImage2D] image expected of type ByteImage"},
        {[&] { env->WriteImage2D(queue, src, other, {}, -1, WaitType::Wait); },
         "[OpenCL_QZ::WriteImage2D] image has invalid height and/or width, expected: 9 and 13"},
        {[&] { env->WriteImage2D(queue, 5, in, {}, -1, WaitType::Wait); }, "[OpenCL_QZ::WriteImage2D] invalid imageId"},
        {[&] { env->ReadImage2D(queue, src, other, {4}, -1, WaitType::Wait); },
         "[OpenCL_QZ::ConvWaitList] invalid eventId in waitList"},
    };
    for (const auto& [action, error] : refusals) EXPECT_EQ(ErrorOf(action), error);
    EXPECT_EQ(floats.GetHeight(), h);
    // A refused read leaves the image as it was, its size too.
    EXPECT_TRUE(other.SameHeightWidth(480, 640));
    // src and dst took ids 0 and 1; getting 2 here shows that the refused creation used up no id.
    EXPECT_EQ(env->CreateImage2D(context, ImageType::FloatImage, 2, 2, BufferRWType::ReadWrite), 2);
}
