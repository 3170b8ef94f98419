// The fast Fourier transform beside OpenCV's dft and idft, complex to complex, for the
// power-of-two sides the transform takes. Our forward transform includes its centring swap and
// our reverse transform the swap back and the 1/N^2 scaling, as cv::idft with DFT_SCALE scales;
// the direct transform, forward and back, on small sides; and the convolution, correlation and
// deconvolution through the frequency domain beside the same steps in OpenCV.
#include <opencv2/core.hpp>

#include <tuple>

#include "bench/bench_cv.h"
#include "ops/fourier/fourier_filters.h"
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

// A 3 x 3 box of weight 1/9 centred at row N/2, column N/2: the image keeps its mean, so it can be
// convolved again on every run.
template <class Img>
std::shared_ptr<Img> CentredBox(int side) {
    auto mask = std::make_shared<Img>(side, side);
    for (int y = side / 2 - 1; y <= side / 2 + 1; ++y)
        for (int x = side / 2 - 1; x <= side / 2 + 1; ++x) mask->PixelAt(x, y) = static_cast<typename Img::PixelType>(1.0 / 9.0);
    return mask;
}

// Ours: both spectra in double precision, their product back, its magnitude into the pixel type.
// OpenCV: the same steps, from the float image converted to double.
void Convolution() {
    auto ours = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto mask = CentredBox<FloatImage>(side);
        return [=] { ConvolutionFFT(*img, *mask); };
    };
    auto ref = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto mask = CentredBox<FloatImage>(side);
        return [=, held = std::tuple(img, mask), m = MatOf(*img), k = MatOf(*mask)]() mutable {
            cv::Mat a, b, spectrumA, spectrumB, back, parts[2], magnitude;
            m.convertTo(a, CV_64F);
            k.convertTo(b, CV_64F);
            cv::dft(a, spectrumA, cv::DFT_COMPLEX_OUTPUT);
            cv::dft(b, spectrumB, cv::DFT_COMPLEX_OUTPUT);
            cv::mulSpectrums(spectrumA, spectrumB, spectrumA, 0);
            cv::idft(spectrumA, back, cv::DFT_SCALE | cv::DFT_COMPLEX_OUTPUT);
            cv::split(back, parts);
            cv::magnitude(parts[0], parts[1], magnitude);
            magnitude.convertTo(m, CV_32F);
        };
    };
    Compare("ConvolutionFFT", TypeName<FloatImage>(), Ours(ours),
            {Cv("cv::dft x2 + mulSpectrums + cv::idft + magnitude", ref)}, {256, 1024});
}

// Both spectra of a float image and its mask in double precision, as ours takes them.
void Spectra(const cv::Mat& m, const cv::Mat& k, cv::Mat& spectrumA, cv::Mat& spectrumB) {
    cv::Mat a, b;
    m.convertTo(a, CV_64F);
    k.convertTo(b, CV_64F);
    cv::dft(a, spectrumA, cv::DFT_COMPLEX_OUTPUT);
    cv::dft(b, spectrumB, cv::DFT_COMPLEX_OUTPUT);
}

// Magnitude of the inverse transform.
cv::Mat MagnitudeBack(const cv::Mat& spectrum) {
    cv::Mat back, parts[2], magnitude;
    cv::idft(spectrum, back, cv::DFT_SCALE | cv::DFT_COMPLEX_OUTPUT);
    cv::split(back, parts);
    cv::magnitude(parts[0], parts[1], magnitude);
    return magnitude;
}

// Correlation: the mask's spectrum conjugated, the magnitude lowered by its minimum. Run again on
// its own result, which stays finite.
void Correlation() {
    auto ours = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto mask = CentredBox<FloatImage>(side);
        return [=] { QZ_Korvcore_V3::Correlation(*img, *mask); };
    };
    auto ref = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto mask = CentredBox<FloatImage>(side);
        return [=, held = std::tuple(img, mask), m = MatOf(*img), k = MatOf(*mask)]() mutable {
            cv::Mat spectrumA, spectrumB;
            Spectra(m, k, spectrumA, spectrumB);
            cv::mulSpectrums(spectrumA, spectrumB, spectrumA, 0, true);
            cv::Mat magnitude = MagnitudeBack(spectrumA);
            double low = 0;
            cv::minMaxLoc(magnitude, &low);
            magnitude -= low;
            magnitude.convertTo(m, CV_32F);
        };
    };
    Compare("Correlation", TypeName<FloatImage>(), Ours(ours),
            {Cv("cv::dft x2 + mulSpectrums conj + cv::idft + magnitude - min", ref)}, {256, 1024});
}

// Deconvolution: G conj(H) / (|H|^2 + k), k = 0.1, by a centred box.
void DeConvolution() {
    auto ours = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto psf = CentredBox<FloatImage>(side);
        return [=] { QZ_Korvcore_V3::DeConvolution(*img, *psf, 0.1); };
    };
    auto ref = [](int side, int) -> Body {
        auto img = Pattern<FloatImage>(side, side);
        auto psf = CentredBox<FloatImage>(side);
        return [=, held = std::tuple(img, psf), m = MatOf(*img), k = MatOf(*psf)]() mutable {
            cv::Mat spectrumG, spectrumH, parts[2], power, quotient[2], divided;
            Spectra(m, k, spectrumG, spectrumH);
            cv::split(spectrumH, parts);
            power = parts[0].mul(parts[0]) + parts[1].mul(parts[1]) + 0.1;
            cv::mulSpectrums(spectrumG, spectrumH, spectrumG, 0, true);
            cv::split(spectrumG, quotient);
            cv::divide(quotient[0], power, quotient[0]);
            cv::divide(quotient[1], power, quotient[1]);
            cv::merge(quotient, 2, divided);
            MagnitudeBack(divided).convertTo(m, CV_32F);
        };
    };
    Compare("DeConvolution", TypeName<FloatImage>(), Ours(ours),
            {Cv("cv::dft x2 + mulSpectrums conj, over power + k, cv::idft + magnitude", ref)}, {256, 1024});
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
    Convolution();
    Correlation();
    DeConvolution();
    return Main(argc, argv);
}
