// opencl_gate <program> [arguments...]: runs the program when OpenCL offers a platform, and
// otherwise says why the test is skipped and exits with 77, which CTest counts as skipped.

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/opencl_api.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: opencl_gate <program> [arguments...]\n");
        return 2;
    }
    const QZ_OS_Specific::OpenCLApi* api = QZ_OS_Specific::LoadOpenCL();
    cl_uint platforms = 0;
    if (api == nullptr || api->clGetPlatformIDs.call(0, nullptr, &platforms) != CL_SUCCESS || platforms == 0) {
        std::printf("SKIPPED: no OpenCL platform (%s); install pocl-opencl-icd (scripts/setup does) for these tests\n",
                    api == nullptr ? "no OpenCL loader" : "no OpenCL driver");
        return 77;
    }
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    std::perror("opencl_gate: exec");
    return 2;
}
