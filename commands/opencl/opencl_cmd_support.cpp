/*
 * Holds the process-wide OpenCL state behind functions: the current environment, the buffer
 * records and the addresses of pinned buffers, each built on first use. Commands fetch the
 * environment through OpenCLEnv for their work, NewOpenCLEnv swaps it, and ReleaseOpenCLEnv drops
 * it once borrowed pixels have been copied out. The remaining helpers turn command words into
 * values and a CLError into an Error.
 */
#include "commands/opencl/opencl_cmd_support.h"

#include <cstring>
#include <memory>

#include "base/number_text.h"
#include "core/image.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// Never destroyed at exit: the driver tears itself down before the program's static objects
// are destroyed, so releasing OpenCL objects then would reach a driver that is gone.
std::unique_ptr<QZ_OpenCL::OpenCL_QZ>& Held() {
    static auto* held = new std::unique_ptr<QZ_OpenCL::OpenCL_QZ>();
    return *held;
}

// Built on first need and then kept, so a reference handed out by OpenCLEnv does not dangle.
QZ_OpenCL::OpenCL_QZ& NeverInitialised() {
    static auto* none = new QZ_OpenCL::OpenCL_QZ();
    return *none;
}
}  // namespace

QZ_OpenCL::OpenCL_QZ& OpenCLEnv() { return Held() ? *Held() : NeverInitialised(); }

QZ_OpenCL::OpenCL_QZ& NewOpenCLEnv() {
    // The new environment is complete before the assignment destroys the old one; references to
    // the old one are invalid afterwards.
    Held() = std::make_unique<QZ_OpenCL::OpenCL_QZ>();
    return *Held();
}

void ReleaseOpenCLEnv(KorvsysCmdInt& ws, const char* operation) {
    // Every block is taken before any image changes, so a shortage leaves all as it was.
    std::vector<std::pair<Image*, void*>> copies;
    ws.ForEachImage([&](const std::string&, Image& image) {
        // An image with a block of its own does not depend on OpenCL memory and stays as it is.
        if (image.OwnsBuf()) return;
        copies.emplace_back(&image, NewPixelBlock(static_cast<std::size_t>(image.GetBufSize())));
    });
    for (const auto& [image, block] : copies) {
        if (block == nullptr) {
            // The list may hold null entries here, which free accepts.
            for (const auto& copy : copies) std::free(copy.second);
            throw Error(operation, "malloc failed, not enough memory available");
        }
    }
    for (const auto& [image, block] : copies) {
        // The source may lie in a mapped buffer, so the copy has to come before SetBuf changes the
        // pointer and before the environment goes.
        std::memcpy(block, image->GetBuf(), static_cast<std::size_t>(image->GetBufSize()));
        image->SetBuf(block, image->GetHeight(), image->GetWidth(), false);
    }
    // These addresses belong to buffers of the environment released next, so none may stay behind.
    PinnedBuffers().clear();
    Held().reset();
}

void RaiseCLError(const std::string& operation, const QZ_OpenCL::CLError& error) {
    const std::string codeName = QZ_OpenCL::OpenCL_QZ::ErrorCodeToStr(error.Code());
    const std::string call = error.CallName().empty() ? "empty" : error.CallName();
    throw Error(operation, call + " (" + QZ_Util::IntToStr(error.Code()) + ") " + codeName);
}

std::string ReadPlainWord(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}

std::int32_t SingleEventId(const std::string& text, const char* operation) {
    const std::vector<int> ids = QZ_Util::StrToIntVector(text);
    if (ids.size() > 1) throw Error(operation, "maximal 1 eventId allowed");
    // CL_RunCmd hands the -1 on to Run as its event id.
    return ids.empty() ? -1 : ids.front();
}

std::vector<CL_BufferInfo>& CL_BufferInfoTab() {
    static std::vector<CL_BufferInfo> table;
    return table;
}

std::map<std::int32_t, void*>& PinnedBuffers() {
    static std::map<std::int32_t, void*> pinned;
    return pinned;
}

}  // namespace QZ_Korvcore_V3
