// The physical limit later operations are measured against: filling and copying a large
// image of each pixel size beside memset/memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/image_classes.h"

using namespace QZ_Korvcore_V3;

namespace {
// Measures fill and copy throughput of 4096 x 4096 images of several pixel types, with plain
// memset and memcpy as the yardstick. Buffers are allocated before the timed loop, and each
// benchmark reports its bytes processed so that rows of equal size can be compared.
constexpr int kSide = 4096;

template <class Img>
void ImageFill(benchmark::State& state) {
    Img img(kSide, kSide);
    const typename Img::PixelType value{};
    for (auto _ : state) {
        // GetLastPixelPtr points at the last pixel itself, so the end of the range is one further.
        std::fill(img.GetFirstPixelPtr(), img.GetLastPixelPtr() + 1, value);
        // Makes the compiler assume that memory is read here, so it cannot drop stores whose
        // result nothing uses.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * img.GetBufSize());
}

template <class Img>
void ImageCopy(benchmark::State& state) {
    Img src(kSide, kSide), dst(kSide, kSide);
    for (auto _ : state) {
        dst = src;
        benchmark::ClobberMemory();
    }
    // Counts the bytes copied once, not once for reading and again for writing, as the memcpy row
    // does.
    state.SetBytesProcessed(state.iterations() * src.GetBufSize());
}

void Memset(benchmark::State& state) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::memset(bytes.data(), 0, bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Memcpy(benchmark::State& state) {
    // The vectors zero their bytes on construction, so their pages are touched before timing. src
    // must be declared first, since dst takes its size.
    std::vector<unsigned char> src(static_cast<std::size_t>(state.range(0))), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
}  // namespace

// Compare bytes_per_second of each image row with the memset/memcpy row of the same size.
BENCHMARK(ImageFill<ByteImage>);
BENCHMARK(ImageFill<Int16Image>);
BENCHMARK(ImageFill<Int32Image>);
BENCHMARK(ImageFill<RGB161616Image>);
BENCHMARK(ImageFill<DoubleImage>);
BENCHMARK(ImageFill<ComplexDoubleImage>);
BENCHMARK(ImageCopy<ByteImage>);
BENCHMARK(ImageCopy<Int16Image>);
BENCHMARK(ImageCopy<Int32Image>);
BENCHMARK(ImageCopy<RGB161616Image>);
BENCHMARK(ImageCopy<DoubleImage>);
BENCHMARK(ImageCopy<ComplexDoubleImage>);
// The argument is the byte count, one per pixel size from 1 to 16; the largest, 268435456, still
// fits an int.
BENCHMARK(Memset)->Arg(kSide * kSide)->Arg(kSide * kSide * 2)->Arg(kSide * kSide * 4)->Arg(kSide * kSide * 6)
    ->Arg(kSide * kSide * 8)->Arg(kSide * kSide * 16);
BENCHMARK(Memcpy)->Arg(kSide * kSide)->Arg(kSide * kSide * 2)->Arg(kSide * kSide * 4)->Arg(kSide * kSide * 6)
    ->Arg(kSide * kSide * 8)->Arg(kSide * kSide * 16);

BENCHMARK_MAIN();
