#pragma once
// The memcpy references of the point operations, split over the run's threads as the library
// splits its loops: the bytes of one image, and as many bytes as an operation moves in all.

#include <algorithm>
#include <cstdint>

#include "bench/bench_images.h"
#include "bench/bench_table.h"

namespace korv_bench {

// memcpy of the bytes of a side x side image of Img.
template <class Img>
Side MemcpyOf() {
    return {"memcpy", nullptr, [](int side, int threads) -> Body {
                auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
                return [=] { Memcpy(dst->GetBuf(), src->GetBuf(), dst->GetBufSize(), threads); };
            }};
}

// memcpy moving as many bytes as an operation that reads or writes `streams` times an image's
// bytes: an image form of an in-place operation reads two images and writes one (three), its
// value form reads and writes one (two); an operation that finds the extremes first reads the
// image once more (three). The bytes go between two images of the operation's size, streams / 2
// times over (the last time in part), so the reference works on as many bytes of memory or cache
// as the operation does, not on larger buffers that would fall out of a cache it fits.
template <class Img>
Side MemcpyOfStreams(int streams) {
    return {"memcpy, same traffic", nullptr, [streams](int side, int threads) -> Body {
                auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
                return [=] {
                    const std::int64_t size = dst->GetBufSize();
                    for (std::int64_t left = size * streams / 2; left > 0; left -= size)
                        Memcpy(dst->GetBuf(), src->GetBuf(), std::min(left, size), threads);
                };
            }};
}

// memcpy moving as many bytes as a conversion from Src to Dst reads and writes together: the
// memcpy of the result's bytes alone moves a fraction of that (a fifth from Float to Byte), and
// from a cache the large conversion does not fit in.
template <class Src, class Dst>
Side MemcpyOfConversion() {
    return {"memcpy, same traffic", nullptr, [](int side, int threads) -> Body {
                constexpr int kBytes = sizeof(typename Src::PixelType) + sizeof(typename Dst::PixelType);
                auto src = Pattern<ByteImage>(side * kBytes / 2, side), dst = Pattern<ByteImage>(side * kBytes / 2, side);
                return [=] { Memcpy(dst->GetBuf(), src->GetBuf(), dst->GetBufSize(), threads); };
            }};
}

}  // namespace korv_bench
