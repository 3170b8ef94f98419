#pragma once
// Reference-counted holders of OpenCL objects: a copy retains, destruction releases. Platforms
// and devices need none (OpenCL 1.1 does not count their references). Handles exist only after
// the loader has been bound, so they reach it through the bound table.

#include <utility>

#include "opencl/cl_error.h"
#include "platform/opencl_api.h"

namespace QZ_OpenCL {

using QZ_OS_Specific::OpenCLApi;

template <class Raw, QZ_OS_Specific::OpenCLEntry<cl_int(Raw)> OpenCLApi::*Retain,
          QZ_OS_Specific::OpenCLEntry<cl_int(Raw)> OpenCLApi::*Release>
class ClHandle {
public:
    ClHandle() = default;
    // Takes over the reference the caller holds (a create call's result).
    static ClHandle Adopt(Raw raw) {
        ClHandle handle;
        handle.raw_ = raw;
        return handle;
    }
    ClHandle(const ClHandle& other) : raw_(other.raw_) {
        if (raw_ != nullptr) (QZ_OS_Specific::LoadedOpenCL()->*Retain).call(raw_);
    }
    ClHandle(ClHandle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ClHandle& operator=(ClHandle other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ClHandle() {
        if (raw_ != nullptr) (QZ_OS_Specific::LoadedOpenCL()->*Release).call(raw_);
    }

    Raw get() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }

private:
    Raw raw_ = nullptr;
};

using Context = ClHandle<cl_context, &OpenCLApi::clRetainContext, &OpenCLApi::clReleaseContext>;
using CommandQueue = ClHandle<cl_command_queue, &OpenCLApi::clRetainCommandQueue, &OpenCLApi::clReleaseCommandQueue>;
using Program = ClHandle<cl_program, &OpenCLApi::clRetainProgram, &OpenCLApi::clReleaseProgram>;
using Kernel = ClHandle<cl_kernel, &OpenCLApi::clRetainKernel, &OpenCLApi::clReleaseKernel>;
using Memory = ClHandle<cl_mem, &OpenCLApi::clRetainMemObject, &OpenCLApi::clReleaseMemObject>;
using Event = ClHandle<cl_event, &OpenCLApi::clRetainEvent, &OpenCLApi::clReleaseEvent>;

// Runs an OpenCL call that answers an error code; a failure raises CLError with its call name.
template <class Function, class... Args>
void Call(const QZ_OS_Specific::OpenCLEntry<Function>& entry, Args... args) {
    const cl_int code = entry.call(args...);
    if (code != CL_SUCCESS) throw CLError(code, entry.name);
}

// Runs an OpenCL call that delivers its error code through its last argument.
template <class Function, class... Args>
auto Create(const QZ_OS_Specific::OpenCLEntry<Function>& entry, Args... args) {
    cl_int code = CL_SUCCESS;
    auto result = entry.call(args..., &code);
    if (code != CL_SUCCESS) throw CLError(code, entry.name);
    return result;
}

}  // namespace QZ_OpenCL
