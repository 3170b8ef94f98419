#pragma once
// The OpenCL loader (ocl-icd's libOpenCL.so.1), opened at run time by the first OpenCL command
// that needs it, so the server starts and serves without OpenCL installed. Every entry point
// carries the call name that the OpenCL commands print when it fails; a few differ from the
// function's own name.

// The OpenCL 1.1 calls, declared by the Khronos C headers (never linked: the table below binds
// them). Every file that includes an OpenCL header includes this one first.
#define CL_TARGET_OPENCL_VERSION 120
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#include <CL/cl.h>
#include <CL/cl_ext.h>

#include <string>

namespace QZ_OS_Specific {

template <class Function>
struct OpenCLEntry {
    Function* call = nullptr;
    const char* name;  // the call name of its errors
};

// Entry point, call name.
#define KORV_OPENCL_ENTRIES(X)                                    \
    X(clGetPlatformIDs, "clGetPlatformIDs")                       \
    X(clGetPlatformInfo, "clGetPlatformInfo")                     \
    X(clGetDeviceIDs, "clGetDeviceIDs")                           \
    X(clGetDeviceInfo, "clgetDeviceInfo")                         \
    X(clCreateContext, "clCreateContextFromType")                 \
    X(clGetContextInfo, "clGetContextInfo")                       \
    X(clRetainContext, "clRetainContext")                         \
    X(clReleaseContext, "clReleaseContext")                       \
    X(clCreateCommandQueue, "clCreateCommandQueue")               \
    X(clRetainCommandQueue, "clRetainCommandQueue")               \
    X(clReleaseCommandQueue, "clReleaseCommandQueue")             \
    X(clFinish, "clFinish")                                       \
    X(clFlush, "clFlush")                                         \
    X(clWaitForEvents, "clWaitForEvents")                         \
    X(clGetEventInfo, "clGetEventInfo")                           \
    X(clRetainEvent, "clRetainEvent")                             \
    X(clReleaseEvent, "clReleaseEvent")                           \
    X(clCreateBuffer, "clCreateBuffer")                           \
    X(clCreateImage2D, "clCreateImage2D")                         \
    X(clRetainMemObject, "clRetainMemObject")                     \
    X(clReleaseMemObject, "clReleaseMemObject")                   \
    X(clEnqueueMapBuffer, "clEnqueueMapBuffer")                   \
    X(clEnqueueUnmapMemObject, "clEnqueueUnMapMemObject")         \
    X(clEnqueueReadBuffer, "clEnqueueReadBuffer")                 \
    X(clEnqueueWriteBuffer, "clEnqueueWriteBuffer")               \
    X(clEnqueueReadImage, "clEnqueueReadImage")                   \
    X(clEnqueueWriteImage, "clEnqueueWriteImage")                 \
    X(clCreateProgramWithSource, "clCreateProgramWithSource")     \
    X(clCreateProgramWithBinary, "clCreateProgramWithBinary")     \
    X(clBuildProgram, "clBuildProgram")                           \
    X(clGetProgramInfo, "clGetProgramInfo")                       \
    X(clGetProgramBuildInfo, "clGetProgramBuildInfo")             \
    X(clRetainProgram, "clRetainProgram")                         \
    X(clReleaseProgram, "clReleaseProgram")                       \
    X(clCreateKernel, "clCreateKernel")                           \
    X(clRetainKernel, "clRetainKernel")                           \
    X(clReleaseKernel, "clReleaseKernel")                         \
    X(clSetKernelArg, "clSetKernelArg")                           \
    X(clGetKernelWorkGroupInfo, "clGetKernelWorkGroupInfo")       \
    X(clEnqueueNDRangeKernel, "clEnqueueNDRangeKernel")

struct OpenCLApi {
#define KORV_OPENCL_MEMBER(function, callName) OpenCLEntry<decltype(::function)> function{nullptr, callName};
    KORV_OPENCL_ENTRIES(KORV_OPENCL_MEMBER)
#undef KORV_OPENCL_MEMBER
};

// The loader file: $KORVHOST_OPENCL_LOADER when set (tests name one that does not exist), else
// libOpenCL.so.1.
std::string OpenCLLoaderFile();

// Opens the loader and binds every entry point. Null when the file cannot be opened or lacks
// an entry point; the next call then tries again. The first table bound stays for the life of
// the process (the library is never closed).
const OpenCLApi* LoadOpenCL();

// The table bound by an earlier LoadOpenCL, null before.
const OpenCLApi* LoadedOpenCL();

}  // namespace QZ_OS_Specific
