// Buffers typed by their argument kind, OpenCL images, the transfers between them and the
// workspace, and images pinned into host buffers.
//
// Transfers that read or write a workspace image's pixel block always wait for the device,
// whatever the wait word: a later command could otherwise free or change the block while the
// device still uses it. Their event is delivered all the same.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "commands/opencl/buffer_values.h"
#include "commands/opencl/opencl_cmd_support.h"
#include "commands/opencl/opencl_rows.h"
#include "core/image.h"
#include "interpreter/command_args.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// Used by every transfer below in place of the wait word. Scalars and arrays need it as much as
// images do, because their host bytes are local to the handler and gone when it returns.
constexpr auto kAlwaysWait = QZ_OpenCL::WaitType::Wait;

// The size table is indexed by the enumeration value, so the two must keep the same order. The
// 64-bit result lets callers multiply without 32-bit overflow: 600,000,000 elements of 8 bytes
// make 4,800,000,000.
std::int64_t ElementSize(CL_ArgType kind) { return CL_ArgTypeSize[static_cast<std::size_t>(kind)]; }

Image& NamedImage(KorvsysCmdInt& ws, const std::string& name) {
    // The check comes before the lookup because the result is dereferenced at once.
    ws.CheckIsImage(name);
    return *ws.GetImage(name);
}

// The words every buffer transfer reads after its queue and buffer ids.
struct BufferTransfer {
    std::int32_t queueId = 0, bufferId = 0, eventId = -1;
    // What target means depends on the buffer's kind: a variable reference, a value or an image
    // name. It is therefore kept as text until the handler knows the kind.
    std::string target, waitText;
    CL_BufferInfo info;
};

// Reads the words in command order, then looks up what was recorded when the buffer was created.
// The kind is not judged here; each handler does that with FormOf.
BufferTransfer ReadBufferTransfer(std::istream& args, const char* operation) {
    BufferTransfer transfer;
    args >> transfer.queueId >> transfer.bufferId;
    transfer.target = ReadPlainWord(args);
    transfer.waitText = ReadPlainWord(args);
    const std::string eventText = ReadPlainWord(args);
    QZ_OpenCL::WaitType wait{};  // transfers to variables and images wait in any case
    args >> wait;
    CheckInput(args, operation);
    const std::vector<CL_BufferInfo>& table = CL_BufferInfoTab();
    // Valid ids are 0 to size - 1: with three entries, 2 passes and 3 is refused. The test must
    // come before the table is indexed below.
    if (transfer.bufferId < 0 || static_cast<std::size_t>(transfer.bufferId) >= table.size())
        throw Error(operation, "invalid bufferId");
    transfer.eventId = SingleEventId(eventText, operation);
    // A copy, so the handler's kind and count do not depend on the table staying as it is.
    transfer.info = table[static_cast<std::size_t>(transfer.bufferId)];
    return transfer;
}

// The image words of cl_readimage2d and cl_writeimage2d.
struct ImageTransfer {
    std::int32_t queueId = 0, imageId = 0, eventId = -1;
    std::string waitText;
    // Points at an image of the workspace and does not own it; it is set last, once the other
    // words have been accepted.
    Image* image = nullptr;
};

// The counterpart of ReadBufferTransfer for OpenCL images. No table lookup is needed, since the
// transfer takes the workspace image itself.
ImageTransfer ReadImageTransfer(std::istream& args, KorvsysCmdInt& ws, const char* operation) {
    ImageTransfer transfer;
    args >> transfer.queueId >> transfer.imageId;
    const std::string name = ReadPlainWord(args);
    transfer.waitText = ReadPlainWord(args);
    const std::string eventText = ReadPlainWord(args);
    QZ_OpenCL::WaitType wait{};
    args >> wait;
    CheckInput(args, operation);
    transfer.eventId = SingleEventId(eventText, operation);
    transfer.image = &NamedImage(ws, name);
    return transfer;
}

// A mapped block that no image of the workspace lives in any more.
bool Unused(KorvsysCmdInt& ws, const void* block) {
    bool used = false;
    // The scan visits every image and collects the result in one flag. An image counts only if it
    // does not own its memory and its address is exactly this block.
    ws.ForEachImage([&](const std::string&, Image& image) {
        used = used || (!image.OwnsBuf() && image.GetBuf() == block);
    });
    return !used;
}

// Creates a buffer whose size follows from its kind, and records kind and count under the new id
// so that later transfers know how to convert the contents.
void CL_CreateBufferCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_CreateBuffer";
    std::int32_t contextId = 0;
    QZ_OpenCL::BufferRWType access{};
    CL_ArgType kind{};
    args >> contextId >> access >> kind;
    std::int64_t size = 0, count = 0;
    // The kind decides which words follow: an element count for raw and array kinds, nothing for a
    // scalar, an image name for an image buffer. CheckInput is called in each branch because the
    // reading ends there.
    switch (FormOf(kind)) {
        case CLArgForm::Raw:
        case CLArgForm::Array: {
            std::int32_t n = 0;
            args >> n;
            CheckInput(args, kOperation);
            count = n;
            // The count is already 64 bits wide, so the product is too. Ten elements of 4 bytes
            // give 40 bytes.
            size = count * ElementSize(kind);
            break;
        }
        case CLArgForm::Scalar:
            CheckInput(args, kOperation);
            count = 1;
            size = ElementSize(kind);
            break;
        case CLArgForm::ImageBuffer: {
            const std::string name = ReadPlainWord(args);
            CheckInput(args, kOperation);
            // For an image buffer the count is in bytes, equal to the size, and not in pixels.
            size = count = NamedImage(*ws, name).GetBufSize();
            break;
        }
        case CLArgForm::NotABuffer:
            throw Error(kOperation, "invalid argType");
    }
    const std::int32_t bufferId =
        GuardCL(kOperation, [&] { return OpenCLEnv().CreateBuffer(contextId, size, access); });
    std::vector<CL_BufferInfo>& table = CL_BufferInfoTab();
    // The table only grows, and the id is its index: id 4 with two entries present enlarges it to
    // five. Without this the assignment below could fall outside the vector.
    if (table.size() <= static_cast<std::size_t>(bufferId)) table.resize(static_cast<std::size_t>(bufferId) + 1);
    table[static_cast<std::size_t>(bufferId)] = {kind, count};
    reply << bufferId;
}

void CL_CreateImage2DCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt*) {
    constexpr const char* kOperation = "CL_CreateImage2D";
    std::int32_t contextId = 0, height = 0, width = 0;
    QZ_OpenCL::BufferRWType access{};
    QZ_OpenCL::ImageType type{};
    args >> contextId >> access >> type >> height >> width;
    CheckInput(args, kOperation);
    // Unlike a buffer, an OpenCL image gets no entry in the buffer table. Height comes before
    // width, both in the command and in the call.
    GuardCL(kOperation, [&] { reply << OpenCLEnv().CreateImage2D(contextId, type, height, width, access); });
}

// Fetches a buffer into a variable, an array variable or a workspace image, depending on the kind
// recorded at creation.
void CL_ReadBufferCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_ReadBuffer";
    const BufferTransfer t = ReadBufferTransfer(args, kOperation);
    const CL_ArgType kind = t.info.kind;
    // The branches differ only in where the bytes go, so the guard, the timer, the wait list and
    // the event are handled once here.
    auto read = [&](std::int64_t bytes, void* host) {
        GuardCL(kOperation, [&] {
            TimerBracket timed(*ws);
            OpenCLEnv().ReadBuffer(t.queueId, t.bufferId, bytes, host, QZ_Util::StrToIntVector(t.waitText), t.eventId,
                                   kAlwaysWait);
        });
    };
    switch (FormOf(kind)) {
        case CLArgForm::Scalar: {
            // The variable name is resolved before the transfer, so a bad reference fails without
            // any device work.
            const std::string name = QZ_Util::VarRefToName(t.target, kOperation);
            // Eight bytes hold the widest scalar, a 64-bit integer or a double; ElementText looks
            // only at as many as the kind needs.
            unsigned char element[8] = {};
            read(ElementSize(kind), element);
            ws->SetVar(name, ElementText(kind, element));
            return;
        }
        case CLArgForm::Array: {
            const std::string name = QZ_Util::VarRefToName(t.target, kOperation);
            // Room for all elements, packed without gaps. With 4-byte elements, element 3 starts
            // at byte 12.
            std::vector<unsigned char> bytes(static_cast<std::size_t>(t.info.count * ElementSize(kind)));
            read(static_cast<std::int64_t>(bytes.size()), bytes.data());
            std::vector<std::string> texts;
            for (std::int64_t i = 0; i < t.info.count; ++i)
                texts.push_back(ElementText(kind, &bytes[static_cast<std::size_t>(i * ElementSize(kind))]));
            ws->SetArray(name, texts);
            return;
        }
        case CLArgForm::ImageBuffer: {
            Image& image = NamedImage(*ws, t.target);
            // The length is that of the image named now, not of the one named at creation, so the
            // image should be no larger than the buffer.
            read(image.GetBufSize(), image.GetBuf());
            return;
        }
        default:
            // Raw buffers end here too: they can be created, but have no element kind to turn into
            // text.
            throw Error(kOperation, "invalid argType");
    }
}

// The reverse of CL_ReadBufferCmd. For a scalar the target word is the value itself; for an array
// it is a reference to the variable.
void CL_WriteBufferCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_WriteBuffer";
    const BufferTransfer t = ReadBufferTransfer(args, kOperation);
    const CL_ArgType kind = t.info.kind;
    auto write = [&](std::int64_t bytes, const void* host) {
        GuardCL(kOperation, [&] {
            TimerBracket timed(*ws);
            OpenCLEnv().WriteBuffer(t.queueId, t.bufferId, bytes, host, QZ_Util::StrToIntVector(t.waitText), t.eventId,
                                    kAlwaysWait);
        });
    };
    switch (FormOf(kind)) {
        case CLArgForm::Scalar: {
            unsigned char element[8] = {};
            // The conversion comes before the transfer, so the device receives only the finished
            // element.
            StoreElement(kind, t.target, element);
            write(ElementSize(kind), element);
            return;
        }
        case CLArgForm::Array: {
            const std::string name = QZ_Util::VarRefToName(t.target, kOperation);
            // The sizes must agree exactly: the byte block below is sized by the recorded count
            // while the loop runs over the array's texts, so a longer array would write past its
            // end.
            if (ws->GetSizeArray(name) != t.info.count)
                throw Error(kOperation, "val parameter must be name array of size " +
                                            QZ_Util::IntToStr(static_cast<long long>(t.info.count)));
            std::vector<std::string> texts;
            ws->GetArray(name, texts);
            std::vector<unsigned char> bytes(static_cast<std::size_t>(t.info.count * ElementSize(kind)));
            for (std::size_t i = 0; i < texts.size(); ++i)
                StoreElement(kind, texts[i], &bytes[i * static_cast<std::size_t>(ElementSize(kind))]);
            write(static_cast<std::int64_t>(bytes.size()), bytes.data());
            return;
        }
        case CLArgForm::ImageBuffer: {
            const Image& image = NamedImage(*ws, t.target);
            write(image.GetBufSize(), image.GetBuf());
            return;
        }
        default:
            throw Error(kOperation, "invalid argType");
    }
}

void CL_ReadImage2DCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_ReadImage2D";
    const ImageTransfer t = ReadImageTransfer(args, *ws, kOperation);
    GuardCL(kOperation, [&] {
        TimerBracket timed(*ws);
        // The image is passed whole, so its dimensions and pixel block are taken from the object
        // rather than from command words.
        OpenCLEnv().ReadImage2D(t.queueId, t.imageId, *t.image, QZ_Util::StrToIntVector(t.waitText), t.eventId,
                                kAlwaysWait);
    });
}

void CL_WriteImage2DCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_WriteImage2D";
    // The words are the same as for reading; only the direction of the copy differs.
    const ImageTransfer t = ReadImageTransfer(args, *ws, kOperation);
    GuardCL(kOperation, [&] {
        TimerBracket timed(*ws);
        OpenCLEnv().WriteImage2D(t.queueId, t.imageId, *t.image, QZ_Util::StrToIntVector(t.waitText), t.eventId,
                                 kAlwaysWait);
    });
}

// Moves an image's pixels into a host buffer made by OpenCL and lets the image live there. The
// reply is the buffer id that cl_unpinImage needs.
void CL_PinImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_PinImage";
    std::int32_t queueId = 0, contextId = 0;
    args >> queueId >> contextId;
    const std::string name = ReadPlainWord(args);
    QZ_OpenCL::BufferRWType access{};
    args >> access;
    Image& image = NamedImage(*ws, name);
    const std::int64_t size = image.GetBufSize();
    const QZ_OpenCL::HostBuffer host =
        GuardCL(kOperation, [&] { return OpenCLEnv().CreateHostBuffer(contextId, queueId, size, access); });
    // The pixels are copied while the image still points at its old block; after SetBuf they could
    // no longer be reached through the image.
    std::memcpy(host.address, image.GetBuf(), static_cast<std::size_t>(size));
    // The block of an image pinned already belongs to the earlier buffer and stays.
    image.SetBuf(host.address, image.GetHeight(), image.GetWidth(), true, false);
    // Remembers the address under the buffer id, so that the unmap can still find the block after
    // the image has been given other memory.
    PinnedBuffers()[host.bufferId] = host.address;
    reply << host.bufferId;
}

// Gives an image its own memory again and unmaps the host buffer. If the image has already left
// that memory, only the unmap remains.
void CL_UnpinImageCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    constexpr const char* kOperation = "CL_UnpinImage";
    std::int32_t queueId = 0, bufferId = 0;
    args >> queueId >> bufferId;
    const std::string name = ReadPlainWord(args);
    Image& image = NamedImage(*ws, name);
    auto& pinned = PinnedBuffers();
    const auto record = pinned.find(bufferId);
    // All three conditions are needed: the image owns its block, the buffer is still recorded, and
    // no other image lives in its memory, since unmapping would leave that image pointing at lost
    // memory.
    if (image.OwnsBuf() && record != pinned.end() && Unused(*ws, record->second)) {
        // The image left the buffer's memory (it was given a new block since): only the unmap
        // is left to do.
        GuardCL(kOperation, [&] { OpenCLEnv().UnmapHostBuffer(record->second, queueId, bufferId); });
        // Erased only after the unmap, so a failed unmap keeps the record for another attempt.
        pinned.erase(record);
        return;
    }
    const auto size = static_cast<std::size_t>(image.GetBufSize());
    void* own = NewPixelBlock(size);
    if (own == nullptr) throw Error(kOperation, "malloc failed, not enough memory available");
    // The copy has to come before the unmap, because the mapped memory must not be read
    // afterwards.
    std::memcpy(own, image.GetBuf(), size);
    try {
        GuardCL(kOperation, [&] { OpenCLEnv().UnmapHostBuffer(image.GetBuf(), queueId, bufferId); });
    } catch (...) {
        // Until SetBuf the new block belongs to nobody, so a failed unmap must free it here. The
        // image then keeps its mapped block and the error goes on to the caller.
        std::free(own);
        throw;
    }
    // Must stay ahead of SetBuf: the comparison needs the image's old address. A record with
    // another address belongs to a different block and is kept.
    if (record != pinned.end() && record->second == image.GetBuf()) pinned.erase(record);
    image.SetBuf(own, image.GetHeight(), image.GetWidth(), false);
}

}  // namespace

CmdIntRows OpenCLMemoryCmdRows() {
    // Static like the other row tables, so the rows remain after the return.
    static constexpr CmdIntRow kRows[] = {
        {"cl_createbuffer", CL_CreateBufferCmd, "<contextId> <bufferRWType> <argType> [imageName]|size]"},
        {"cl_pinimage", CL_PinImageCmd, "<queueId> <contextId> <image>"},
        {"cl_unpinImage", CL_UnpinImageCmd, "<queueId> <bufferId> <image>"},
        {"cl_createimage2d", CL_CreateImage2DCmd, "<contextId> <bufferRWType> <imageType> <height> <width>"},
        {"cl_readbuffer", CL_ReadBufferCmd, "<queueId> <bufId> <&$var | imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
        {"cl_readimage2d", CL_ReadImage2DCmd, "<queueId> <imageId> <imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
        {"cl_writebuffer", CL_WriteBufferCmd,
         "<queueId> <bufId> <value | imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
        {"cl_writeimage2d", CL_WriteImage2DCmd, "<queueId> <imageId> <imageName> (<waitList>) (<eventId>) <NoWait|Wait>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
