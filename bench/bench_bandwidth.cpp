// Point operations against the memory bandwidth of the machine: copying and filling images of
// each pixel width beside memcpy and memset of the same bytes, conversions beside memcpy of
// their destination's bytes, the least any of them can cost, and every in-place point operation
// beside memcpy of as many bytes as it moves. The references split their bytes into one block
// per thread, as the library splits its loops.
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_memcpy.h"
#include "bench/bench_table.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/convert/convert.h"

namespace korv_bench {
namespace {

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

// Every in-place point operation of every pixel type on one large image; the source is 1 in
// every channel, so repeated runs stay in range.
template <class Img>
void PointOperations() {
    using T = typename Img::PixelType;
    const T one = Uniform<T>(1);
    struct Row {
        const char* op;
        void (*image)(Img&, const Img&);
        void (*value)(Img&, const T&);
    };
    const Row rows[] = {
        {"+=", [](Img& t, const Img& s) { t += s; }, [](Img& t, const T& v) { t += v; }},
        {"-=", [](Img& t, const Img& s) { t -= s; }, [](Img& t, const T& v) { t -= v; }},
        {"*=", [](Img& t, const Img& s) { t *= s; }, [](Img& t, const T& v) { t *= v; }},
    };
    const std::vector<int> large = {4096};
    for (const Row& row : rows) {
        auto image = [row](int side, int) -> Body {
            auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 1, 1);
            return [=] { row.image(*target, *source); };
        };
        Compare(std::string("image ") + row.op + " image", TypeName<Img>(), Ours(image), {MemcpyOfStreams<Img>(3)},
                large);
        auto value = [row, one](int side, int) -> Body {
            auto target = Pattern<Img>(side, side);
            return [=] { row.value(*target, one); };
        };
        Compare(std::string("image ") + row.op + " value", TypeName<Img>(), Ours(value), {MemcpyOfStreams<Img>(2)},
                large);
    }
}

template <class Src, class Dst>
void Conversion() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Src>(side, side), dst = std::make_shared<Dst>(side, side);
        return [=] { Convert(*src, *dst); };
    };
    Compare("Convert", TypeName<Src>() + "->" + TypeName<Dst>(), Ours(ours),
            {MemcpyOf<Dst>(), MemcpyOfConversion<Src, Dst>()});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, Int16Image, FloatImage, DoubleImage, RGB161616Image, ComplexDoubleImage>{},
            []<class Img>() { CopyAndFill<Img>(); });
    ForEach(Images<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage, ComplexFloatImage,
                   ComplexDoubleImage, RGB888Image, HSV888Image, YUV888Image, RGB161616Image, HSV161616Image,
                   YUV161616Image>{},
            []<class Img>() { PointOperations<Img>(); });
    Conversion<ByteImage, FloatImage>();
    Conversion<FloatImage, ByteImage>();
    return Main(argc, argv);
}
