// Text on images beside OpenCV: one line of 55 characters written into a 1024 x 1024
// ByteImage with our bitmap fonts, and with cv::putText in the Hershey plain font at the
// nearest height (it draws strokes, we copy cells: the nearest equivalent, not the same work).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <iostream>
#include <sstream>
#include <tuple>

#include "bench/bench_cv.h"
#include "ops/text/fonts.h"
#include "ops/text/text_on_image.h"

namespace korv_bench {
namespace {

const std::string kLine = "The quick brown fox jumps over the lazy dog 0123456789.";

// The fonts of the data directory beside bin/, installed as the server does, once the library
// has started (the setups run after that).
void EnsureFonts() {
    static const bool installed = [] {
        std::ostringstream console;
        std::streambuf* old = std::cout.rdbuf(console.rdbuf());
        InstallFonts("fontsQZ.txt");
        std::cout.rdbuf(old);
        return true;
    }();
    (void)installed;
}

void Text(const std::string& font, double cvScale) {
    auto ours = [font](int side, int) -> Body {
        EnsureFonts();
        auto image = Pattern<ByteImage>(side, side);
        return [=] { TextOnImage(*image, 10, 10, font, kLine); };
    };
    auto ref = [cvScale](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            cv::putText(m, kLine, cv::Point(10, 30), cv::FONT_HERSHEY_PLAIN, cvScale, cv::Scalar(0));
        };
    };
    Compare("TextOnImage " + font, "ByteImage", Ours(ours), {Cv("cv::putText HERSHEY_PLAIN", ref)}, {1024});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Text("korv10", 1.0);
    Text("korv20", 2.0);
    return Main(argc, argv);
}
