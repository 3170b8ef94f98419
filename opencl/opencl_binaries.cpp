// Saving a built program's device binaries to a file, and a program made from such a file.

#include <fstream>
#include <numeric>

#include "base/number_text.h"
#include "opencl/opencl_qz.h"
#include "opencl/pocl_binary_check.h"
#include "opencl/program_binary_file.h"

namespace QZ_OpenCL {

namespace {
// Asks twice: first for the byte count alone, then for the data. T must be the parameter's element
// type, since the count is divided by its size: 16 bytes of size_t on a 64-bit build make a list
// of two.
template <class T>
std::vector<T> ProgramInfoList(const OpenCLApi& api, cl_program program, cl_program_info parameter) {
    std::size_t size = 0;
    Call(api.clGetProgramInfo, program, parameter, std::size_t{0}, nullptr, &size);
    std::vector<T> list(size / sizeof(T));
    Call(api.clGetProgramInfo, program, parameter, list.size() * sizeof(T), static_cast<void*>(list.data()), nullptr);
    return list;
}

// The type is a set of bits, so the CPU bit is masked out; an equality test would miss a CPU that
// is also flagged as the default device.
bool CpuDevice(const OpenCLApi& api, cl_device_id device) {
    cl_device_type type = 0;
    Call(api.clGetDeviceInfo, device, static_cast<cl_device_info>(CL_DEVICE_TYPE), sizeof type,
         static_cast<void*>(&type), nullptr);
    return (type & CL_DEVICE_TYPE_CPU) != 0;
}

// PoCL's binaries that it would not survive: one fetched while another process replaced its cache
// files lacks the program's code, and a file's may be damaged anywhere.
bool PoclCannotTake(const OpenCLApi& api, const std::vector<cl_device_id>& devices,
                    const std::vector<const unsigned char*>& binaries, const std::vector<std::size_t>& sizes) {
    // The three lists run in parallel, one entry per device, and the first binary refused settles
    // the answer.
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (!PoclCanTake(binaries[i], sizes[i], CpuDevice(api, devices[i]))) return true;
    return false;
}
}  // namespace

// Collects sizes, binaries, devices and platform texts before it touches the file, so a failure in
// any of those steps leaves an existing file of that name as it was.
void OpenCL_QZ::SaveBinary(std::int32_t programId, const std::string& fileName) {
    constexpr const char* kOperation = "OpenCL_QZ::SaveBinary";
    CheckInitialised(kOperation);
    CheckProgramId(kOperation, programId);
    const cl_program program = programs[static_cast<std::size_t>(programId)].get();
    const auto sizes = ProgramInfoList<std::size_t>(*api, program, CL_PROGRAM_BINARY_SIZES);
    if (sizes.empty()) throw Error(kOperation, "no binaries avialable");
    const std::size_t total = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    // One block holds all binaries back to back, and each pointer marks where a device's part
    // begins.
    std::vector<unsigned char> bytes(total);
    std::vector<unsigned char*> pointers;
    // The offset grows by the current size before i advances. Sizes of 100 and 50 give offsets 0
    // and 100 in a block of 150 bytes.
    for (std::size_t i = 0, offset = 0; i < sizes.size(); offset += sizes[i], ++i)
        pointers.push_back(bytes.data() + offset);
    // For this query OpenCL reads the pointer array and writes each binary to where its pointer
    // leads. The size passed is therefore that of the array, not of the binaries.
    Call(api->clGetProgramInfo, program, static_cast<cl_program_info>(CL_PROGRAM_BINARIES),
         pointers.size() * sizeof(unsigned char*), static_cast<void*>(pointers.data()), nullptr);
    // OpenCL lists sizes, binaries and devices of a program in the same order, which is what
    // allows them to be paired by index below.
    const auto programDevices = ProgramInfoList<cl_device_id>(*api, program, CL_PROGRAM_DEVICES);
    // With sizes known to be non-empty, equal counts also guarantee that front() and the indexing
    // by i stay in range.
    if (programDevices.size() != sizes.size()) throw Error(kOperation, "no binaries avialable");
    cl_platform_id platform = nullptr;
    // A context's devices all belong to one platform, so the first device speaks for the whole
    // program.
    Call(api->clGetDeviceInfo, programDevices.front(), static_cast<cl_device_info>(CL_DEVICE_PLATFORM),
         sizeof platform, static_cast<void*>(&platform), nullptr);
    const std::string platformName = PlatformText(platform, CL_PLATFORM_NAME);
    const std::string platformVersion = PlatformText(platform, CL_PLATFORM_VERSION);
    // Nothing is written of a binary that could not be loaded again.
    if (platformName == kPoclPlatformName &&
        PoclCannotTake(*api, programDevices, {pointers.begin(), pointers.end()}, sizes))
        throw CLError(CL_INVALID_BINARY, api->clGetProgramInfo.name);
    std::vector<DeviceBinary> binaries;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        binaries.push_back({DeviceText(programDevices[i], CL_DEVICE_NAME), pointers[i], sizes[i]});

    // From here on the previous content of the file is gone.
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw Error(kOperation, "unable to open file " + fileName);
    WriteProgramBinaryFile(file, platformName, platformVersion, binaries, static_cast<std::int64_t>(total));
    if (!file) throw Error(kOperation, "unable to write trailer ");
}

// Reads the header, checks it against the context, reads the binaries and only then creates the
// program. The new program's id is its index in the list.
std::int32_t OpenCL_QZ::CreateProgramWithBinary(std::int32_t contextId, const std::string& fileName) {
    const std::string operation = "OpenCL_QZ::CreateProgramWithBinary";
    CheckInitialised(operation.c_str());
    CheckContextId(operation.c_str(), contextId);
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw Error(operation, "unable to open file " + fileName);
    const ProgramBinaryHeader header = ReadProgramBinaryHeader(file, operation);
    const cl_context context = ContextOf(contextId);
    const std::vector<cl_device_id> contextDevices = ContextDevices(context);
    // OpenCL matches binaries to devices by position, so the counts must be equal. Testing for
    // less than 1 first keeps a negative count from turning into a huge unsigned number in the
    // comparison.
    if (header.nrDevices < 1 || static_cast<std::size_t>(header.nrDevices) != contextDevices.size())
        throw Error(operation, "file holds " + QZ_Util::IntToStr(header.nrDevices) + " binaries, the context has " +
                                   QZ_Util::IntToStr(static_cast<int>(contextDevices.size())) + " devices");
    const ProgramBinaries binaries = ReadProgramBinaries(file, header, operation);
    std::vector<const unsigned char*> pointers;
    // The pointers lead into the bytes held by binaries, which must stay alive and unchanged until
    // the create call has returned.
    for (std::size_t offset : binaries.offsets) pointers.push_back(binaries.bytes.data() + offset);
    // Refused as the driver refuses a binary it cannot read.
    const std::int32_t platformId = contexts[static_cast<std::size_t>(contextId)].platformId;
    if (PlatformText(platforms[static_cast<std::size_t>(platformId)], CL_PLATFORM_NAME) == kPoclPlatformName &&
        PoclCannotTake(*api, contextDevices, pointers, binaries.sizes))
        throw CLError(CL_INVALID_BINARY, api->clCreateProgramWithBinary.name);
    // Devices, sizes and pointers are passed in matching order. No per-device status is requested,
    // so a refusal shows only through the call's own error code, which Create throws as CLError
    // before anything is added to the list.
    programs.push_back(Program::Adopt(Create(api->clCreateProgramWithBinary, context,
                                             static_cast<cl_uint>(contextDevices.size()), contextDevices.data(),
                                             binaries.sizes.data(), pointers.data(), static_cast<cl_int*>(nullptr))));
    ReadProgramBinaryEndMark(file, operation);
    return static_cast<std::int32_t>(programs.size() - 1);
}

}  // namespace QZ_OpenCL
