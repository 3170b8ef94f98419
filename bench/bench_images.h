#pragma once
// Images for the benchmarks: a short name of each pixel type, images filled with a fixed
// pattern, and the memory references (memcpy, memset) split over a thread count.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/image_classes.h"
#include "core/image_type_names.h"
#include "parallel/thread_team.h"

namespace korv_bench {

using namespace QZ_Korvcore_V3;

template <class... Imgs>
struct Images {};

// f.operator()<Img>() for each image class of the list.
template <class... Imgs, class F>
void ForEach(Images<Imgs...>, F f) {
    (f.template operator()<Imgs>(), ...);
}

// "Byte", "Float", "RGB888", ...
template <class Img>
std::string TypeName() {
    std::string name(ImageTypeName(kImageTypeOf<typename Img::PixelType>));
    return name.substr(0, name.size() - 5);
}

// v in every channel or part of a pixel.
template <class T>
T Uniform(int v) {
    if constexpr (requires { typename T::ColorModel; }) {
        using C = typename T::Channel;
        return T(static_cast<C>(v), static_cast<C>(v), static_cast<C>(v));
    } else {
        return static_cast<T>(v);
    }
}

// Pixel i of the pattern: values spread over [low, low + range).
template <class T>
T PatternValue(std::int64_t i, int low, int range) {
    return Uniform<T>(low + static_cast<int>((i * 7919 + i / 4093) % range));
}

// A side x side image of the pattern; range 1 gives the uniform image of low.
template <class Img>
std::shared_ptr<Img> Pattern(int height, int width, int low = 0, int range = 200) {
    auto img = std::make_shared<Img>(height, width);
    auto* p = img->GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img->NrPixels(); ++i) p[i] = PatternValue<typename Img::PixelType>(i, low, range);
    return img;
}

// n bytes in contiguous blocks, a few per thread, taken in turn by the threads of the library's
// team as they come, the calling thread among them. Not an OpenMP region of `threads` threads:
// its end waits for every one of them, so on a machine where other processes run, one thread the
// system runs late holds each call up for a time slice.
// Here a thread that comes late finds the blocks taken and stays out, as in the library's loops.
template <class Block>
void SplitBytes(std::int64_t n, int threads, Block&& block) {
    if (threads <= 1) {
        block(std::int64_t{0}, n);
        return;
    }
    struct Job {
        std::remove_reference_t<Block>* block;
        std::int64_t n, blocks;
        std::atomic<std::int64_t> next{0};
    };
    constexpr std::int64_t kBlocksPerThread = 4;
    Job job{&block, n, std::int64_t{threads} * kBlocksPerThread};
    RunWithHelpers(
        threads - 1,
        [](void* context, int) noexcept {
            Job& j = *static_cast<Job*>(context);
            constexpr std::int64_t kLine = 64;  // blocks start on a cache line of a line-aligned buffer
            for (std::int64_t b; (b = j.next.fetch_add(1, std::memory_order_relaxed)) < j.blocks;) {
                const std::int64_t begin = j.n * b / j.blocks / kLine * kLine;
                const std::int64_t end = b + 1 == j.blocks ? j.n : j.n * (b + 1) / j.blocks / kLine * kLine;
                (*j.block)(begin, end);
            }
        },
        &job);
}

inline void Memcpy(void* dst, const void* src, std::int64_t n, int threads) {
    SplitBytes(n, threads, [&](std::int64_t b, std::int64_t e) {
        std::memcpy(static_cast<char*>(dst) + b, static_cast<const char*>(src) + b, static_cast<std::size_t>(e - b));
    });
}

inline void Memset(void* dst, int value, std::int64_t n, int threads) {
    SplitBytes(n, threads, [&](std::int64_t b, std::int64_t e) {
        std::memset(static_cast<char*>(dst) + b, value, static_cast<std::size_t>(e - b));
    });
}

// The images of the last conversion case asked for, and the case (pixel types and side).
struct HeldConversion {
    std::string key;
    std::shared_ptr<void> images;
};
inline HeldConversion& LastConversion() {
    static HeldConversion held;
    return held;
}

// The source pattern and the destination of a conversion case at one side, the same images for
// every side of the case (ours and each reference), so all of them read and write the same
// pages: where a large buffer lies in memory moves a large conversion's time more than the
// kernels differ. Only the last case's images are held.
template <class Src, class Dst>
std::pair<std::shared_ptr<Src>, std::shared_ptr<Dst>> ConversionImages(int side) {
    using Pair = std::pair<std::shared_ptr<Src>, std::shared_ptr<Dst>>;
    HeldConversion& held = LastConversion();
    const std::string key = std::string(typeid(Pair).name()) + "|" + std::to_string(side);
    if (key != held.key || held.images == nullptr) {
        held.images.reset();  // the earlier case's images go before the new ones are made
        held.images = std::make_shared<Pair>(Pattern<Src>(side, side), std::make_shared<Dst>(side, side));
        held.key = key;
    }
    return *std::static_pointer_cast<Pair>(held.images);
}

}  // namespace korv_bench
