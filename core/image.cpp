#include "core/image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "base/kept_buffers.h"
#include "base/scratch_memory.h"
#include "core/image_size.h"
#include "core/library_init.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "platform/page_advice.h"

namespace QZ_Korvcore_V3 {

namespace {
// The first image of a process starts the library. Inside a parallel region a failure is
// deferred like every other error there.
void StartLibraryForFirstImage() {
    if (!InParallelRegion()) {
        InitLibrary();
        return;
    }
    try {
        InitLibrary();
    } catch (const std::exception& e) {
        DeferError(e.what());
    }
}

// Buffers from this size on ask for transparent huge pages: a 2 MiB page costs one fault where
// 4 KiB pages cost 512. Smaller buffers are not worth the memory a half-used huge page wastes.
constexpr std::size_t kHugePageAdviceFrom = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A large buffer that is written whole starts on a huge-page boundary, so every one of its
// pages can be a huge page (a malloc'ed one loses up to 2 MiB of small pages at each end).
// A smaller one starts on a cache line: vector loads and stores that straddle two lines cost
// up to twice as much, and malloc's own blocks start 16 bytes into one.
constexpr std::size_t kCacheLine = 64;
void* AllocateUnzeroed(std::size_t bytes) {
    void* mem = nullptr;
    return posix_memalign(&mem, bytes < kHugePageAdviceFrom ? kCacheLine : kHugePage, bytes) == 0 ? mem : nullptr;
}

// A zeroed buffer, placed as an unzeroed one. A small one is written; a large one gets its pages
// back from the kernel as zero pages on their first touch, as calloc's fresh mappings do, but on
// a huge-page boundary (calloc's blocks start 16 bytes into a cache line).
void* AllocateZeroed(std::size_t bytes) {
    void* mem = AllocateUnzeroed(bytes);
    if (mem == nullptr) return nullptr;
    if (bytes >= kHugePageAdviceFrom) {
        QZ_OS_Specific::ZeroPages(mem, bytes);
    } else {
        std::memset(mem, 0, bytes);
    }
    return mem;
}

// A buffer handed out unzeroed, filled with the tests' pattern where one is set.
void* FillUnwritten(void* mem, std::size_t bytes) {
    if (const int fill = UnwrittenFill(); fill >= 0 && mem != nullptr) std::memset(mem, fill, bytes);
    return mem;
}

// A large zeroed buffer costs its page faults once, when it is first written. A buffer that will
// be written whole may be one kept from a freed image of the same size: no page faults at all.
void* AllocatePixels(std::size_t count, std::size_t size, bool zeroed) {
    if (!zeroed) {
        if (void* kept = TakeKeptBuffer(count * size)) return FillUnwritten(kept, count * size);
    }
    // count * size cannot overflow: the image size was checked against the address space.
    void* mem = zeroed ? AllocateZeroed(count * size) : AllocateUnzeroed(count * size);
    if (mem != nullptr && count * size >= kHugePageAdviceFrom) QZ_OS_Specific::AdviseHugePages(mem, count * size);
    return zeroed ? mem : FillUnwritten(mem, count * size);
}
// The block copy of the copies and the assignment, in pieces of whole blocks. It has no
// calibration factor of its own, so the multi-core rule gives it all threads only when
// automatic multi-core use is off; one thread alone cannot draw the bandwidth of all cores.
void CopyBytes(void* to, const void* from, std::int64_t bytes) {
    constexpr std::int64_t kBlock = std::int64_t{64} << 10;
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    const bool parallel = !mcpCalib.autoMultiCore && bytes >= 2 * kBlock;
    ParallelRanges(
        parallel, (bytes + kBlock - 1) / kBlock,
        [d, s, bytes](std::int64_t begin, std::int64_t end) {
            const std::int64_t first = begin * kBlock, last = std::min(bytes, end * kBlock);
            std::memcpy(d + first, s + first, static_cast<std::size_t>(last - first));
        },
        LoopCost::Steady);
}
}  // namespace

Image::Image() {
    if (!LibraryInitialised()) StartLibraryForFirstImage();
}

template <class T>
NumImage<T>::NumImage(const NumImage& src) : Image() {
    // The copy writes every pixel of a source that has them; one without keeps zeros.
    InitForNewImage(src.height, src.width, !src.IsInitialised());
    NrChans = src.NrChans;
    CopyPixelsFrom(src);
}

void* NewPixelBlock(std::size_t bytes) { return AllocatePixels(bytes, 1, true); }

template <class T>
NumImage<T>::~NumImage() {
    FreeOwnBuffer();
}

template <class T>
void NumImage<T>::FreeOwnBuffer() {
    if (ownsBuf) FreeOrKeepBuffer(buf, static_cast<std::size_t>(bufSize));
    buf = nullptr;
    ownsBuf = true;
}

template <class T>
void NumImage<T>::InitForNewImage(std::int32_t h, std::int32_t w, bool zeroed) {
    height = h;
    width = w;
    buf = nullptr;
    ownsBuf = true;
    firstPixel = lastPixel = nullptr;
    bytesPerRow = 0;
    nrPixels = 0;
    bufSize = 0;
    if (h < 1 || w < 1) return;

    const std::int64_t pixels = static_cast<std::int64_t>(h) * w;
    if (!ImageSizeAllowed(h, w, sizeof(T))) {
        RaiseOrDefer("NumImage::InitForNewImage", ImageTooLargeMessage(h, w));
        return;
    }
    // Zeroed, so no earlier memory can reach a file or a peer, unless every pixel is written
    // before it can be seen.
    void* mem = AllocatePixels(static_cast<std::size_t>(pixels), sizeof(T), zeroed);
    if (mem == nullptr) {
        RaiseOrDefer("NumImage::InitForNewImage", "malloc failed, not enough memory available");
        return;
    }
    buf = mem;
    bytesPerRow = w * static_cast<std::int32_t>(sizeof(T));
    nrPixels = pixels;
    bufSize = pixels * static_cast<std::int64_t>(sizeof(T));
    firstPixel = static_cast<T*>(mem);
    lastPixel = firstPixel + (pixels - 1);
}

template <class T>
void NumImage<T>::CopyPixelsFrom(const NumImage& src) {
    if (buf != nullptr && src.buf != nullptr && bufSize == src.bufSize)
        CopyBytes(buf, src.buf, bufSize);
}

template <class T>
NumImage<T>& NumImage<T>::operator=(const NumImage& src) {
    if (&src == this) return *this;
    ResizeUninitialised(src.GetHeightWidth());
    CopyPixelsFrom(src);  // every pixel, unless the allocation failed and there are none
    padChannel = src.padChannel;
    NrChans = src.NrChans;
    return *this;
}

namespace {
template <class T>
bool PixelEqual(const T& a, const T& b) {
    return a == b;  // floats: NaN equals nothing, -0 equals 0; colours ignore the fourth byte
}
}  // namespace

template <class T>
bool NumImage<T>::operator==(const NumImage& other) const {
    if (!other.IsInitialised()) RaiseOrDefer("NumImage::operator==", "image is not initialised");
    if (!other.IsInitialised() || !IsInitialised()) return false;
    if (height != other.height || width != other.width || NrChans != other.NrChans) return false;
    for (std::int64_t i = 0; i < nrPixels; ++i)
        if (!PixelEqual(firstPixel[i], other.firstPixel[i])) return false;
    return true;
}

template <class T>
void NumImage<T>::Free() {
    Resize(HeightWidth(0, 0));
}

template <class T>
Image* NumImage<T>::Clone(bool copyPixels) const {
    auto* copy = new NumImage<T>(height, width);
    if (copyPixels) {
        copy->CopyPixelsFrom(*this);
        copy->NrChans = NrChans;
    }
    return copy;
}

template <class T>
void NumImage<T>::Resize(const HeightWidth& hw) {
    if (hw.height == height && hw.width == width) return;
    FreeOwnBuffer();
    InitForNewImage(hw.height, hw.width);
}

template <class T>
void NumImage<T>::ResizeUninitialised(const HeightWidth& hw) {
    if (buf != nullptr && hw.height > 0 && hw.width > 0 &&
        static_cast<std::int64_t>(hw.height) * hw.width == nrPixels) {
        // Same pixel count: the buffer is kept, only its shape changes.
        height = hw.height;
        width = hw.width;
        bytesPerRow = width * static_cast<std::int32_t>(sizeof(T));
        FillUnwritten(buf, static_cast<std::size_t>(bufSize));
        return;
    }
    if (hw.height == height && hw.width == width) return;
    FreeOwnBuffer();
    InitForNewImage(hw.height, hw.width, false);
}

template <class T>
void NumImage<T>::SetBuf(void* newBuf, std::int32_t h, std::int32_t w, bool freeOld, bool owned) {
    if (newBuf == nullptr) {
        RaiseOrDefer("NumImage::SetBuf", "buf == NULL");
        return;
    }
    if (h <= 0 || w <= 0) {
        RaiseOrDefer("NumImage::SetBuf", "(height <= 0) || (width <= 0)");
        return;
    }
    if (!ImageSizeAllowed(h, w, sizeof(T))) {
        RaiseOrDefer("NumImage::SetBuf", ImageTooLargeMessage(h, w));
        return;
    }
    if (freeOld && ownsBuf) FreeOrKeepBuffer(buf, static_cast<std::size_t>(bufSize));
    ownsBuf = owned;
    height = h;
    width = w;
    bytesPerRow = w * static_cast<std::int32_t>(sizeof(T));
    nrPixels = static_cast<std::int64_t>(h) * w;
    bufSize = nrPixels * static_cast<std::int64_t>(sizeof(T));
    buf = newBuf;
    firstPixel = static_cast<T*>(newBuf);
    lastPixel = firstPixel + (nrPixels - 1);
}

template <class T>
void NumImage<T>::ResizeWithSettings(const HeightWidth& hw, const NumImage&) {
    Resize(hw);
}

#define KORV_INSTANTIATE_NUMIMAGE(T) template class NumImage<T>;
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE_NUMIMAGE)
#undef KORV_INSTANTIATE_NUMIMAGE

}  // namespace QZ_Korvcore_V3
