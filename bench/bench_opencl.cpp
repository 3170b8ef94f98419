// The OpenCL commands on the CPU device (PoCL): cl_writebuffer and cl_readbuffer of a 64 MiB
// image pixel block beside memcpy of the same bytes, and cl_run of a one-line kernel over a
// 4096 x 4096 float image beside the same kernel enqueued through the OpenCL C API directly
// (what the command costs per run), the library's own point operation and OpenCV's.
#include <opencv2/core.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bench/bench_cv.h"
#include "commands/command_sets.h"
#include "core/image_operators.h"
#include "ops/text/fonts.h"
#include "workspace/korvsys_cmd_int.h"
#include "platform/opencl_api.h"

namespace korv_bench {
namespace {

constexpr const char* kKernel = "__kernel void negate(__global float* p) { size_t i = get_global_id(0); p[i] *= -1.0f; }";

bool AllowAll() { return true; }

// One workspace for the whole program, OpenCL initialised on the CPU device, with a queue.
KorvsysCmdInt& Workspace() {
    static std::unique_ptr<KorvsysCmdInt> ws = [] {
        std::ostringstream quiet;
        std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
        auto made = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(AllowAll), 0, EchoMode::EchoOff, false,
                                                    BuiltInCommandSets(), InstallFonts);
        std::cout.rdbuf(old);
        return made;
    }();
    return *ws;
}

std::string Ask(const std::string& request) {
    const std::string answer = StripElapsedTime(Workspace().ExecRequest(request));
    if (!answer.empty() && answer.front() == '[') throw std::runtime_error(request + ": " + answer);
    return answer;
}

bool OpenCLReady() {
    try {
        Ask("cl_init AllPlatforms CPU");
        Ask("cl_createcontext 0 (0)");
        Ask("cl_createqueue 0 0 OutOfOrderDisabled ProfilingDisabled");
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_opencl: no OpenCL CPU device, nothing to measure (%s)\n", e.what());
        return false;
    }
}

// The same kernel through the C API alone: a context, a queue, a built kernel and a buffer.
class DirectRun {
public:
    explicit DirectRun(std::size_t count) : count_(count), api_(*QZ_OS_Specific::LoadedOpenCL()) {
        cl_platform_id platform = nullptr;
        cl_device_id device = nullptr;
        Check(api_.clGetPlatformIDs.call(1, &platform, nullptr));
        Check(api_.clGetDeviceIDs.call(platform, CL_DEVICE_TYPE_CPU, 1, &device, nullptr));
        cl_int code = CL_SUCCESS;
        context_ = api_.clCreateContext.call(nullptr, 1, &device, nullptr, nullptr, &code);
        Check(code);
        queue_ = api_.clCreateCommandQueue.call(context_, device, 0, &code);
        Check(code);
        const char* source = kKernel;
        program_ = api_.clCreateProgramWithSource.call(context_, 1, &source, nullptr, &code);
        Check(code);
        Check(api_.clBuildProgram.call(program_, 1, &device, "", nullptr, nullptr));
        kernel_ = api_.clCreateKernel.call(program_, "negate", &code);
        Check(code);
        buffer_ = api_.clCreateBuffer.call(context_, CL_MEM_READ_WRITE, count * sizeof(float), nullptr, &code);
        Check(code);
        Check(api_.clSetKernelArg.call(kernel_, 0, sizeof buffer_, &buffer_));
    }
    ~DirectRun() {
        api_.clReleaseMemObject.call(buffer_);
        api_.clReleaseKernel.call(kernel_);
        api_.clReleaseProgram.call(program_);
        api_.clReleaseCommandQueue.call(queue_);
        api_.clReleaseContext.call(context_);
    }
    void Run() {
        Check(api_.clEnqueueNDRangeKernel.call(queue_, kernel_, 1, nullptr, &count_, nullptr, 0, nullptr, nullptr));
        Check(api_.clFinish.call(queue_));
    }

private:
    static void Check(cl_int code) {
        if (code != CL_SUCCESS) throw std::runtime_error("OpenCL call failed: " + std::to_string(code));
    }
    std::size_t count_;
    const QZ_OS_Specific::OpenCLApi& api_;
    cl_context context_ = nullptr;
    cl_command_queue queue_ = nullptr;
    cl_program program_ = nullptr;
    cl_kernel kernel_ = nullptr;
    cl_mem buffer_ = nullptr;
};

// 64 MiB of pixels: an 8192 x 8192 ByteImage, moved between the workspace and one buffer.
void Transfers() {
    constexpr int kSide = 8192;
    auto image = Pattern<ByteImage>(kSide, kSide);
    auto copy = std::make_unique<ByteImage>(*image);
    Workspace().InsertImage("pixels", std::move(copy), DisplayLUT::Default, "", true);
    const std::string buffer = Ask("cl_createbuffer 0 ReadWrite ImageBuffer pixels");
    auto memcpySide = [](int side, int threads) -> Body {
        auto src = Pattern<ByteImage>(side, side), dst = Pattern<ByteImage>(side, side);
        return [=] { Memcpy(dst->GetBuf(), src->GetBuf(), dst->GetBufSize(), threads); };
    };
    for (const char* command : {"cl_writebuffer", "cl_readbuffer"}) {
        const std::string request = std::string(command) + " 0 " + buffer + " pixels () () Wait";
        auto ours = [request](int, int) -> Body { return [request] { Ask(request); }; };
        Compare(std::string(command) + " 64 MiB", "ImageBuffer", {"ours", nullptr, ours},
                {{"memcpy", nullptr, memcpySide}}, {kSide});
    }
}

// p *= -1 over a 4096 x 4096 float image.
constexpr int kRunSide = 4096;
constexpr std::size_t kCount = std::size_t{kRunSide} * kRunSide;

void Runs() {
    Workspace().SetVar("src", kKernel);
    Workspace().SetVar("none", "");
    const std::string program = Ask("cl_createprogram 0 &$src");
    Ask("cl_build " + program + " &$none");
    Ask("cl_addkernel " + program + " negate");
    const std::string buffer = Ask("cl_createbuffer 0 ReadWrite FloatArray " + std::to_string(kCount));
    Ask("cl_setarg negate 0 Buffer " + buffer);
    const std::string request = "cl_run 0 negate () (" + std::to_string(kCount) + ") () () () Wait";
    auto ours = [request](int, int) -> Body { return [request] { Ask(request); }; };
    auto direct = [](int, int) -> Body {
        auto run = std::make_shared<DirectRun>(kCount);
        return [run] { run->Run(); };
    };
    auto library = [](int side, int) -> Body {
        auto image = Pattern<FloatImage>(side, side);
        return [image] { *image *= -1.0f; };
    };
    auto opencv = [](int side, int) -> Body {
        auto image = Pattern<FloatImage>(side, side);
        return [image, m = MatOf(*image)]() mutable { cv::multiply(m, cv::Scalar::all(-1.0), m); };
    };
    // The device's own threads run both OpenCL sides whatever the count; the library and OpenCV
    // run on all cores.
    Compare("cl_run p *= -1", "Float", {"ours", nullptr, ours},
            {{"OpenCL C API", nullptr, direct}, {"library *= value", OurThreads, library},
             Cv("cv::multiply(Scalar)", opencv)},
            {kRunSide}, {AllCores()});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    if (korv_bench::OpenCLReady()) {
        korv_bench::Transfers();
        korv_bench::Runs();
    }
    return korv_bench::Main(argc, argv);
}
