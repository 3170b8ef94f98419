// Buffers, host buffers and 2D images, and the transfers between them and the server's memory.

#include <cstdlib>

#include "base/enum_registry.h"
#include "base/number_text.h"
#include "core/image.h"
#include "core/image_size.h"
#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

namespace {
using QZ_Korvcore_V3::Image;

// The library image type each OpenCL image type needs.
QZ_Korvcore_V3::ImageType LibraryTypeOf(ImageType type) {
    // A type without a case yields None, which TransferImage turns into an error, so a new image
    // type stays refused for reads and writes until it is paired here.
    switch (type) {
        case ImageType::ByteImage:
            return QZ_Korvcore_V3::ImageType::Byte;
        case ImageType::FloatImage:
            return QZ_Korvcore_V3::ImageType::Float;
        case ImageType::Int16Image:
            return QZ_Korvcore_V3::ImageType::Int16;
        case ImageType::Int32Image:
            return QZ_Korvcore_V3::ImageType::Int32;
        case ImageType::RGB888Image:
            return QZ_Korvcore_V3::ImageType::RGB888;
        default:
            return QZ_Korvcore_V3::ImageType::None;
    }
}

// Sizes arrive signed but OpenCL takes size_t. Nothing is checked here: a negative size turns into
// a huge one, -1 into the largest size_t.
std::size_t Bytes(std::int64_t size) { return static_cast<std::size_t>(size); }

// A new buffer or image starts zeroed, copied from a zeroed block of the host: what the driver's
// memory held before never reaches a variable, an image or a peer. Sizes the driver will refuse
// anyway (none, or an image beyond 2^31 pixels) are handed on without a block.
class ZeroedBlock {
public:
    explicit ZeroedBlock(std::int64_t bytes) {
        // Without a block, Flags() gives 0 and Host() null, which is the pair OpenCL demands when
        // no host data is supplied.
        if (bytes <= 0) return;
        block_ = std::calloc(static_cast<std::size_t>(bytes), 1);
        // Thrown before the driver is called, so a failed allocation leaves no memory object and
        // no table entry behind.
        if (block_ == nullptr) throw CLError(CL_OUT_OF_HOST_MEMORY, "clCreateBuffer");
    }
    // The driver copies the block during the create call, so it only has to outlive that call;
    // free accepts the null of an empty block.
    ~ZeroedBlock() { std::free(block_); }
    // A copy would free the same block twice.
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;
    // Flags() and Host() must go into the same create call: the flag without a pointer, or a
    // pointer without the flag, is refused by OpenCL.
    cl_mem_flags Flags() const { return block_ != nullptr ? CL_MEM_COPY_HOST_PTR : 0; }
    void* Host() const { return block_; }

private:
    void* block_ = nullptr;
};

// The bytes of a tightly packed image. 480 by 640 pixels of CL_RGBA with CL_UNSIGNED_INT8 need 480
// * 640 * 4 * 1 = 1228800 bytes.
std::int64_t ImageBytes(std::int32_t height, std::int32_t width, const cl_image_format& format) {
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow. 65536 by 32768
    // is exactly 2^31 and already gives 0, hence no block.
    if (height <= 0 || width <= 0 || std::int64_t{height} * width >= (std::int64_t{1} << 31)) return 0;
    const std::int64_t channels = format.image_channel_order == CL_RGBA ? 4 : 1;
    // Every other data type counts as 4 bytes. A wider format added to ImageFormatTable needs its
    // own case, or the driver would read past the end of the block.
    const std::int64_t size = format.image_channel_data_type == CL_UNSIGNED_INT8    ? 1
                              : format.image_channel_data_type == CL_SIGNED_INT16 ? 2
                                                                                  : 4;
    return std::int64_t{height} * width * channels * size;
}

// Keeps what one enqueue call points at: the wait list's storage and the place for the new event.
// It must therefore stay alive until the call has returned and Deliver has run.
struct Transfer {
    std::vector<cl_event> waitList;
    Event* slot = nullptr;
    cl_event made = nullptr;

    // OpenCL refuses a non-null list with a count of zero, and data() of an empty vector need not
    // be null.
    const cl_event* WaitList() const { return waitList.empty() ? nullptr : waitList.data(); }
    cl_uint WaitCount() const { return static_cast<cl_uint>(waitList.size()); }
    // Without a slot the driver gets null and makes no event, so there is none to release.
    cl_event* EventOut() { return slot != nullptr ? &made : nullptr; }
    // The enqueued command's event replaces what the slot held (released).
    void Deliver() {
        // Runs only after a successful enqueue, since a failing Call throws first and the slot
        // keeps its old event. The order also lets a command wait for the very event its slot is
        // about to lose.
        if (slot != nullptr) *slot = Event::Adopt(made);
    }
};
}  // namespace

std::int32_t OpenCL_QZ::CreateBuffer(std::int32_t contextId, std::int64_t size, BufferRWType access) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateBuffer";
    CheckInitialised(kOperation);
    CheckContextId(kOperation, contextId);
    // Lives until the method returns, so the zeros are still there while clCreateBuffer copies
    // them.
    const ZeroedBlock zeros(size);
    buffers.push_back(Memory::Adopt(Create(api->clCreateBuffer, ContextOf(contextId),
                                           MemFlagTable[static_cast<std::size_t>(access)] | zeros.Flags(), Bytes(size),
                                           zeros.Host())));
    // The id is the position just filled: with three buffers in the table the new one gets id 3.
    return static_cast<std::int32_t>(buffers.size() - 1);
}

HostBuffer OpenCL_QZ::CreateHostBuffer(std::int32_t contextId, std::int32_t queueId, std::int64_t size,
                                       BufferRWType access) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateHostBuffer";
    CheckInitialised(kOperation);
    CheckContextId(kOperation, contextId);
    CheckQueueId(kOperation, queueId);
    // Held in a local until the mapping has succeeded. If the mapping throws, the buffer is
    // released and no id is used up.
    Memory buffer = Memory::Adopt(Create(api->clCreateBuffer, ContextOf(contextId),
                                         MemFlagTable[static_cast<std::size_t>(access)] | CL_MEM_ALLOC_HOST_PTR,
                                         Bytes(size), static_cast<void*>(nullptr)));
    // The map is blocking, so the address can be written to as soon as it is returned. It covers
    // the whole buffer from offset 0.
    void* address = Create(api->clEnqueueMapBuffer, queues[static_cast<std::size_t>(queueId)].get(), buffer.get(),
                           static_cast<cl_bool>(CL_TRUE), static_cast<cl_map_flags>(CL_MAP_WRITE), std::size_t{0},
                           Bytes(size), 0u, static_cast<const cl_event*>(nullptr), static_cast<cl_event*>(nullptr));
    buffers.push_back(std::move(buffer));
    return {static_cast<std::int32_t>(buffers.size() - 1), address};
}

// Only enqueues the unmap and does not wait for it. The address has to be the one CreateHostBuffer
// returned for this buffer, and the host must not use it afterwards.
void OpenCL_QZ::UnmapHostBuffer(void* address, std::int32_t queueId, std::int32_t bufferId) {
    constexpr const char* kOperation = "OpenCL_QZ::UnmapHostBuffer";
    CheckInitialised(kOperation);
    CheckQueueId(kOperation, queueId);
    CheckBufferId(kOperation, bufferId);
    Call(api->clEnqueueUnmapMemObject, queues[static_cast<std::size_t>(queueId)].get(),
         buffers[static_cast<std::size_t>(bufferId)].get(), address, 0u, static_cast<const cl_event*>(nullptr),
         static_cast<cl_event*>(nullptr));
}

std::int32_t OpenCL_QZ::CreateImage2D(std::int32_t contextId, ImageType type, std::int32_t height, std::int32_t width,
                                      BufferRWType access) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateImage2D";
    CheckInitialised(kOperation);
    CheckContextId(kOperation, contextId);
    // The type indexes ImageFormatTable on the next line, so a value beyond the table has to be
    // stopped first.
    if (static_cast<std::size_t>(type) >= ImageFormatTable.size()) throw Error(kOperation, "invalid imageType");
    const cl_image_format format = ImageFormatTable[static_cast<std::size_t>(type)];
    const ZeroedBlock zeros(ImageBytes(height, width, format));
    // OpenCL takes width before height, the reverse of this method's parameters. The row pitch of
    // 0 means tightly packed rows, which is how ImageBytes sized the block; it is also the only
    // pitch allowed without host data.
    Memory image = Memory::Adopt(Create(api->clCreateImage2D, ContextOf(contextId),
                                        MemFlagTable[static_cast<std::size_t>(access)] | zeros.Flags(), &format,
                                        static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                        std::size_t{0}, zeros.Host()));
    // Type, height and width are kept because later transfers check images against them and take
    // their region from them.
    images.push_back(
        {static_cast<std::int32_t>(type), height, width, static_cast<std::int32_t>(access), std::move(image)});
    return static_cast<std::int32_t>(images.size() - 1);
}

// Host is void for reads and const void for writes, which lets one body serve both entry points
// without casting const away.
template <class Enqueue, class Host>
void OpenCL_QZ::TransferBuffer(const char* operation, Enqueue OpenCLApi::*enqueue, std::int32_t queueId,
                               std::int32_t bufferId, std::int64_t size, Host* host,
                               const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait) {
    CheckInitialised(operation);
    CheckQueueId(operation, queueId);
    CheckBufferId(operation, bufferId);
    Transfer transfer{ConvWaitList(waitIds), ConvEvent(eventId)};
    // The transfer starts at offset 0 of the buffer. Unless wait is Wait the call returns before
    // the data has moved, so the host memory must stay valid until the command has finished.
    Call(api->*enqueue, queues[static_cast<std::size_t>(queueId)].get(), buffers[static_cast<std::size_t>(bufferId)].get(),
         static_cast<cl_bool>(wait == WaitType::Wait), std::size_t{0}, Bytes(size), host, transfer.WaitCount(),
         transfer.WaitList(), transfer.EventOut());
    transfer.Deliver();
}

void OpenCL_QZ::ReadBuffer(std::int32_t queueId, std::int32_t bufferId, std::int64_t size, void* host,
                           const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait) {
    TransferBuffer("OpenCL_QZ::ReadBuffer", &OpenCLApi::clEnqueueReadBuffer, queueId, bufferId, size, host, waitIds,
                   eventId, wait);
}

void OpenCL_QZ::WriteBuffer(std::int32_t queueId, std::int32_t bufferId, std::int64_t size, const void* host,
                            const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait) {
    TransferBuffer("OpenCL_QZ::WriteBuffer", &OpenCLApi::clEnqueueWriteBuffer, queueId, bufferId, size, host, waitIds,
                   eventId, wait);
}

const ImageEntry& OpenCL_QZ::TransferImage(const char* operation, std::int32_t queueId, std::int32_t imageId,
                                           const Image& image) const {
    CheckInitialised(operation);
    CheckQueueId(operation, queueId);
    CheckImageId(operation, imageId);
    // The reference points into the images vector; adding an image may move the entries and leave
    // it dangling.
    const ImageEntry& entry = images[static_cast<std::size_t>(imageId)];
    const auto type = static_cast<ImageType>(entry.imageType);
    // Tested before the comparison below, because an image whose own type is None would otherwise
    // match an entry that has no library type.
    if (LibraryTypeOf(type) == QZ_Korvcore_V3::ImageType::None) throw Error(operation, "invalid imageType");
    if (image.GetType() != LibraryTypeOf(type))
        throw Error(operation, "image expected of type " + QZ_Util::EnumToStr(type));
    return entry;
}

void OpenCL_QZ::ReadImage2D(std::int32_t queueId, std::int32_t imageId, Image& destination,
                            const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait) {
    constexpr const char* kOperation = "OpenCL_QZ::ReadImage2D";
    const ImageEntry& entry = TransferImage(kOperation, queueId, imageId, destination);
    Transfer transfer{ConvWaitList(waitIds), ConvEvent(eventId)};
    // An image of another size gets its new block only once the read is enqueued, so a refused
    // read leaves it as it was.
    const bool resize = !destination.SameHeightWidth(entry.height, entry.width);
    void* pixels = destination.GetBuf();
    if (resize) {
        // The limit is checked before the sizes are multiplied for the allocation.
        if (!QZ_Korvcore_V3::ImageSizeAllowed(entry.height, entry.width, destination.PixelSize()))
            throw Error(kOperation, QZ_Korvcore_V3::ImageTooLargeMessage(entry.height, entry.width));
        // Until SetBuf receives it, this block belongs to no object, so every way out before that
        // has to free it. 480 by 640 with a pixel size of 4 asks for 1228800 bytes.
        pixels = QZ_Korvcore_V3::NewPixelBlock(static_cast<std::size_t>(entry.height) *
                                               static_cast<std::size_t>(entry.width) *
                                               static_cast<std::size_t>(destination.PixelSize()));
        if (pixels == nullptr) throw Error(kOperation, "malloc failed, not enough memory available");
    }
    const std::size_t origin[3] = {0, 0, 0};
    // Width comes first, and the depth of a 2D image must be 1.
    const std::size_t region[3] = {static_cast<std::size_t>(entry.width), static_cast<std::size_t>(entry.height), 1};
    try {
        Call(api->clEnqueueReadImage, queues[static_cast<std::size_t>(queueId)].get(), entry.image.get(),
             static_cast<cl_bool>(wait == WaitType::Wait), origin, region, std::size_t{0}, std::size_t{0}, pixels,
             transfer.WaitCount(), transfer.WaitList(), transfer.EventOut());
    } catch (...) {
        // Only a block allocated above is freed; without a resize, pixels is the destination's own
        // buffer.
        if (resize) std::free(pixels);
        throw;
    }
    // Without Wait the driver may still be filling these pixels, so the destination must keep its
    // buffer until the read has finished.
    if (resize) destination.SetBuf(pixels, entry.height, entry.width, true);
    transfer.Deliver();
}

void OpenCL_QZ::WriteImage2D(std::int32_t queueId, std::int32_t imageId, const Image& source,
                             const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait) {
    constexpr const char* kOperation = "OpenCL_QZ::WriteImage2D";
    const ImageEntry& entry = TransferImage(kOperation, queueId, imageId, source);
    // Unlike a read, a write cannot adapt the const source, so a different size is an error,
    // raised before anything is enqueued.
    if (!source.SameHeightWidth(entry.height, entry.width))
        throw Error(kOperation, "image has invalid height and/or width, expected: " + QZ_Util::IntToStr(entry.height) +
                                    " and " + QZ_Util::IntToStr(entry.width));
    Transfer transfer{ConvWaitList(waitIds), ConvEvent(eventId)};
    const std::size_t origin[3] = {0, 0, 0};
    const std::size_t region[3] = {static_cast<std::size_t>(entry.width), static_cast<std::size_t>(entry.height), 1};
    // The zero pitches tell the driver that the source's rows lie packed one after another.
    Call(api->clEnqueueWriteImage, queues[static_cast<std::size_t>(queueId)].get(), entry.image.get(),
         static_cast<cl_bool>(wait == WaitType::Wait), origin, region, std::size_t{0}, std::size_t{0},
         source.GetBuf(), transfer.WaitCount(), transfer.WaitList(), transfer.EventOut());
    transfer.Deliver();
}

}  // namespace QZ_OpenCL
