// Block binning beside OpenCV's area resize on exact multiples (the same block means), and the
// column and row sums beside cv::reduce.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/ordinal/block_binning.h"
#include "ops/ordinal/row_column_sums.h"

namespace korv_bench {
namespace {

// The mean of every block x block square.
template <class Img>
void AverageBinning(int block) {
    auto ours = [block](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        auto dest = std::make_shared<Img>();
        return [=] { Binning(*image, *dest, block, block, BinningMode::AverageBinning); };
    };
    auto ref = [block](int side, int) -> Body {
        auto image = Pattern<Img>(side, side);
        auto dest = std::make_shared<cv::Mat>();
        return [=, held = std::tuple(image), m = MatOf(*image)] {
            cv::resize(m, *dest, cv::Size(side / block, side / block), 0, 0, cv::INTER_AREA);
        };
    };
    Compare("Binning AverageBinning", TypeName<Img>() + " " + std::to_string(block) + "x" + std::to_string(block),
            Ours(ours), {Cv("cv::resize INTER_AREA", ref)});
}

// Column sums (dim 0) and row sums (dim 1); OpenCV sums narrow types into a wider one.
template <class Img>
void LineSums(int cvDepth) {
    for (const int dim : {0, 1}) {
        auto ours = [dim](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            auto dest = std::make_shared<Img>();
            return [=] {
                if (dim == 0) SumColumns(*image, *dest);
                else SumRows(*image, *dest);
            };
        };
        auto ref = [dim, cvDepth](int side, int) -> Body {
            auto image = Pattern<Img>(side, side);
            auto dest = std::make_shared<cv::Mat>();
            return [=, held = std::tuple(image), m = MatOf(*image)] { cv::reduce(m, *dest, dim, cv::REDUCE_SUM, cvDepth); };
        };
        Compare(dim == 0 ? "SumColumns" : "SumRows", TypeName<Img>(), Ours(ours), {Cv("cv::reduce REDUCE_SUM", ref)});
    }
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    for (const int block : {2, 4}) {
        AverageBinning<ByteImage>(block);
        AverageBinning<Int16Image>(block);
        AverageBinning<FloatImage>(block);
        AverageBinning<DoubleImage>(block);
    }
    LineSums<ByteImage>(CV_32S);
    LineSums<Int16Image>(CV_32F);
    LineSums<FloatImage>(CV_32F);
    LineSums<DoubleImage>(CV_64F);
    return Main(argc, argv);
}
