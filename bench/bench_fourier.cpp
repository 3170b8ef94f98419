// The fast Fourier transform beside OpenCV's dft and idft, complex to complex, for the
// power-of-two sides the transform takes. Our forward transform includes its centring swap and
// our reverse transform the swap back and the 1/N^2 scaling, as cv::idft with DFT_SCALE scales;
// and the direct transform, forward and back, on small sides.
#include <opencv2/core.hpp>

#include <tuple>

#include "bench/bench_cv.h"
#include "ops/fourier/fourier_transform.h"

namespace korv_bench {
namespace {

const std::vector<int> kFourierSides = {256, 512, 1024, 2048, 4096};

template <class Img>
void Transform(TransformDirection direction, const char* cvName, int cvFlags, bool inverse) {
    auto ours = [direction](int side, int) -> Body {
        auto img = Pattern<Img>(side, side);
        // The image is transformed again on every run; the values stay finite either way.
        return [=] { FastFourierT(*img, direction); };
    };
    auto ref = [cvFlags, inverse](int side, int) -> Body {
        auto img = Pattern<Img>(side, side);
        return [=, held = std::tuple(img), m = MatOf(*img)]() mutable {
            if (inverse) cv::idft(m, m, cvFlags);
            else cv::dft(m, m, cvFlags);
        };
    };
    const char* name = direction == TransformDirection::ForwardT ? "FastFourierT ForwardT" : "FastFourierT ReverseT";
    Compare(name, TypeName<Img>(), Ours(ours), {Cv(cvName, ref)}, kFourierSides);
}

// The direct transform takes N^2 products per line: small sides only. Each run transforms forward
// and back, so the values stay where they started.
template <class Img>
void DirectRoundTrip() {
    auto ours = [](int side, int) -> Body {
        auto img = Pattern<Img>(side, side);
        return [=] {
            DiscreteFourierT(*img, TransformDirection::ForwardT);
            DiscreteFourierT(*img, TransformDirection::ReverseT);
        };
    };
    auto ref = [](int side, int) -> Body {
        auto img = Pattern<Img>(side, side);
        return [=, held = std::tuple(img), m = MatOf(*img)]() mutable {
            cv::dft(m, m);
            cv::idft(m, m, cv::DFT_SCALE);
        };
    };
    Compare("DiscreteFourierT ForwardT+ReverseT", TypeName<Img>(), Ours(ours), {Cv("cv::dft + cv::idft DFT_SCALE", ref)},
            {64, 128});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ComplexFloatImage, ComplexDoubleImage>{}, []<class Img>() {
        Transform<Img>(TransformDirection::ForwardT, "cv::dft", 0, false);
        Transform<Img>(TransformDirection::ReverseT, "cv::idft DFT_SCALE", cv::DFT_SCALE, true);
        DirectRoundTrip<Img>();
    });
    return Main(argc, argv);
}
