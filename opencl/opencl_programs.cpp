// Programs, kernels by name, kernel arguments and runs.

#include "base/enum_registry.h"
#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

std::int32_t OpenCL_QZ::CreateProgram(std::int32_t contextId, const std::string& source) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateProgram";
    CheckInitialised(kOperation);
    CheckContextId(kOperation, contextId);
    // The source is passed as an array of one string, so the call takes the addresses of these two
    // locals. The explicit length means OpenCL does not search for a terminating zero.
    const char* text = source.c_str();
    const std::size_t length = source.size();
    // The program is only stored here, not compiled: Build has to succeed before AddKernel can
    // take a kernel from it.
    programs.push_back(
        Program::Adopt(Create(api->clCreateProgramWithSource, ContextOf(contextId), 1u, &text, &length)));
    return static_cast<std::int32_t>(programs.size() - 1);
}

std::vector<cl_device_id> OpenCL_QZ::ContextDevices(cl_context context) const {
    std::size_t size = 0;
    // The first call asks only for the size in bytes, the second fetches the handles. With 8-byte
    // handles, 16 bytes make a list of two devices.
    Call(api->clGetContextInfo, context, static_cast<cl_context_info>(CL_CONTEXT_DEVICES), std::size_t{0}, nullptr,
         &size);
    std::vector<cl_device_id> list(size / sizeof(cl_device_id));
    Call(api->clGetContextInfo, context, static_cast<cl_context_info>(CL_CONTEXT_DEVICES),
         list.size() * sizeof(cl_device_id), static_cast<void*>(list.data()), nullptr);
    return list;
}

std::vector<cl_device_id> OpenCL_QZ::ProgramContextDevices(cl_program program) const {
    cl_context context = nullptr;
    // The programs table does not record a context id, so OpenCL is asked. The query adds no
    // reference to the context, so the handle must not be adopted or released.
    Call(api->clGetProgramInfo, program, static_cast<cl_program_info>(CL_PROGRAM_CONTEXT), sizeof context,
         static_cast<void*>(&context), nullptr);
    return ContextDevices(context);
}

void OpenCL_QZ::Build(std::int32_t programId, const std::string& options) {
    constexpr const char* kOperation = "OpenCL_QZ::Build";
    CheckInitialised(kOperation);
    CheckProgramId(kOperation, programId);
    const cl_program program = programs[static_cast<std::size_t>(programId)].get();
    const std::vector<cl_device_id> list = ProgramContextDevices(program);
    // Kernel code can test which vendor and device type were chosen.
    const std::string all = "-D __" + QZ_Util::EnumToStr(platformVendor) + "__ -D __" +
                            QZ_Util::EnumToStr(deviceType) + "__ " + options;
    // Builds for every device of the program's context. Without a callback the call returns only
    // when the build is over, so a compile error is raised here and BuildInfo can then fetch the
    // log. If the names are AMD and GPU and the options -w, the driver receives "-D __AMD__ -D
    // __GPU__ -w".
    Call(api->clBuildProgram, program, static_cast<cl_uint>(list.size()), list.data(), all.c_str(),
         static_cast<void (*)(cl_program, void*)>(nullptr), static_cast<void*>(nullptr));
}

std::string OpenCL_QZ::BuildInfo(std::int32_t programId) {
    constexpr const char* kOperation = "OpenCL_QZ::BuildInfo";
    CheckInitialised(kOperation);
    CheckProgramId(kOperation, programId);
    const cl_program program = programs[static_cast<std::size_t>(programId)].get();
    // Only the first device's log is returned, even if the context has several.
    const std::vector<cl_device_id> list = ProgramContextDevices(program);
    if (list.empty()) return {};
    std::size_t size = 0;
    Call(api->clGetProgramBuildInfo, program, list.front(), static_cast<cl_program_build_info>(CL_PROGRAM_BUILD_LOG),
         std::size_t{0}, nullptr, &size);
    std::string log(size, '\0');
    Call(api->clGetProgramBuildInfo, program, list.front(), static_cast<cl_program_build_info>(CL_PROGRAM_BUILD_LOG),
         size, static_cast<void*>(log.data()), nullptr);
    // The reported size counts the terminating zero: a log of "ok" arrives as 3 bytes and is cut
    // to 2.
    const std::size_t end = log.find('\0');
    if (end != std::string::npos) log.resize(end);
    return log;
}

void OpenCL_QZ::AddKernel(std::int32_t programId, const std::string& name) {
    constexpr const char* kOperation = "OpenCL_QZ::AddKernel";
    CheckInitialised(kOperation);
    CheckProgramId(kOperation, programId);
    // Created before the map is touched, so a failure leaves an earlier kernel of this name in
    // place.
    Kernel kernel = Kernel::Adopt(Create(api->clCreateKernel, programs[static_cast<std::size_t>(programId)].get(),
                                         name.c_str()));
    // Names are shared by all programs: adding the same name from a second program replaces the
    // first kernel, and arguments set on that one do not carry over.
    kernels[name] = std::move(kernel);
}

cl_kernel OpenCL_QZ::KernelOf(const std::string& name, const char* callName) {
    // The map keeps ownership; the returned handle is borrowed and must not be released by
    // callers.
    const cl_kernel kernel = kernels[name].get();
    // OpenCL would be handed a null kernel, which some drivers do not survive.
    if (kernel == nullptr) throw CLError(CL_INVALID_KERNEL, callName);
    return kernel;
}

std::string OpenCL_QZ::GetKernelWorkGroupInfo(std::int32_t platformId, std::int32_t deviceId, const std::string& name,
                                              KernelWorkGroupInfo word) {
    constexpr const char* kOperation = "OpenCL_QZ::GetKernelWorkGroupInfo";
    CheckInitialised(kOperation);
    CheckDeviceId(kOperation, platformId, deviceId);
    CheckKernelName(kOperation, name);
    const cl_kernel kernel = KernelOf(name, api->clGetKernelWorkGroupInfo.name);
    const cl_device_id device = devices[static_cast<std::size_t>(platformId)][static_cast<std::size_t>(deviceId)];
    // The table pairs the OpenCL parameter with the kind of its value, and the kind decides both
    // how many bytes are asked for and how they are printed.
    const auto [parameter, kind] = KernelWorkGroupInfoTable[static_cast<std::size_t>(word)];
    // Room for three size_t, the size of a work-group size in three dimensions, 24 bytes on a
    // 64-bit host. InfoBytes must not exceed this for any kind in the table.
    unsigned char value[3 * sizeof(std::size_t)] = {};
    Call(api->clGetKernelWorkGroupInfo, kernel, device, parameter, InfoBytes(kind), static_cast<void*>(value),
         nullptr);
    return InfoText(kind, value);
}

void OpenCL_QZ::SetKernelArg(const std::string& name, std::int32_t index, std::size_t size, const void* value) {
    // Reads through api, which is null before Init, so every caller runs CheckInitialised first.
    const cl_kernel kernel = KernelOf(name, api->clSetKernelArg.name);
    // OpenCL copies the value before returning, which is why callers may pass the address of a
    // parameter or local. A negative index becomes a huge one, -1 being 4294967295, and is left to
    // the driver to refuse.
    Call(api->clSetKernelArg, kernel, static_cast<cl_uint>(index), size, value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, std::int8_t value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    // The overload fixes the size, here 1 byte, and OpenCL compares it with the size of the
    // kernel's parameter.
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, std::int16_t value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, std::int32_t value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    // Four bytes, the same as a float, so the size check cannot tell them apart: the integer 1
    // passed to a float parameter would be read as about 1.4e-45.
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, float value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, double value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    // Eight bytes for a double parameter, which the kernel can only declare on a device that
    // supports doubles; see SupportDoubles.
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArg(const std::string& name, std::int32_t index, std::int64_t value) {
    CheckInitialised("OpenCL_QZ::SetArg");
    SetKernelArg(name, index, sizeof value, &value);
}

void OpenCL_QZ::SetArgBuf(const std::string& name, std::int32_t index, std::int32_t bufferId) {
    constexpr const char* kOperation = "OpenCL_QZ::SetArgBuf";
    CheckInitialised(kOperation);
    CheckBufferId(kOperation, bufferId);
    const cl_mem buffer = buffers[static_cast<std::size_t>(bufferId)].get();
    // The argument is the handle itself, so the size is that of a cl_mem and not of the buffer's
    // contents.
    SetKernelArg(name, index, sizeof buffer, &buffer);
}

void OpenCL_QZ::SetArgImage2D(const std::string& name, std::int32_t index, std::int32_t imageId) {
    constexpr const char* kOperation = "OpenCL_QZ::SetArgImage2D";
    CheckInitialised(kOperation);
    CheckImageId(kOperation, imageId);
    const cl_mem image = images[static_cast<std::size_t>(imageId)].image.get();
    // As with a buffer, the handle is the argument; the kernel sees the image's current contents
    // when it runs.
    SetKernelArg(name, index, sizeof image, &image);
}

void OpenCL_QZ::SetArgLocalBuf(const std::string& name, std::int32_t index, std::int32_t size) {
    CheckInitialised("OpenCL_QZ::SetArgLocalBuf");
    // A null value with a size reserves that many bytes of local memory for each work-group: 1024
    // gives room for 256 floats. No host data is copied.
    SetKernelArg(name, index, static_cast<std::size_t>(size), nullptr);
}

void OpenCL_QZ::Run(std::int32_t queueId, const std::string& name, const NDRange& offset, const NDRange& global,
                    const NDRange& local, const std::vector<std::int32_t>& waitIds, std::int32_t eventId,
                    WaitType wait) {
    constexpr const char* kOperation = "OpenCL_QZ::Run";
    CheckInitialised(kOperation);
    CheckQueueId(kOperation, queueId);
    const std::vector<cl_event> waitList = ConvWaitList(waitIds);
    Event* slot = ConvEvent(eventId);
    const char* callName = api->clEnqueueNDRangeKernel.name;
    // Looked up before the range checks, so an unknown kernel is reported ahead of a bad local
    // range.
    const cl_kernel kernel = KernelOf(name, callName);
    // A local range must size every dimension of the global one: a driver may read a missing
    // or zero size as a work-group of nothing and never finish.
    if (global.dimensions > 0 && local.dimensions > 0) {
        // For a global range of 1024 by 768, a local range of 16 fails on the number of dimensions
        // and 16 by 0 on the zero; 16 by 16 passes. Whether the sizes divide evenly is left to the
        // driver.
        bool fits = local.dimensions == global.dimensions;
        for (int i = 0; i < local.dimensions; ++i) fits = fits && local.sizes[static_cast<std::size_t>(i)] > 0;
        if (!fits) throw CLError(CL_INVALID_WORK_GROUP_SIZE, callName);
    }
    const cl_command_queue queue = queues[static_cast<std::size_t>(queueId)].get();
    cl_event made = nullptr;
    // An offset without dimensions becomes null and starts at 0; a local range without dimensions
    // becomes null and lets the driver choose the work-group size.
    Call(api->clEnqueueNDRangeKernel, queue, kernel, static_cast<cl_uint>(global.dimensions),
         offset.dimensions > 0 ? offset.sizes.data() : nullptr, global.sizes.data(),
         local.dimensions > 0 ? local.sizes.data() : nullptr, static_cast<cl_uint>(waitList.size()),
         waitList.empty() ? nullptr : waitList.data(), slot != nullptr ? &made : nullptr);
    // Stored before the wait below, so the event is kept even if clFinish fails.
    if (slot != nullptr) *slot = Event::Adopt(made);
    // Waits for everything enqueued on this queue so far, not just for this run.
    if (wait == WaitType::Wait) Call(api->clFinish, queue);
}

}  // namespace QZ_OpenCL
