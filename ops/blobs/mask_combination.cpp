/*
 * Filters the blobs or labels of an image by a mask, and counts neighbouring object pixels. Both
 * filters multiply image and mask pixel by pixel and read each product as the label that was hit;
 * a second pass then keeps or clears pixels by the collected hits. A product outside the label
 * range is reported before that second pass writes. BlobAnd makes the labels itself, while
 * LabelAnd takes the pixel values as labels and collects hits in a table or a sorted list.
 */
#include "ops/blobs/mask_combination.h"
#include "core/pixel_type_lists.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "ops/blobs/label_blobs.h"
#include "ops/ordinal/image_statistics.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kIndexError = "index error, probably cause mask image is not binary ??";
constexpr const char* kSizeError = "height and width of image and maskImage should be the same";

// a * b wrapped to the pixel type.
template <class T>
T WrapProduct(T a, T b) {
    using U = std::make_unsigned_t<std::common_type_t<T, int>>;
    // Unsigned factors at least as wide as int make an overflow wrap instead of being undefined:
    // for a signed 16-bit type, 300 * 300 = 90000 is cut to 90000 - 65536 = 24464.
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}

// Marks hit[v] for every product v = image x mask in 1 ... last; true when a product lay outside
// 0 ... last. Marks of the same value from several threads store the same byte.
template <class T>
bool CollectHits(const IntImage<T>& image, const IntImage<T>& mask, std::int64_t last, std::vector<char>& hit) {
    std::atomic<bool> outside{false};
    const T* a = image.GetFirstPixelPtr();
    const T* b = mask.GetFirstPixelPtr();
    // `hit` must hold at least last + 1 entries, since a product equal to `last` is still marked.
    // Entry 0 is never set here, so the background stays unmarked.
    char* marks = hit.data();
    ParallelRanges(UseParallel(OpCode::Threshold, image.NrPixels()), image.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        // A flag local to the range keeps the shared atomic out of the pixel loop.
        bool bad = false;
        for (std::int64_t i = begin; i < end; ++i) {
            const auto v = static_cast<std::int64_t>(WrapProduct(a[i], b[i]));
            if (v < 0 || v > last) bad = true;
            else if (v != 0) std::atomic_ref<char>(marks[v]).store(1, std::memory_order_relaxed);
        }
        if (bad) outside.store(true, std::memory_order_relaxed);
    });
    return outside.load();
}
}  // namespace

template <class T>
void BlobAnd(IntImage<T>& image, const IntImage<T>& mask, Connected connected) {
    static constexpr const char* kName = "BlobAnd";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (!mask.IsInitialised()) return RaiseOrDefer(kName, "maskImage is not initialised");
    // Has to come before the labelling, which would overwrite a mask that shares these pixels.
    if (mask.GetFirstPixelPtr() == image.GetFirstPixelPtr()) return;
    if (!mask.SameHeightWidth(image)) return RaiseOrDefer(kName, kSizeError);

    const std::int32_t n = LabelBlobs(image, connected);
    // Inside a parallel region a refused labelling can leave a pending error instead of stopping
    // the call, and n must not size the table then.
    if (InParallelRegion() && DeferredErrorPending()) return;
    std::vector<char> hit(static_cast<std::size_t>(n) + 1, 0);
    if (CollectHits(image, mask, n, hit)) return RaiseOrDefer(kName, kIndexError);

    T* pix = image.GetFirstPixelPtr();
    const char* kept = hit.data();
    ParallelRanges(UseParallel(OpCode::LUT, image.NrPixels()), image.NrPixels(),
                   [&](std::int64_t begin, std::int64_t end) {
        // The labels lie in 0 ... n, so the table turns them straight into 0 or 1: with n = 3 and
        // only blob 2 hit it holds 0 0 1 0, and pixels 1 2 3 become 0 1 0.
        for (std::int64_t i = begin; i < end; ++i) pix[i] = static_cast<T>(kept[static_cast<std::int64_t>(pix[i])]);
    });
}

template <class T>
void LabelAnd(IntImage<T>& image, const IntImage<T>& mask) {
    static constexpr const char* kName = "LabelAnd";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    // With shared pixels each product would be a label squared, 3 giving 9, and so name a
    // different label.
    if (mask.GetFirstPixelPtr() == image.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "image and mask are the same image");
    if (!mask.SameHeightWidth(image)) return RaiseOrDefer(kName, kSizeError);

    // Labels 0 ... largest; an image without a label 0 or above has no table at all, so every
    // product is outside it.
    const std::int64_t largest = MaxPixel(image);
    if (largest < 0) return RaiseOrDefer(kName, kIndexError);
    T* pix = image.GetFirstPixelPtr();
    const std::int64_t count = image.NrPixels();

    // A dense table while the labels are few against the pixels; otherwise the sorted hit values,
    // so a single large value cannot make the table huge.
    if (largest <= 4 * count + 1024) {
        // With 10000 pixels the table serves labels up to 4 * 10000 + 1024 = 41024.
        std::vector<char> hit(static_cast<std::size_t>(largest) + 1, 0);
        if (CollectHits(image, mask, largest, hit)) return RaiseOrDefer(kName, kIndexError);
        const char* kept = hit.data();
        ParallelRanges(UseParallel(OpCode::LUT, count), count, [&](std::int64_t begin, std::int64_t end) {
            // A negative pixel under a 0 in the mask gives product 0 and passes the range check,
            // so its sign is tested before it can index the table.
            for (std::int64_t i = begin; i < end; ++i)
                if (pix[i] < 0 || !kept[static_cast<std::int64_t>(pix[i])]) pix[i] = T(0);
        });
        return;
    }
    const T* m = mask.GetFirstPixelPtr();
    std::vector<T> hits;
    bool outside = false;
    for (std::int64_t i = 0; i < count; ++i) {
        // The range test is that of CollectHits, but non-zero products are stored one by one, so
        // the list can reach one entry per pixel before duplicates go.
        const T v = WrapProduct(pix[i], m[i]);
        if (v < 0 || v > largest) outside = true;
        else if (v != 0) hits.push_back(v);
    }
    if (outside) return RaiseOrDefer(kName, kIndexError);
    std::sort(hits.begin(), hits.end());
    // unique drops only adjacent duplicates, so it relies on the sort, as does the binary search
    // below.
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    // The ranges only read the list, so they can share it. It holds values above 0 alone, so
    // negative pixels are not found and become 0 without a sign test.
    ParallelRanges(UseParallel(OpCode::LUT, count), count, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i)
            if (!std::binary_search(hits.begin(), hits.end(), pix[i])) pix[i] = T(0);
    });
}

template <class T>
void NrOfNeighbours(const IntImage<T>& src, IntImage<T>& dest, Connected connected) {
    if (!src.IsInitialised()) return RaiseOrDefer("NrOfNeighbours", "src is not initialised");
    // Writing in place would feed finished counts into the sums of later pixels.
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer("Convolution", "src and dest are the same image");
    const bool eight = connected == Connected::EightConnected;
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    using U = std::make_unsigned_t<std::common_type_t<T, int>>;
    ParallelRanges(UseParallel(OpCode::NrOfNeighbours, src.NrPixels()), h, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t yy = begin; yy < end; ++yy) {
            const auto y = static_cast<std::int32_t>(yy);
            const T* rows[3] = {&src.PixelAt(0, std::max(y - 1, 0)), &src.PixelAt(0, y),
                                &src.PixelAt(0, std::min(y + 1, h - 1))};
            T* out = &dest.PixelAt(0, y);
            for (std::int32_t x = 0; x < w; ++x) {
                // Clamping makes an edge pixel its own neighbour: a lone object pixel in the
                // corner of a 2 x 2 image counts 2 with four neighbours and 3 with eight.
                const std::int32_t xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
                U sum = 0;
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) {
                        if (r == 1 && c == 1) continue;
                        if (!eight && r != 1 && c != 1) continue;
                        sum += static_cast<U>(rows[r][xs[c]]);
                    }
                const auto s = static_cast<U>(rows[1][x]);
                // For s = 1 the tens cancel and the sum remains; for s = 0 the last factor clears
                // it, even where sum - 10 wrapped below zero. With s = 2 and sum = 5 the result is
                // (20 + 5 - 10) * 2 = 30.
                out[x] = static_cast<T>((U(10) * s + sum - U(10)) * s);
            }
        }
    });
}

#define KORV_INSTANTIATE(T)                                                       \
    template void BlobAnd(IntImage<T>&, const IntImage<T>&, Connected);           \
    template void LabelAnd(IntImage<T>&, const IntImage<T>&);                     \
    template void NrOfNeighbours(const IntImage<T>&, IntImage<T>&, Connected);
// The templates are defined in this source, so callers elsewhere can link only to the pixel types
// instantiated here.
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
