// The lookup tables from option words to OpenCL values, and the names of the error codes.

#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

// A name's index is its OpenCL code with the sign flipped. The vector is empty until
// InitErrorCodeTable runs, and until then ErrorCodeToStr throws for every code, even 0.
std::vector<std::string> ErrorCodeNames;

namespace {

constexpr const char* kNoName = "no string information avialable";

// Codes must be zero or negative, because InitErrorCodeTable negates them to get an index.
struct CodeName {
    int code;
    const char* name;
};
// The # operator takes the argument before it is expanded, so CL_SUCCESS yields {0, "CL_SUCCESS"}.
// Passing the names through another macro first would turn the text into the number.
#define KORV_CL_CODE(code) {code, #code}
constexpr CodeName kCodeNames[] = {
    KORV_CL_CODE(CL_SUCCESS),
    KORV_CL_CODE(CL_DEVICE_NOT_FOUND),
    KORV_CL_CODE(CL_DEVICE_NOT_AVAILABLE),
    KORV_CL_CODE(CL_COMPILER_NOT_AVAILABLE),
    KORV_CL_CODE(CL_MEM_OBJECT_ALLOCATION_FAILURE),
    KORV_CL_CODE(CL_OUT_OF_RESOURCES),
    KORV_CL_CODE(CL_OUT_OF_HOST_MEMORY),
    KORV_CL_CODE(CL_PROFILING_INFO_NOT_AVAILABLE),
    KORV_CL_CODE(CL_MEM_COPY_OVERLAP),
    KORV_CL_CODE(CL_IMAGE_FORMAT_MISMATCH),
    KORV_CL_CODE(CL_IMAGE_FORMAT_NOT_SUPPORTED),
    KORV_CL_CODE(CL_BUILD_PROGRAM_FAILURE),
    KORV_CL_CODE(CL_MAP_FAILURE),
    KORV_CL_CODE(CL_MISALIGNED_SUB_BUFFER_OFFSET),
    KORV_CL_CODE(CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST),
    KORV_CL_CODE(CL_INVALID_VALUE),
    KORV_CL_CODE(CL_INVALID_DEVICE_TYPE),
    KORV_CL_CODE(CL_INVALID_PLATFORM),
    KORV_CL_CODE(CL_INVALID_DEVICE),
    KORV_CL_CODE(CL_INVALID_CONTEXT),
    KORV_CL_CODE(CL_INVALID_QUEUE_PROPERTIES),
    KORV_CL_CODE(CL_INVALID_COMMAND_QUEUE),
    KORV_CL_CODE(CL_INVALID_HOST_PTR),
    KORV_CL_CODE(CL_INVALID_MEM_OBJECT),
    KORV_CL_CODE(CL_INVALID_IMAGE_FORMAT_DESCRIPTOR),
    KORV_CL_CODE(CL_INVALID_IMAGE_SIZE),
    KORV_CL_CODE(CL_INVALID_SAMPLER),
    KORV_CL_CODE(CL_INVALID_BINARY),
    KORV_CL_CODE(CL_INVALID_BUILD_OPTIONS),
    KORV_CL_CODE(CL_INVALID_PROGRAM),
    KORV_CL_CODE(CL_INVALID_PROGRAM_EXECUTABLE),
    KORV_CL_CODE(CL_INVALID_KERNEL_NAME),
    KORV_CL_CODE(CL_INVALID_KERNEL_DEFINITION),
    KORV_CL_CODE(CL_INVALID_KERNEL),
    KORV_CL_CODE(CL_INVALID_ARG_INDEX),
    KORV_CL_CODE(CL_INVALID_ARG_VALUE),
    KORV_CL_CODE(CL_INVALID_ARG_SIZE),
    KORV_CL_CODE(CL_INVALID_KERNEL_ARGS),
    KORV_CL_CODE(CL_INVALID_WORK_DIMENSION),
    KORV_CL_CODE(CL_INVALID_WORK_GROUP_SIZE),
    KORV_CL_CODE(CL_INVALID_WORK_ITEM_SIZE),
    KORV_CL_CODE(CL_INVALID_GLOBAL_OFFSET),
    KORV_CL_CODE(CL_INVALID_EVENT_WAIT_LIST),
    KORV_CL_CODE(CL_INVALID_EVENT),
    KORV_CL_CODE(CL_INVALID_OPERATION),
    KORV_CL_CODE(CL_INVALID_GL_OBJECT),
    KORV_CL_CODE(CL_INVALID_BUFFER_SIZE),
    KORV_CL_CODE(CL_INVALID_MIP_LEVEL),
    KORV_CL_CODE(CL_INVALID_GLOBAL_WORK_SIZE),
    KORV_CL_CODE(CL_INVALID_PROPERTY),
};
#undef KORV_CL_CODE
// Slots 0 to 99 serve codes 0 to -99. An entry added to kCodeNames with a code of -100 or below
// would be written past the end, as the fill loop has no bounds check.
constexpr int kNrErrorCodeNames = 100;

// Fills each slot with the fallback text first, then overwrites those with a known name:
// CL_INVALID_VALUE is -30 and lands in slot 30. Since assign replaces the old content, running it
// again on a later Init does no harm.
void InitErrorCodeTable() {
    ErrorCodeNames.assign(kNrErrorCodeNames, kNoName);
    for (const CodeName& entry : kCodeNames) ErrorCodeNames[static_cast<std::size_t>(-entry.code)] = entry.name;
}

// Short aliases keep the table below in rows of sixteen, so a row and column give the low byte of
// the info word. A forgotten entry would shift all later ones and leave UInt, the zero value, at
// the end without a compile error.
constexpr InfoKind kU = InfoKind::UInt, kB = InfoKind::Bool, kT = InfoKind::Text, kL = InfoKind::ULong,
                   kS = InfoKind::Size, kS3 = InfoKind::SizeTriple, kR = InfoKind::Raw64;
// By device-info word; TYPE (word 0) is answered by its own word and never looked up here.
constexpr InfoKind kDeviceInfoKinds[kNrDeviceInfos] = {
    kR,  kU, kU, kU, kS, kS3, kU, kU, kU, kU, kU, kU, kU, kU, kU, kU,  // TYPE .. MAX_WRITE_IMAGE_ARGS
    kL,  kS, kS, kS, kS, kS,  kB, kS, kU, kU, kU, kR, kR, kU, kL, kL,  // MAX_MEM_ALLOC_SIZE .. GLOBAL_MEM_SIZE
    kL,  kU, kR, kL, kB, kS,  kB, kB, kB, kR, kR, kT, kT, kT, kT, kT,  // MAX_CONSTANT_BUFFER_SIZE .. VERSION
    kT,  kR, kR, kR, kU, kB,  kU, kU, kU, kU, kU, kU, kU, kT,          // EXTENSIONS .. OPENCL_C_VERSION
};
// The table is indexed by the distance from CL_DEVICE_TYPE, so the first and last words are pinned
// to its two ends.
static_assert(CL_DEVICE_TYPE == 0x1000 && CL_DEVICE_OPENCL_C_VERSION == 0x1000 + kNrDeviceInfos - 1);
// Pins two words inside the last row, which starts at 0x1030: 0x1033 is its fourth entry (Raw64)
// and 0x1036 its seventh (UInt).
static_assert(CL_DEVICE_HALF_FP_CONFIG == 0x1033 && CL_DEVICE_NATIVE_VECTOR_WIDTH_CHAR == 0x1036);

}  // namespace

// ChoosePlatforms indexes the vendor and device type tables by the enum's numeric value, so their
// entries must stay in the order of those enums. Everything here is assigned or cleared first,
// which lets Init run more than once.
void OpenCL_QZ::InitTables() {
    VendorNameTable = {"Advanced Micro Devices, Inc.", "NVIDIA Corporation", "Intel(R) Corporation", "All platforms"};
    DeviceTypeTable = {CL_DEVICE_TYPE_DEFAULT, CL_DEVICE_TYPE_CPU, CL_DEVICE_TYPE_GPU, CL_DEVICE_TYPE_ACCELERATOR,
                       CL_DEVICE_TYPE_ALL};
    MemFlagTable = {CL_MEM_READ_ONLY, CL_MEM_WRITE_ONLY, CL_MEM_READ_WRITE};
    // RGB161616Image has no format.
    ImageFormatTable = {{CL_R, CL_UNSIGNED_INT8},
                        {CL_R, CL_FLOAT},
                        {CL_R, CL_SIGNED_INT16},
                        {CL_R, CL_SIGNED_INT32},
                        {CL_RGBA, CL_UNSIGNED_INT8}};
    PlatformInfoTable = {CL_PLATFORM_PROFILE, CL_PLATFORM_VERSION, CL_PLATFORM_NAME, CL_PLATFORM_VENDOR,
                         CL_PLATFORM_EXTENSIONS};
    // Each query word is paired with the kind of its answer. The compile-time group size is the
    // one that OpenCL answers with three size_t values.
    KernelWorkGroupInfoTable = {{CL_KERNEL_WORK_GROUP_SIZE, InfoKind::Size},
                                {CL_KERNEL_COMPILE_WORK_GROUP_SIZE, InfoKind::SizeTriple},
                                {CL_KERNEL_LOCAL_MEM_SIZE, InfoKind::ULong},
                                {CL_KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE, InfoKind::Size},
                                {CL_KERNEL_PRIVATE_MEM_SIZE, InfoKind::ULong}};
    // The loop below appends, so without this a second Init would double the table and leave it
    // longer than kNrDeviceInfos.
    DeviceInfoTable.clear();
    for (int i = 0; i < kNrDeviceInfos; ++i)
        DeviceInfoTable.emplace_back(static_cast<cl_device_info>(CL_DEVICE_TYPE + i), kDeviceInfoKinds[i]);
    InitErrorCodeTable();
}

// Looks up the negated code: -5 gives "CL_OUT_OF_RESOURCES", while -20 is in range but unnamed and
// gives the fallback text. Positive codes and those from -100 down throw. The negation is done in
// 64 bits because the smallest int has no positive counterpart in 32.
std::string OpenCL_QZ::ErrorCodeToStr(int code) {
    if (code > 0 || -static_cast<std::int64_t>(code) >= static_cast<std::int64_t>(ErrorCodeNames.size()))
        throw Error("OpenCL_QZ::ErrorCodeToStr", "unknown error code");
    return ErrorCodeNames[static_cast<std::size_t>(-code)];
}

// Matches the whole value, although cl_device_type is a bit field. A device that reports two bits,
// such as CPU together with DEFAULT, therefore reaches the default branch and throws.
DeviceType Cl_device_typeToDeviceType(cl_device_type type) {
    switch (type) {
        case CL_DEVICE_TYPE_DEFAULT:
            return DeviceType::DefaultDevice;
        case CL_DEVICE_TYPE_CPU:
            return DeviceType::CPU;
        case CL_DEVICE_TYPE_GPU:
            return DeviceType::GPU;
        case CL_DEVICE_TYPE_ACCELERATOR:
            return DeviceType::Accelerator;
        case CL_DEVICE_TYPE_ALL:
            return DeviceType::AllDevices;
        default:
            throw Error("Cl_device_typeToDeviceType", "Invalid device type");
    }
}

}  // namespace QZ_OpenCL
