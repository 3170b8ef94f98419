// The option words, work ranges, value texts and the answers of an environment that was never
// initialised: nothing here reaches OpenCL.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "opencl/cl_enums.h"
#include "opencl/info_text.h"
#include "opencl/nd_range.h"
#include "opencl/opencl_qz.h"
#include "tests/opencl/pocl_fixture.h"

using namespace QZ_OpenCL;
using korv_test::ErrorOf;

// A row's place in the list is the enumeration value its word must have: Buffer is 0, Char 1,
// CharArray 2. A kind inserted in the middle moves all later ones, so this list and CL_ArgTypeSize
// must change together. Image2D and LocalBuffer have no element size and carry 0.
TEST(OpenCLWords, ArgumentKindsHaveTheirPositionsAndElementSizes) {
    const std::vector<std::pair<const char*, int>> sizes = {
        {"Buffer", 1},      {"Char", 1},        {"CharArray", 1},  {"Double", 8},      {"DoubleArray", 8},
        {"Float", 4},       {"FloatArray", 4},  {"ImageBuffer", 1}, {"Image2D", 0},    {"Int", 4},
        {"IntArray", 4},    {"LocalBuffer", 0}, {"Long", 8},        {"LongArray", 8},  {"UChar", 1},
        {"UCharArray", 1},  {"UInt", 4},        {"UIntArray", 4},   {"ULong", 8},      {"ULongArray", 8},
        {"UShort", 2},      {"UShortArray", 2}, {"Short", 2},       {"ShortArray", 2},
    };
    // An assertion that ends the test, because the loop below indexes CL_ArgTypeSize by the rows
    // of this list.
    ASSERT_EQ(sizes.size(), CL_ArgTypeSize.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(QZ_Util::StrToEnum<CL_ArgType>(sizes[i].first), static_cast<int>(i)) << sizes[i].first;
        EXPECT_EQ(CL_ArgTypeSize[i], sizes[i].second) << sizes[i].first;
    }
}

TEST(OpenCLWords, EveryEnumerationReadsItsWordsInOrder) {
    RegisterOpenCLEnumNames();
    struct Case {
        // Each StrToEnum instance belongs to a different enumeration. Wrapping them in one
        // function type with an int result lets a single table hold them all.
        std::function<int(const std::string&)> toValue;
        const char* word;
        int value;
    };
    // The words are samples, and the values count positions from 0. A high one guards the words
    // before it as well: a single word added or lost ahead of NAME would move it away from 43.
    const Case cases[] = {
        {QZ_Util::StrToEnum<PlatformVendor>, "NVIDIA", 1},
        {QZ_Util::StrToEnum<PlatformVendor>, "AllPlatforms", 3},
        {QZ_Util::StrToEnum<DeviceType>, "GPU", 2},
        {QZ_Util::StrToEnum<DeviceType>, "AllDevices", 4},
        {QZ_Util::StrToEnum<BufferRWType>, "ReadWrite", 2},
        {QZ_Util::StrToEnum<ImageType>, "RGB161616Image", 5},
        {QZ_Util::StrToEnum<PlatformInfo>, "EXTENSIONS", 4},
        {QZ_Util::StrToEnum<DeviceInfo>, "TYPE", 0},
        {QZ_Util::StrToEnum<DeviceInfo>, "NAME", 43},
        {QZ_Util::StrToEnum<DeviceInfo>, "HALF_FP_CONFIG", 51},
        {QZ_Util::StrToEnum<DeviceInfo>, "OPENCL_C_VERSION", 61},
        {QZ_Util::StrToEnum<KernelWorkGroupInfo>, "KERNEL_PRIVATE_MEM_SIZE", 4},
        {QZ_Util::StrToEnum<QOutOfOrder>, "OutOfOrderEnabled", 0},
        {QZ_Util::StrToEnum<QProfiling>, "ProfilingDisabled", 1},
        {QZ_Util::StrToEnum<WaitType>, "Wait", 1},
        {QZ_Util::StrToEnum<BlockType>, "SpinLock", 1},
        {QZ_Util::StrToEnum<AmdBufferType>, "AMD_CACHABLE", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.toValue(c.word), c.value) << c.word;
    // Matching is case-sensitive: "NVIDIA" is accepted above, "nvidia" is not.
    EXPECT_EQ(ErrorOf([] { QZ_Util::StrToEnum<PlatformVendor>("nvidia"); }),
              "[StrToEnum] illegal value for parameter, value = nvidia");
    EXPECT_EQ(ErrorOf([] { QZ_Util::StrToEnum<DeviceType>(""); }),
              "[StrToEnum] empty string not allowed as value for parameter");
    // Device info words are written without the DEVICE_ prefix, so TYPE is value 0 while the
    // longer form is unknown.
    EXPECT_EQ(ErrorOf([] { QZ_Util::StrToEnum<DeviceInfo>("DEVICE_TYPE"); }),
              "[StrToEnum] illegal value for parameter, value = DEVICE_TYPE");
}

TEST(OpenCLWords, ArrayKindsAndTheKindsThatAreNoBuffers) {
    // Buffer has the form Raw although its element size is 1, like Char. The form therefore cannot
    // be derived from the size table.
    EXPECT_EQ(FormOf(CL_ArgType::Buffer), CLArgForm::Raw);
    EXPECT_EQ(FormOf(CL_ArgType::ImageBuffer), CLArgForm::ImageBuffer);
    EXPECT_EQ(FormOf(CL_ArgType::Image2D), CLArgForm::NotABuffer);
    EXPECT_EQ(FormOf(CL_ArgType::LocalBuffer), CLArgForm::NotABuffer);
    // In the order checked by the first test, Char is 1 and CharArray 2, Double 3 and DoubleArray
    // 4, so adding 1 to a scalar kind must reach its array kind. A new scalar kind without an
    // array kind right behind it would break this.
    for (auto kind : {CL_ArgType::Char, CL_ArgType::Double, CL_ArgType::Float, CL_ArgType::Int, CL_ArgType::Long,
                      CL_ArgType::UChar, CL_ArgType::UInt, CL_ArgType::ULong, CL_ArgType::UShort, CL_ArgType::Short}) {
        EXPECT_EQ(FormOf(kind), CLArgForm::Scalar) << QZ_Util::EnumToStr(kind);
        // Every scalar kind's array kind follows it, with the same element size.
        const auto array = static_cast<CL_ArgType>(static_cast<int>(kind) + 1);
        EXPECT_EQ(FormOf(array), CLArgForm::Array) << QZ_Util::EnumToStr(array);
        EXPECT_EQ(CL_ArgTypeSize[static_cast<std::size_t>(array)], CL_ArgTypeSize[static_cast<std::size_t>(kind)]);
    }
}

TEST(StrToNDRange, ReadsZeroToThreeSizes) {
    struct Case {
        const char* text;
        int dimensions;
        std::vector<std::size_t> sizes;
    };
    // "()" and "(0)" both leave three zero sizes, so only the dimension count, 0 against 1, tells
    // them apart.
    const Case cases[] = {
        {"()", 0, {}}, {"(640)", 1, {640}}, {"(640,480)", 2, {640, 480}}, {"(8,8,8)", 3, {8, 8, 8}}, {"(0)", 1, {0}},
    };
    for (const Case& c : cases) {
        const NDRange range = StrToNDRange(c.text);
        EXPECT_EQ(range.dimensions, c.dimensions) << c.text;
        // Sizes beyond the given ones must be 0: "(640,480)" gives 640, 480, 0.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(range.sizes[i], i < c.sizes.size() ? c.sizes[i] : 0) << c.text << " size " << i;
    }
}

TEST(StrToNDRange, Refusals) {
    // The prefix of each text shows which step refuses: the bracket search, the reading of an
    // integer, or StrToNDRange itself. A -1 is a legal integer, so it gets through the reading and
    // is refused only by the check on work sizes.
    const std::pair<const char*, const char*> cases[] = {
        {"(1,2,3,4)", "[StrToNDRange] number of work dimensions must be in range [0..3]"},
        {"(a)", "[StrToInt] illegal int: a"},
        // Every element is read before the count is judged.
        {"(1,2,3,a)", "[StrToInt] illegal int: a"},
        {"640", "[GetNthFromVector] not all brackets found: 640"},
        {"(4096,-1)", "[StrToNDRange] negative work size: -1"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(ErrorOf([&] { StrToNDRange(text); }), error) << text;
}

TEST(InfoText, PrintsEachKindOfValue) {
    // Lays out up to three 64-bit words as the raw bytes a query would deliver, with the rest
    // zero. The buffer's 24 bytes are exactly one SizeTriple, so a longer list would overrun it.
    // Shorter kinds read the front of a word, which holds its low bytes on a little-endian host.
    auto text = [](InfoKind kind, std::vector<std::uint64_t> words) {
        unsigned char bytes[24] = {};
        std::memcpy(bytes, words.data(), words.size() * 8);
        return InfoText(kind, bytes);
    };
    EXPECT_EQ(text(InfoKind::UInt, {15}), "15");
    // The 32 bits are printed as a signed number, so all ones become -1; Raw64 below does the same
    // with 64 bits.
    EXPECT_EQ(text(InfoKind::UInt, {0xFFFFFFFFu}), "-1");
    EXPECT_EQ(text(InfoKind::Bool, {1}), "true");
    EXPECT_EQ(text(InfoKind::Bool, {0}), "false");
    // 2^40 does not fit in 32 bits, so this shows that ULong keeps the full width, unlike Size.
    EXPECT_EQ(text(InfoKind::ULong, {std::uint64_t{1} << 40}), "1099511627776");
    EXPECT_EQ(text(InfoKind::Raw64, {~std::uint64_t{0}}), "-1");
    // A size by its low 32 bits.
    EXPECT_EQ(text(InfoKind::Size, {(std::uint64_t{1} << 32) + 5}), "5");
    EXPECT_EQ(text(InfoKind::SizeTriple, {1024, 1024, 64}), "(1024,1024,64)");
    // A Bool takes 4 bytes because OpenCL's cl_bool is a 32-bit integer, and a SizeTriple is three
    // sizes of 8 bytes.
    EXPECT_EQ(InfoBytes(InfoKind::Bool), 4u);
    EXPECT_EQ(InfoBytes(InfoKind::Size), 8u);
    EXPECT_EQ(InfoBytes(InfoKind::SizeTriple), 24u);
}

// OpenCL device types are bit flags that can be combined, while DeviceType names one at a time.
// CL_DEVICE_TYPE_ALL has a word of its own, but GPU with DEFAULT, 4 | 1 = 5, matches none and is
// refused.
TEST(DeviceTypeWord, OnlyASingleTypeHasAWord) {
    EXPECT_EQ(Cl_device_typeToDeviceType(CL_DEVICE_TYPE_CPU), DeviceType::CPU);
    EXPECT_EQ(Cl_device_typeToDeviceType(CL_DEVICE_TYPE_GPU), DeviceType::GPU);
    EXPECT_EQ(Cl_device_typeToDeviceType(CL_DEVICE_TYPE_DEFAULT), DeviceType::DefaultDevice);
    EXPECT_EQ(Cl_device_typeToDeviceType(CL_DEVICE_TYPE_ACCELERATOR), DeviceType::Accelerator);
    EXPECT_EQ(Cl_device_typeToDeviceType(CL_DEVICE_TYPE_ALL), DeviceType::AllDevices);
    EXPECT_EQ(ErrorOf([] { Cl_device_typeToDeviceType(CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT); }),
              "[Cl_device_typeToDeviceType] Invalid device type");
}

TEST(NeverInitialised, EveryOperationButTheCountsAsksForInit) {
    OpenCL_QZ env;
    EXPECT_EQ(env.NrPlatforms(), 0);
    // With no platforms even id 0 is out of range, so NrDevices answers with its range error and
    // not with the request to initialise.
    EXPECT_EQ(ErrorOf([&] { env.NrDevices(0); }), "[OpenCL_QZ::NrDevices] invalid platformId");
    unsigned char host[4] = {};
    // Each name is built into the expected message, so it must equal the method's name exactly.
    // Many arguments refer to things that do not exist, such as context 0 or kernel "k"; the check
    // for initialisation must come before any judgement of them, or another error would appear.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"GetPlatformInfo", [&] { env.GetPlatformInfo(0, PlatformInfo::NAME); }},
        {"GetDeviceInfo", [&] { env.GetDeviceInfo(0, 0, kDeviceInfoType); }},
        {"SupportDoubles", [&] { env.SupportDoubles(0, 0); }},
        {"SupportAtomCounters", [&] { env.SupportAtomCounters(0, 0); }},
        {"SupportExtension", [&] { env.SupportExtension(0, 0, ""); }},
        {"CreateContext", [&] { env.CreateContext(0, {0}); }},
        {"CreateQueue", [&] { env.CreateQueue(0, 0, QOutOfOrder::OutOfOrderDisabled, QProfiling::ProfilingDisabled); }},
        {"CreateEvent", [&] { env.CreateEvent(); }},
        {"Finish", [&] { env.Finish(0); }},
        {"Flush", [&] { env.Flush(0); }},
        {"WaitForEvent", [&] { env.WaitForEvent(0, BlockType::Blocking); }},
        {"WaitForEvents", [&] { env.WaitForEvents({}, BlockType::Blocking); }},
        {"CreateBuffer", [&] { env.CreateBuffer(0, 4, BufferRWType::ReadWrite); }},
        {"CreateHostBuffer", [&] { env.CreateHostBuffer(0, 0, 4, BufferRWType::ReadWrite); }},
        {"UnmapHostBuffer", [&] { env.UnmapHostBuffer(host, 0, 0); }},
        {"CreateImage2D", [&] { env.CreateImage2D(0, ImageType::ByteImage, 2, 2, BufferRWType::ReadWrite); }},
        {"ReadBuffer", [&] { env.ReadBuffer(0, 0, 4, host, {}, -1, WaitType::Wait); }},
        {"WriteBuffer", [&] { env.WriteBuffer(0, 0, 4, host, {}, -1, WaitType::Wait); }},
        {"CreateProgram", [&] { env.CreateProgram(0, "x"); }},
        {"Build", [&] { env.Build(0, ""); }},
        {"BuildInfo", [&] { env.BuildInfo(0); }},
        {"AddKernel", [&] { env.AddKernel(0, "k"); }},
        {"GetKernelWorkGroupInfo",
         [&] { env.GetKernelWorkGroupInfo(0, 0, "k", KernelWorkGroupInfo::KERNEL_WORK_GROUP_SIZE); }},
        {"SetArg", [&] { env.SetArg("k", 0, std::int32_t{1}); }},
        {"SetArgBuf", [&] { env.SetArgBuf("k", 0, 0); }},
        {"SetArgImage2D", [&] { env.SetArgImage2D("k", 0, 0); }},
        {"SetArgLocalBuf", [&] { env.SetArgLocalBuf("k", 0, 16); }},
        {"Run", [&] { env.Run(0, "k", {}, {}, {}, {}, -1, WaitType::Wait); }},
        {"SaveBinary", [&] { env.SaveBinary(0, "never.clo"); }},
        {"CreateProgramWithBinary", [&] { env.CreateProgramWithBinary(0, "never.clo"); }},
    };
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(ErrorOf(operation), "[OpenCL_QZ::" + std::string(name) + "] OpenCL is NOT initialised, call CL_Init");
    // Called without an object, so it needs no initialisation. Code 0 is CL_SUCCESS, which has no
    // error name.
    EXPECT_EQ(ErrorOf([] { OpenCL_QZ::ErrorCodeToStr(0); }), "[OpenCL_QZ::ErrorCodeToStr] unknown error code");
}

// Runs only where CTest has taken the loader or the driver away (KORV_TEST_OPENCL_ABSENT says
// which): Init says what is missing.
TEST(WithoutDriver, InitSaysWhatIsMissing) {
    // In an ordinary run the variable is unset and the test is skipped. The value "loader" selects
    // the first message, and any other value is taken to mean that the driver is missing.
    const char* absent = std::getenv("KORV_TEST_OPENCL_ABSENT");
    if (absent == nullptr) GTEST_SKIP() << "runs with the loader or the driver taken away";
    OpenCL_QZ env;
    const std::string expected = std::string(absent) == "loader"
                                     ? "[OpenCL_QZ::Init] OpenCL.dll is NOT found, (re)install OpenCL driver"
                                     : "[OpenCL_QZ::Init] no OpenCL platforms found";
    EXPECT_EQ(ErrorOf([&] { env.Init(PlatformVendor::AllPlatforms, DeviceType::CPU); }), expected);
    EXPECT_FALSE(env.IsInitialised());
    // A failed Init must leave the object as if it had never been called, so later operations
    // still ask for it.
    EXPECT_EQ(ErrorOf([&] { env.CreateEvent(); }), "[OpenCL_QZ::CreateEvent] OpenCL is NOT initialised, call CL_Init");
}
