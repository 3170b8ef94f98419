// Band operations on multi-channel images beside OpenCV, whose multi-channel matrices share the
// layout: one band out, every band out and back in, a band selection, the transposition and the
// band-by-band zoom. The size column is the logical size of the multi-channel image.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_writing.h"
#include "ops/multichannel/band_zoom.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"

namespace korv_bench {
namespace {

// side x side logical pixels of `bands` bands.
template <class Img>
std::shared_ptr<Img> BandPattern(int side, int bands) {
    // The bands lie side by side within a row, so the image is `bands` times as wide as its
    // logical width: side 100 with 3 bands is 100 rows of 300 values.
    auto img = Pattern<Img>(side, side * bands);
    img->SetNrChans(bands);
    return img;
}

template <class Img>
cv::Mat BandMat(Img& img) {
    // The matrix is a view of the image's pixels, neither copied nor owned, so the image must
    // outlive it. Its columns are logical pixels: width 300 with 3 bands gives 100. No row step is
    // passed, so OpenCV takes the rows to follow each other without padding.
    const int bands = img.GetNrChans();
    return cv::Mat(img.GetHeight(), img.GetWidth() / bands, CV_MAKETYPE(kCvType<typename Img::PixelType>, bands),
                   img.GetFirstPixelPtr());
}

template <class Img>
std::string BandType(int bands) {
    return TypeName<Img>() + " x" + std::to_string(bands);
}

template <class Img>
void GetChan(int bands) {
    // The images are made in the outer lambda, so the returned body holds nothing but the call.
    // Using src and dst inside it makes [=] copy the shared pointers, which keeps the images
    // alive.
    auto ours = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = std::make_shared<Img>(side, side);
        return [=] { MCGetChan(*src, *dst, 1); };
    };
    auto ref = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = std::make_shared<Img>(side, side);
        // The body uses only the matrices, so [=] alone would not capture src and dst; `held`
        // keeps the images alive under the views. `mutable` is needed because OpenCV takes d as a
        // writable output, and captured copies are const otherwise.
        return [=, held = std::tuple(src, dst), s = BandMat(*src), d = MatOf(*dst)]() mutable {
            cv::extractChannel(s, d, 1);
        };
    };
    Compare("MCGetChan", BandType<Img>(bands), Ours(ours), {Cv("cv::extractChannel", ref)});
}

template <class Img>
void SetChan(int bands) {
    auto ours = [bands](int side, int) -> Body {
        auto dst = BandPattern<Img>(side, bands), src = Pattern<Img>(side, side);
        return [=] { MCSetChan(*dst, *src, 1); };
    };
    auto ref = [bands](int side, int) -> Body {
        // insertChannel writes into an existing matrix and leaves the other bands as they are, so
        // dst must have all its bands beforehand.
        auto dst = BandPattern<Img>(side, bands), src = Pattern<Img>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = BandMat(*dst)]() mutable {
            cv::insertChannel(s, d, 1);
        };
    };
    Compare("MCSetChan", BandType<Img>(bands), Ours(ours), {Cv("cv::insertChannel", ref)});
}

template <class Img>
void SplitMerge(int bands) {
    using T = typename Img::PixelType;
    auto ours = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands);
        // Held by shared pointer, so copies of the body use the same vector and the addresses of
        // its images stay valid.
        auto planes = std::make_shared<std::vector<Img>>(bands, Img(side, side));
        return [=] {
            // The call takes pointers to the base class, which a vector of Img cannot supply
            // directly. The table is filled inside the body, so each run builds it anew.
            std::vector<OrdImage<T>*> table;
            for (Img& p : *planes) table.push_back(&p);
            MCGetChans(*src, table);
        };
    };
    auto ref = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands);
        auto planes = std::make_shared<std::vector<Img>>(bands, Img(side, side));
        std::vector<cv::Mat> mats;
        for (Img& p : *planes) mats.push_back(MatOf(p));
        // cv::split gets a bare pointer and takes the number of outputs from the bands of s, so
        // mats must hold at least that many entries. The captured matrices are copies of headers
        // that still point into planes.
        return [=, held = std::tuple(src, planes), s = BandMat(*src)]() mutable { cv::split(s, mats.data()); };
    };
    Compare("MCGetChans", BandType<Img>(bands), Ours(ours), {Cv("cv::split", ref)});

    auto oursMerge = [bands](int side, int) -> Body {
        auto dst = BandPattern<Img>(side, bands);
        // For merging, the planes are the input and therefore carry the pattern, unlike the blank
        // ones made for splitting.
        auto planes = std::make_shared<std::vector<Img>>(bands, *Pattern<Img>(side, side));
        return [=] {
            std::vector<const OrdImage<T>*> table;
            for (const Img& p : *planes) table.push_back(&p);
            MCSetChans(*dst, table);
        };
    };
    auto refMerge = [bands](int side, int) -> Body {
        auto dst = BandPattern<Img>(side, bands);
        auto planes = std::make_shared<std::vector<Img>>(bands, *Pattern<Img>(side, side));
        std::vector<cv::Mat> mats;
        for (Img& p : *planes) mats.push_back(MatOf(p));
        return [=, held = std::tuple(dst, planes), d = BandMat(*dst)]() mutable {
            // Here the count is passed explicitly, and it must equal the number of bands in d for
            // OpenCV to keep writing into dst.
            cv::merge(mats.data(), mats.size(), d);
        };
    };
    Compare("MCSetChans", BandType<Img>(bands), Ours(oursMerge), {Cv("cv::merge", refMerge)});
}

// The bands in reverse order, as a selection and as a reordering.
template <class Img>
void Reverse(int bands) {
    // Three bands give the order 2, 1, 0. Reversal is its own inverse, so it makes no difference
    // whether an entry names the source or the target of a band, and one reference can serve both
    // comparisons below.
    std::vector<int> order;
    for (int b = bands - 1; b >= 0; --b) order.push_back(b);
    std::vector<int> fromTo;
    // Pairs of source band and target band: for three bands 2,0, 1,1, 0,2.
    for (int b = 0; b < bands; ++b) fromTo.insert(fromTo.end(), {order[b], b});
    auto select = [bands, order](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = BandPattern<Img>(side, bands);
        return [=] { MCSelectChans(*src, *dst, order); };
    };
    auto reorder = [bands, order](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = BandPattern<Img>(side, bands);
        return [=] { MCReorder(*src, *dst, order); };
    };
    auto ref = [bands, fromTo](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = BandPattern<Img>(side, bands);
        return [=, held = std::tuple(src, dst), s = BandMat(*src), d = BandMat(*dst)]() mutable {
            // mixChannels does not allocate its output, so d must already have the right size and
            // depth. It expects the number of pairs, hence half the length of fromTo: 6 numbers
            // make 3 pairs.
            cv::mixChannels(&s, 1, &d, 1, fromTo.data(), fromTo.size() / 2);
        };
    };
    Compare("MCSelectChans reversed", BandType<Img>(bands), Ours(select), {Cv("cv::mixChannels", ref)});
    Compare("MCReorder reversed", BandType<Img>(bands), Ours(reorder), {Cv("cv::mixChannels", ref)});
}

template <class Img>
void Transpose(int bands) {
    auto ours = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = BandPattern<Img>(side, bands);
        return [=] { MCTranspose(*src, *dst); };
    };
    auto ref = [bands](int side, int) -> Body {
        auto src = BandPattern<Img>(side, bands), dst = BandPattern<Img>(side, bands);
        return [=, held = std::tuple(src, dst), s = BandMat(*src), d = BandMat(*dst)]() mutable {
            // Whole multi-band elements change places, not single values. As the image is square,
            // the result has the size of d and OpenCV writes into dst; with unequal sides it would
            // allocate a matrix of its own.
            cv::transpose(s, d);
        };
    };
    Compare("MCTranspose", BandType<Img>(bands), Ours(ours), {Cv("cv::transpose", ref)});
}

// A source of half the side, zoomed by 2.
template <class Img>
void ZoomBands(int bands, PixelInterpolation interpolation) {
    const bool nearest = interpolation == PixelInterpolation::NearestPixelInterpolation;
    auto ours = [bands, interpolation](int side, int) -> Body {
        // The factor is exactly 2 only for an even side: 100 and 101 both give a source side of
        // 50. The target size is passed explicitly, so it matches dst in either case.
        auto src = BandPattern<Img>(side / 2, bands), dst = BandPattern<Img>(side, bands);
        return [=] { MCZoom(*src, *dst, HeightWidth(side, side), interpolation); };
    };
    auto ref = [bands, nearest](int side, int) -> Body {
        auto src = BandPattern<Img>(side / 2, bands), dst = BandPattern<Img>(side, bands);
        return [=, held = std::tuple(src, dst), s = BandMat(*src), d = BandMat(*dst)]() mutable {
            // With a target size given, OpenCV derives the scale from it and ignores the two zero
            // factors.
            cv::resize(s, d, d.size(), 0, 0, nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR);
        };
    };
    // Everything other than nearest is labelled and referenced as bilinear, so a further
    // interpolation needs its own case here and in the resize call.
    Compare(nearest ? "MCZoom x2 nearest" : "MCZoom x2 bilinear", BandType<Img>(bands), Ours(ours),
            {Cv(nearest ? "cv::resize INTER_NEAREST" : "cv::resize INTER_LINEAR", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    // Img appears in no parameter of the lambda, so it cannot be deduced and ForEach has to name
    // it explicitly.
    ForEach(Images<ByteImage, FloatImage>{}, []<class Img>() {
        // The single-band comparisons use band index 1, so a band count added here must be at
        // least 2.
        for (int bands : {3, 4}) {
            GetChan<Img>(bands);
            SetChan<Img>(bands);
            SplitMerge<Img>(bands);
            Reverse<Img>(bands);
            Transpose<Img>(bands);
        }
        // Outside the loop, so zooming is compared for three bands only, once per interpolation.
        ZoomBands<Img>(3, PixelInterpolation::NearestPixelInterpolation);
        ZoomBands<Img>(3, PixelInterpolation::BilinearPixelInterpolation);
    });
    return Main(argc, argv);
}
