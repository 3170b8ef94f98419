#pragma once
// What every OpenCL command shares: the process-wide environment, the conversion of failed
// OpenCL calls into answers, the words of the command line, the record of the buffers
// cl_createbuffer made and the images pinned into host buffers.

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "opencl/cl_enums.h"
#include "opencl/cl_error.h"
#include "opencl/opencl_qz.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

// The environment, or an empty one that was never initialised when there is none (after
// cl_free): every operation then answers as before the first cl_init.
QZ_OpenCL::OpenCL_QZ& OpenCLEnv();
// A fresh environment, not initialised, in place of the current one.
QZ_OpenCL::OpenCL_QZ& NewOpenCLEnv();
// Releases the environment with every object in it. The images of `ws` pinned in its buffers
// first get blocks of their own; nothing is released when memory for them is short.
void ReleaseOpenCLEnv(KorvsysCmdInt& ws, const char* operation);

// "[<operation>] <call> (<code>) <name>": the call name ("empty" when the error has none), the
// code and the code's name; a code without a name answers the name lookup's error instead.
[[noreturn]] void RaiseCLError(const std::string& operation, const QZ_OpenCL::CLError& error);

// Runs `work`, turning a failed OpenCL call into the command's answer.
template <class Work>
decltype(auto) GuardCL(const char* operation, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const QZ_OpenCL::CLError& error) {
        RaiseCLError(operation, error);
    }
}

// One blank-delimited word, without quote handling.
std::string ReadPlainWord(std::istream& args);
// The event of a transfer or run: -1 for "()", the id for one element; more fail with
// "maximal 1 eventId allowed".
std::int32_t SingleEventId(const std::string& text, const char* operation);

// What cl_createbuffer recorded of a buffer: its kind and its element count (bytes for Buffer
// and ImageBuffer).
struct CL_BufferInfo {
    CL_ArgType kind = CL_ArgType::Buffer;
    std::int64_t count = 0;
};
std::vector<CL_BufferInfo>& CL_BufferInfoTab();

// The mapped address of each pinning buffer, by buffer id, until it is unmapped.
std::map<std::int32_t, void*>& PinnedBuffers();

}  // namespace QZ_Korvcore_V3
