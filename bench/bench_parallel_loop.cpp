// What a parallel loop costs around its work: a few point operations on small and middle
// images, one thread beside all cores, with the serial run of the same operation as reference.
// The parallel form must never lose to the serial one by more than noise.
#include "bench/bench_images.h"
#include "bench/bench_table.h"
#include "core/image_operators.h"
#include "ops/borders_draw/fill_and_count.h"

namespace korv_bench {
namespace {

const std::vector<int> kLoopSides = {256, 512, 1024};

// The same operation with the library on one thread, whatever the run's thread count.
Side Serial(Setup setup) {
    return {"serial", [](int) { OurThreads(1); }, std::move(setup)};
}

template <class Img>
void AddImage() {
    auto body = [](int side, int) -> Body {
        auto target = Pattern<Img>(side, side), source = Pattern<Img>(side, side, 1, 1);
        return [=] { *target += *source; };
    };
    Compare("image += image", TypeName<Img>(), Ours(body), {Serial(body)}, kLoopSides);
}

template <class Img>
void Fill() {
    auto body = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        return [=] { SetAllPixels(*image, typename Img::PixelType{}); };
    };
    Compare("SetAllPixels", TypeName<Img>(), Ours(body), {Serial(body)}, kLoopSides);
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, FloatImage, DoubleImage>{}, []<class Img>() { AddImage<Img>(); });
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() { Fill<Img>(); });
    return Main(argc, argv);
}
