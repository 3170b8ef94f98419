// The environment on the CPU device: initialisation, ids, the checks in their order, queries,
// contexts, queues, events and the names of the error codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/enum_registry.h"
#include "base/number_text.h"
#include "tests/opencl/pocl_fixture.h"

using namespace QZ_OpenCL;
using korv_test::ErrorOf;
using korv_test::PoclTest;

// Uses one environment for every step, so the refused Init calls come first and the last one also
// shows that a refusal does not spoil a later Init. The expectations need a machine without an
// OpenCL GPU and without an Intel or NVIDIA platform; -1 is CL_DEVICE_NOT_FOUND.
TEST(PoclInit, VendorAndDeviceType) {
    KORV_SKIP_WITHOUT_OPENCL();
    OpenCL_QZ env;
    EXPECT_EQ(ErrorOf([&] { env.Init(PlatformVendor::AllPlatforms, DeviceType::GPU); }), "clGetDeviceIDs (-1)");
    EXPECT_FALSE(env.IsInitialised());
    EXPECT_EQ(ErrorOf([&] { env.Init(PlatformVendor::INTEL, DeviceType::CPU); }),
              "[OpenCL_QZ::Init] platform vendor NOT found: Intel(R) Corporation");
    EXPECT_EQ(ErrorOf([&] { env.Init(PlatformVendor::NVIDIA, DeviceType::GPU); }),
              "[OpenCL_QZ::Init] platform vendor NOT found: NVIDIA Corporation");
    env.Init(PlatformVendor::AllPlatforms, DeviceType::AllDevices);
    EXPECT_TRUE(env.IsInitialised());
    EXPECT_GE(env.NrPlatforms(), 1);
    EXPECT_GE(env.NrDevices(0), 1);
    // Platform ids run from 0, so the number of platforms is itself the first invalid id.
    EXPECT_EQ(ErrorOf([&] { env.NrDevices(env.NrPlatforms()); }), "[OpenCL_QZ::NrDevices] invalid platformId");
}

TEST(PoclInit, ErrorCodeNamesAfterInit) {
    KORV_SKIP_WITHOUT_OPENCL();
    OpenCL_QZ env;
    env.Init(PlatformVendor::AllPlatforms, DeviceType::CPU);
    // The codes sit at the edges of the named ranges: -14 and -15, -29 and -30, -64 and -65. The
    // fallback text has to match letter by letter, because the count below compares against it
    // too; with any other spelling, all 100 codes would count as named.
    const std::pair<int, const char*> named[] = {
        {0, "CL_SUCCESS"},
        {-1, "CL_DEVICE_NOT_FOUND"},
        {-5, "CL_OUT_OF_RESOURCES"},
        {-11, "CL_BUILD_PROGRAM_FAILURE"},
        {-14, "CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST"},
        {-15, "no string information avialable"},
        {-20, "no string information avialable"},
        {-29, "no string information avialable"},
        {-30, "CL_INVALID_VALUE"},
        {-48, "CL_INVALID_KERNEL"},
        {-54, "CL_INVALID_WORK_GROUP_SIZE"},
        {-64, "CL_INVALID_PROPERTY"},
        {-65, "no string information avialable"},
        {-99, "no string information avialable"},
    };
    for (const auto& [code, name] : named) EXPECT_EQ(OpenCL_QZ::ErrorCodeToStr(code), name) << code;
    // Walks the 100 codes 0 to -99, and each comparison adds 1 for a named code. Codes 0 to -14
    // give 15 names and -30 to -64 give 35, so a name lost or added anywhere changes the sum of
    // 50.
    int withNames = 0;
    for (int code = 0; code > -100; --code)
        withNames += OpenCL_QZ::ErrorCodeToStr(code) != "no string information avialable";
    EXPECT_EQ(withNames, 15 + 35);
    // Codes outside 0 to -99 raise an error instead of giving the fallback text; 1 and -100 are
    // the nearest on either side.
    for (int code : {1, -100, -1001})
        EXPECT_EQ(ErrorOf([&] { OpenCL_QZ::ErrorCodeToStr(code); }), "[OpenCL_QZ::ErrorCodeToStr] unknown error code");
}

// The fixture already holds context 0 and queue 0, so the next of each is 1, while events have
// their own count that still starts at 0.
TEST_F(PoclTest, IdsStartAgainAfterANewInit) {
    EXPECT_EQ(env->CreateQueue(context, 0, QOutOfOrder::OutOfOrderEnabled, QProfiling::ProfilingDisabled), 1);
    EXPECT_EQ(env->CreateEvent(), 0);
    EXPECT_EQ(env->CreateEvent(), 1);
    EXPECT_EQ(env->CreateContext(0, {0}), 1);
    env->Init(PlatformVendor::AllPlatforms, DeviceType::CPU);
    // Queue 1 existed until the second Init, so its refusal shows that the old queues are gone and
    // not merely renumbered.
    EXPECT_EQ(ErrorOf([&] { env->Finish(1); }), "[OpenCL_QZ::Finish] invalid queueId");
    // The context has to come before the queue, which names it by its new id 0.
    EXPECT_EQ(env->CreateContext(0, {0}), 0);
    EXPECT_EQ(env->CreateQueue(0, 0, QOutOfOrder::OutOfOrderDisabled, QProfiling::ProfilingEnabled), 0);
    EXPECT_EQ(env->CreateEvent(), 0);
}

// Where a call has two faults, the message tells which check runs first: CreateContext(5, {}) has
// a bad platform and an empty device list, and the platform is reported. In {0, 99} the valid
// first device does not hide the bad second one.
TEST_F(PoclTest, ContextAndQueueChecksInTheirOrder) {
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { env->CreateContext(5, {}); }, "[OpenCL_QZ::CreateContext] invalid platformId"},
        {[&] { env->CreateContext(0, {}); }, "[OpenCL_QZ::CreateContext] deviceTab is empty"},
        {[&] { env->CreateContext(0, {-1}); }, "[OpenCL_QZ::CreateContext] invalid deviceId"},
        {[&] { env->CreateContext(0, {0, 99}); }, "[OpenCL_QZ::CreateContext] invalid deviceId"},
        {[&] { env->CreateQueue(1, 0, QOutOfOrder::OutOfOrderDisabled, QProfiling::ProfilingDisabled); },
         "[OpenCL_QZ::CreateQueue] invalid contextId"},
        {[&] { env->CreateQueue(0, 99, QOutOfOrder::OutOfOrderDisabled, QProfiling::ProfilingDisabled); },
         "[OpenCL_QZ::CreateQueue] invalid deviceId"},
        {[&] { env->Flush(-1); }, "[OpenCL_QZ::Flush] invalid queueId"},
        {[&] { env->GetDeviceInfo(0, 1 << 20, kDeviceInfoName); }, "[OpenCL_QZ::GetDeviceInfo] invalid deviceId"},
        {[&] { env->GetPlatformInfo(-1, PlatformInfo::NAME); }, "[OpenCL_QZ::GetPlatformInfo] invalid platformId"},
    };
    for (const auto& [action, error] : cases) EXPECT_EQ(ErrorOf(action), error);
    // A failed create adds no id.
    EXPECT_EQ(env->CreateContext(0, {0}), 1);
    // The same call was refused in the table above, when context 1 did not exist yet.
    EXPECT_EQ(env->CreateQueue(1, 0, QOutOfOrder::OutOfOrderDisabled, QProfiling::ProfilingDisabled), 1);
}

TEST_F(PoclTest, QueriesByTheKindOfTheirValue) {
    EXPECT_EQ(env->GetDeviceInfo(0, 0, kDeviceInfoType), "CPU");
    // Turns the word into its enum value through the enum registry, so each query below also
    // depends on that word being registered for DeviceInfo.
    auto info = [&](const char* word) {
        return env->GetDeviceInfo(0, 0, static_cast<DeviceInfo>(QZ_Util::StrToEnum<DeviceInfo>(word)));
    };
    for (const char* word : {"IMAGE_SUPPORT", "ENDIAN_LITTLE", "AVAILABLE", "COMPILER_AVAILABLE"})
        EXPECT_EQ(info(word), "true") << word;
    EXPECT_EQ(info("ERROR_CORRECTION_SUPPORT"), "false");
    EXPECT_EQ(info("MAX_WORK_ITEM_DIMENSIONS"), "3");
    EXPECT_EQ(info("ADDRESS_BITS"), "64");
    EXPECT_EQ(info("PROFILE"), "FULL_PROFILE");
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix.
    EXPECT_EQ(info("OPENCL_C_VERSION").rfind("OpenCL C ", 0), 0u);
    EXPECT_GT(std::stoll(info("GLOBAL_MEM_SIZE")), 0);
    EXPECT_GT(std::stoll(info("MAX_COMPUTE_UNITS")), 0);
    // Three sizes in round brackets, each within the largest work-group.
    const std::string sizes = info("MAX_WORK_ITEM_SIZES");
    // Asserted, not just expected, since the next line takes an element out of the list.
    ASSERT_EQ(QZ_Util::GetSizeOfVector(sizes), 3) << sizes;
    EXPECT_GT(QZ_Util::StrToInt(QZ_Util::GetNthFromVector(sizes, 1)), 0);
    EXPECT_EQ(sizes.find(' '), std::string::npos);
    EXPECT_EQ(env->GetPlatformInfo(0, PlatformInfo::PROFILE), "FULL_PROFILE");
    EXPECT_EQ(env->GetPlatformInfo(0, PlatformInfo::VERSION).rfind("OpenCL ", 0), 0u);
    EXPECT_FALSE(env->GetPlatformInfo(0, PlatformInfo::NAME).empty());
    // Plain substring searches of the device's extension text.
    const std::string extensions = info("EXTENSIONS");
    // The empty text is found in every string, so this holds whatever the device offers.
    EXPECT_TRUE(env->SupportExtension(0, 0, ""));
    // "cl_khr_fp" is no full extension name, but it is found inside "cl_khr_fp64", so a partial
    // name can answer true. The expected value comes from the device's own text, which keeps the
    // test independent of the device.
    EXPECT_EQ(env->SupportExtension(0, 0, "cl_khr_fp"), extensions.find("cl_khr_fp") != std::string::npos);
    EXPECT_FALSE(env->SupportExtension(0, 0, "cl_no_such_extension"));
    EXPECT_EQ(env->SupportDoubles(0, 0), extensions.find("cl_khr_fp64") != std::string::npos ||
                                             extensions.find("cl_amd_fp64") != std::string::npos);
    EXPECT_EQ(env->SupportAtomCounters(0, 0), extensions.find("cl_ext_atomic_counters_32") != std::string::npos);
}

// CreateEvent only reserves a slot; an enqueued command puts the event in it. The OpenCL call
// named in the error shows the path taken: Blocking goes through clWaitForEvents, SpinLock asks
// clGetEventInfo. The code -58 is CL_INVALID_EVENT.
TEST_F(PoclTest, EventSlotsAndWaits) {
    EXPECT_EQ(env->CreateEvent(), 0);
    EXPECT_EQ(env->CreateEvent(), 1);
    // A slot that never received an event fails in OpenCL.
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvent(0, BlockType::Blocking); }), "clWaitForEvents (-58)");
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvent(0, BlockType::SpinLock); }), "clGetEventInfo (-58)");
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvent(2, BlockType::Blocking); }), "[OpenCL_QZ::WaitForEvent] invalid eventId");
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvent(-1, BlockType::Blocking); }), "[OpenCL_QZ::WaitForEvent] invalid eventId");
    // An empty list is accepted as nothing to wait for, although clWaitForEvents itself refuses a
    // count of zero.
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvents({}, BlockType::Blocking); }), "");
    // Slot 0 is empty and would fail in OpenCL, yet the unknown id 7 is reported: the whole list
    // is converted before any waiting starts.
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvents({0, 7}, BlockType::SpinLock); }),
              "[OpenCL_QZ::ConvWaitList] invalid eventId in waitList");
    EXPECT_EQ(ErrorOf([&] { env->WaitForEvents({-1}, BlockType::Blocking); }),
              "[OpenCL_QZ::ConvWaitList] invalid eventId in waitList");
    // A transfer fills the slot it is given; the slot's old event goes.
    const std::vector<int> values = {1, 2, 3};
    const std::int32_t buffer = BufferOf(values);
    std::vector<int> back(3);
    // Both rounds use slot 1, so the second read replaces the event of the first. The read does
    // not wait, so `back` may be looked at only after the wait on that slot.
    for (int round = 0; round < 2; ++round) {
        env->ReadBuffer(queue, buffer, 12, back.data(), {}, 1, WaitType::NoWait);
        env->WaitForEvents({1}, round == 0 ? BlockType::Blocking : BlockType::SpinLock);
        EXPECT_EQ(back, values);
        // A finished event stays in its slot, and waiting for it again is no error.
        env->WaitForEvent(1, BlockType::SpinLock);
    }
    EXPECT_EQ(ErrorOf([&] { env->ReadBuffer(queue, buffer, 12, back.data(), {}, 2, WaitType::Wait); }),
              "[OpenCL_QZ::ConvEvent] invalid eventId");
    // An event id of -1 asks for no event, so only the wait list can be at fault here.
    EXPECT_EQ(ErrorOf([&] { env->ReadBuffer(queue, buffer, 12, back.data(), {3}, -1, WaitType::Wait); }),
              "[OpenCL_QZ::ConvWaitList] invalid eventId in waitList");
    // A wait list holding an empty slot is refused by OpenCL.
    EXPECT_EQ(ErrorOf([&] { env->ReadBuffer(queue, buffer, 12, back.data(), {0}, -1, WaitType::Wait); }),
              "clEnqueueReadBuffer (-57)");
}

TEST_F(PoclTest, BufferChecksAndTransfersBeyondTheBuffer) {
    unsigned char bytes[16] = {};
    EXPECT_EQ(ErrorOf([&] { env->ReadBuffer(queue, 0, 4, bytes, {}, -1, WaitType::Wait); }),
              "[OpenCL_QZ::ReadBuffer] invalid bufferd");
    EXPECT_EQ(ErrorOf([&] { env->CreateBuffer(3, 4, BufferRWType::ReadOnly); }),
              "[OpenCL_QZ::CreateBuffer] invalid contextId");
    // The size is not checked before OpenCL sees it; -61 is CL_INVALID_BUFFER_SIZE.
    EXPECT_EQ(ErrorOf([&] { env->CreateBuffer(context, -4, BufferRWType::ReadOnly); }), "clCreateBuffer (-61)");
    const std::int32_t buffer = env->CreateBuffer(context, 8, BufferRWType::WriteOnly);
    // Id 0 shows that the two failed creates above used up no id.
    EXPECT_EQ(buffer, 0);
    // The host array has the full 16 bytes, so only the 8-byte buffer is too small; OpenCL answers
    // with CL_INVALID_VALUE.
    EXPECT_EQ(ErrorOf([&] { env->WriteBuffer(queue, buffer, 16, bytes, {}, -1, WaitType::Wait); }),
              "clEnqueueWriteBuffer (-30)");
    EXPECT_EQ(ErrorOf([&] { env->WriteBuffer(7, buffer, 4, bytes, {}, -1, WaitType::Wait); }),
              "[OpenCL_QZ::WriteBuffer] invalid queueId");
}

TEST_F(PoclTest, HostBuffersAreWritableAtOnceAndUnmapOnce) {
    const QZ_OpenCL::HostBuffer host = env->CreateHostBuffer(context, queue, 64, BufferRWType::ReadWrite);
    EXPECT_EQ(host.bufferId, 0);
    ASSERT_NE(host.address, nullptr);
    std::memset(host.address, 7, 64);
    // Unmapping is a queued command, so Finish must follow before the contents are read back.
    env->UnmapHostBuffer(host.address, queue, host.bufferId);
    env->Finish(queue);
    EXPECT_EQ(Contents<unsigned char>(host.bufferId, 64), std::vector<unsigned char>(64, 7));
    // The address is no longer mapped, so OpenCL refuses the second unmap; the buffer id itself is
    // still valid.
    EXPECT_EQ(ErrorOf([&] { env->UnmapHostBuffer(host.address, queue, host.bufferId); }), "clEnqueueUnMapMemObject (-30)");
    EXPECT_EQ(ErrorOf([&] { env->UnmapHostBuffer(host.address, queue, 1); }),
              "[OpenCL_QZ::UnmapHostBuffer] invalid bufferd");
    EXPECT_EQ(ErrorOf([&] { env->CreateHostBuffer(context, 5, 64, BufferRWType::ReadWrite); }),
              "[OpenCL_QZ::CreateHostBuffer] invalid queueId");
}

// Counts the references of one raw context while wrappers adopt, copy, move and drop it, asking
// OpenCL for the count after each step.
TEST(PoclHandles, ACopyRetainsAndEveryHolderReleases) {
    KORV_SKIP_WITHOUT_OPENCL();
    OpenCL_QZ env;
    env.Init(PlatformVendor::AllPlatforms, DeviceType::CPU);  // binds the loader
    // The pointer is dereferenced unchecked, so Init has to come before this line.
    const QZ_OS_Specific::OpenCLApi& api = *QZ_OS_Specific::LoadedOpenCL();
    cl_platform_id platform = nullptr;
    ASSERT_EQ(api.clGetPlatformIDs.call(1, &platform, nullptr), CL_SUCCESS);
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform),
                                                0};
    cl_int code = CL_SUCCESS;
    cl_context raw = nullptr;
    {
        cl_device_id device = nullptr;
        ASSERT_EQ(api.clGetDeviceIDs.call(platform, CL_DEVICE_TYPE_CPU, 1, &device, nullptr), CL_SUCCESS);
        raw = api.clCreateContext.call(properties, 1, &device, nullptr, nullptr, &code);
        ASSERT_EQ(code, CL_SUCCESS);
    }
    // This extra reference keeps `raw` alive once all wrappers are gone; without it the last
    // counts would query a released context.
    ASSERT_EQ(api.clRetainContext.call(raw), CL_SUCCESS);  // ours, to count the others
    auto count = [&] {
        cl_uint references = 0;
        api.clGetContextInfo.call(raw, CL_CONTEXT_REFERENCE_COUNT, sizeof references, &references, nullptr);
        return references;
    };
    {
        // Adopting takes over the reference from clCreateContext without retaining, so the count
        // stays at 2: that one and ours.
        Context adopted = Context::Adopt(raw);
        EXPECT_EQ(count(), 2u);
        {
            const Context copy = adopted;
            EXPECT_EQ(count(), 3u);
            std::vector<Context> held;
            held.push_back(copy);
            // An empty holder has nothing to retain or release, so it leaves the count alone.
            held.push_back(Context::Adopt(nullptr));
            held.reserve(100);  // moves, which retain nothing
            // The four are ours, `adopted`, `copy` and the first element of `held`.
            EXPECT_EQ(count(), 4u);
        }
        EXPECT_EQ(count(), 2u);
        Context moved = std::move(adopted);
        EXPECT_EQ(count(), 2u);
        // Assigning an empty Context releases the reference that `moved` held, leaving only ours.
        moved = Context();
        EXPECT_EQ(count(), 1u);
    }
    // Unchanged after both wrappers are destroyed: one was moved from and the other emptied, so
    // neither releases again.
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(api.clReleaseContext.call(raw), CL_SUCCESS);
}
