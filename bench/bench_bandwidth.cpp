// Point operations against the memory bandwidth of the machine: copying and filling images of
// each pixel width beside memcpy and memset of the same bytes, and a few point operations beside
// memcpy of their destination's bytes, the least any of them can cost. The references split
// their bytes into one block per thread, as the library splits its loops.
#include "bench/bench_images.h"
#include "bench/bench_table.h"
#include "core/convert/convert.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"

namespace korv_bench {
namespace {

// memcpy of the bytes of a side x side image of Img.
template <class Img>
Side MemcpyOf() {
    return {"memcpy", nullptr, [](int side, int threads) -> Body {
                auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
                return [=] { Memcpy(dst->GetBuf(), src->GetBuf(), dst->GetBufSize(), threads); };
            }};
}

template <class Img>
void CopyAndFill() {
    auto copy = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side), dst = Pattern<Img>(side, side);
        return [=] { *dst = *src; };
    };
    Compare("image = image", TypeName<Img>(), Ours(copy), {MemcpyOf<Img>()});

    auto fill = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { SetAllPixels(*image, typename Img::PixelType{}); };
    };
    auto memset = [](int side, int threads) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { Memset(image->GetBuf(), 0, image->GetBufSize(), threads); };
    };
    Compare("SetAllPixels", TypeName<Img>(), Ours(fill), {{"memset", nullptr, memset}});
}

template <class Img>
void AddImage() {
    auto ours = [](int side, int) -> Body {
        auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 1, 1);
        return [=] { *target += *source; };
    };
    Compare("image += image", TypeName<Img>(), Ours(ours), {MemcpyOf<Img>()});
}

template <class Src, class Dst>
void Conversion() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Src>(side, side), dst = std::make_shared<Dst>(side, side);
        return [=] { Convert(*src, *dst); };
    };
    Compare("Convert", TypeName<Src>() + "->" + TypeName<Dst>(), Ours(ours), {MemcpyOf<Dst>()});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, FloatImage, DoubleImage, RGB161616Image, ComplexDoubleImage>{},
            []<class Img>() { CopyAndFill<Img>(); });
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() { AddImage<Img>(); });
    Conversion<ByteImage, FloatImage>();
    Conversion<FloatImage, ByteImage>();
    return Main(argc, argv);
}
