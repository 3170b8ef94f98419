// Convert on a large image beside memcpy of the same bytes: the cost of each route over the
// plain memory traffic of reading the source and writing the destination.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/convert/convert.h"
#include "core/image_classes.h"

using namespace QZ_Korvcore_V3;

namespace {
constexpr int kSide = 4096;

template <class Img>
void Fill(Img& img) {
    auto* bytes = static_cast<unsigned char*>(img.GetBuf());
    for (std::int64_t i = 0; i < img.GetBufSize(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    if constexpr (std::is_floating_point_v<typename Img::PixelType>)
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<float>(i % 1000) - 300.5f;
}

template <class Src, class Dest>
void ConvertImage(benchmark::State& state) {
    Src src(kSide, kSide);
    Fill(src);
    Dest dest(kSide, kSide);
    Convert(src, dest);  // touches every destination page before the timing
    for (auto _ : state) {
        Convert(src, dest);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (src.GetBufSize() + dest.GetBufSize()));
}

// Copies n source bytes into n destination bytes; compare with a route of the same byte count.
void Memcpy(benchmark::State& state) {
    std::vector<unsigned char> src(static_cast<std::size_t>(state.range(0))), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2 * state.range(0));
}
}  // namespace

BENCHMARK(ConvertImage<ByteImage, ByteImage>);
BENCHMARK(ConvertImage<ByteImage, Int16Image>);
BENCHMARK(ConvertImage<FloatImage, ByteImage>);
BENCHMARK(ConvertImage<DoubleImage, Int32Image>);
BENCHMARK(ConvertImage<RGB888Image, ByteImage>);
BENCHMARK(ConvertImage<ByteImage, RGB888Image>);
BENCHMARK(ConvertImage<RGB888Image, RGB161616Image>);
BENCHMARK(ConvertImage<RGB888Image, HSV888Image>);
BENCHMARK(ConvertImage<RGB888Image, YUV888Image>);
BENCHMARK(ConvertImage<HSV161616Image, ByteImage>);
BENCHMARK(ConvertImage<ComplexFloatImage, FloatImage>);
BENCHMARK(Memcpy)->Arg(kSide * kSide)->Arg(kSide * kSide * 4);

BENCHMARK_MAIN();
