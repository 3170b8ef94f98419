// The in-place operators on a 4096 x 4096 image, on the calling thread (argument 0) and on all
// threads (argument 1), beside memcpy of the same bytes: an image form reads two buffers and
// writes one, so memcpy of the target's bytes is the bound it is measured against. Wall-clock
// times, since the parallel runs spend their work on other threads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "parallel/mcp_calib.h"

using namespace QZ_Korvcore_V3;

namespace {
constexpr int kSide = 4096;

// Argument 0: the calibration factor 0 keeps the loop on the calling thread; 1: multi-core forced.
void ChooseThreads(const benchmark::State& state) {
    mcpCalib.autoMultiCore = state.range(0) == 0;
}

// k in every channel or part.
template <class Img>
typename Img::PixelType Uniform(int k) {
    using T = typename Img::PixelType;
    if constexpr (requires { typename T::ColorModel; }) return T(k, k, k);
    else return T(k);
}

template <class Img>
void Fill(Img& img) {
    std::fill(img.GetFirstPixelPtr(), img.GetLastPixelPtr() + 1, Uniform<Img>(3));
}

template <class Img>
void PlusImage(benchmark::State& state) {
    ChooseThreads(state);
    Img target(kSide, kSide), source(kSide, kSide);
    Fill(target);  // touch every page before timing
    Fill(source);
    for (auto _ : state) {
        target += source;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * target.GetBufSize());
}

template <class Img>
void MultiplyValue(benchmark::State& state) {
    ChooseThreads(state);
    Img target(kSide, kSide);
    Fill(target);
    const auto one = Uniform<Img>(1);
    for (auto _ : state) {
        target *= one;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * target.GetBufSize());
}

template <class Img>
void DivideImage(benchmark::State& state) {
    ChooseThreads(state);
    Img target(kSide, kSide), source(kSide, kSide);
    Fill(target);
    Fill(source);
    for (auto _ : state) {
        target /= source;  // 3 / 3, then 1 / 3: no zero divisors
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * target.GetBufSize());
}

void ExOrImage(benchmark::State& state) {
    ChooseThreads(state);
    Int32Image target(kSide, kSide), source(kSide, kSide);
    Fill(target);
    Fill(source);
    for (auto _ : state) {
        target ^= source;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * target.GetBufSize());
}

void Memcpy(benchmark::State& state) {
    std::vector<unsigned char> src(static_cast<std::size_t>(state.range(0))), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(PlusImage<ByteImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<Int16Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<Int32Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<FloatImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<DoubleImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<ComplexFloatImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<RGB888Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(PlusImage<HSV161616Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(MultiplyValue<ByteImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(MultiplyValue<Int32Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(MultiplyValue<FloatImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(MultiplyValue<ComplexDoubleImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(MultiplyValue<RGB888Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(DivideImage<ByteImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(DivideImage<Int32Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(DivideImage<FloatImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(DivideImage<ComplexFloatImage>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(DivideImage<RGB161616Image>)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(ExOrImage)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(Memcpy)->Arg(kSide * kSide)->Arg(kSide * kSide * 2)->Arg(kSide * kSide * 4)->Arg(kSide * kSide * 6)
    ->Arg(kSide * kSide * 8)->UseRealTime();

BENCHMARK_MAIN();
