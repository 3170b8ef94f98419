// Hysteresis thresholding against a plain labelling: the weak regions (four- or eight-connected)
// are labelled one by one and kept where they hold a strong pixel; bright and dark thresholds,
// random images of odd sizes and every integer type; tall images whose regions cross the strips
// that threads flood apart, on one and on all threads.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/image_classes.h"
#include "ops/integer/hysteresis_isodata.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
std::vector<T> LabelledHysteresis(const IntImage<T>& img, T low, T high, bool eight) {
    const int h = img.GetHeight(), w = img.GetWidth();
    const bool bright = low <= high;
    auto weak = [&](T v) { return bright ? v >= low : v <= low; };
    auto strong = [&](T v) { return bright ? v >= high : v <= high; };
    std::vector<int> label(static_cast<std::size_t>(h) * w, -1);
    std::vector<T> out(label.size(), T(0));
    int next = 0;
    for (int i = 0; i < h * w; ++i) {
        if (label[i] >= 0 || !weak(img.GetFirstPixelPtr()[i])) continue;
        std::vector<int> region{i}, todo{i};
        label[i] = next;
        bool seeded = false;
        while (!todo.empty()) {
            const int p = todo.back();
            todo.pop_back();
            seeded |= strong(img.GetFirstPixelPtr()[p]);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int y = p / w + dy, x = p % w + dx;
                    if ((dy == 0 && dx == 0) || (!eight && dy != 0 && dx != 0) || y < 0 || y >= h || x < 0 || x >= w)
                        continue;
                    const int q = y * w + x;
                    if (label[q] < 0 && weak(img.GetFirstPixelPtr()[q])) label[q] = next, region.push_back(q), todo.push_back(q);
                }
        }
        if (seeded)
            for (const int p : region) out[static_cast<std::size_t>(p)] = T(1);
        ++next;
    }
    return out;
}

template <class T>
class HysteresisKernelTest : public ::testing::Test {};
using HysteresisTypes = ::testing::Types<char, unsigned char, short, int>;
TYPED_TEST_SUITE(HysteresisKernelTest, HysteresisTypes);

TYPED_TEST(HysteresisKernelTest, EqualsThePlainLabelling) {
    using T = TypeParam;
    std::mt19937 random(13);
    std::uniform_int_distribution<int> value(0, 100);
    struct Thresholds {
        T low, high;
    };
    // Rows around the vector widths the seeds are looked for in (16, 32 or 64 pixels).
    for (const auto& [h, w] : {std::pair{1, 1}, std::pair{1, 40}, std::pair{33, 1}, std::pair{19, 23}, std::pair{40, 41},
                               std::pair{3, 64}, std::pair{4, 65}, std::pair{5, 127}, std::pair{2, 130}})
        for (const Thresholds t : {Thresholds{T(40), T(90)}, Thresholds{T(60), T(10)}, Thresholds{T(50), T(50)},
                                   Thresholds{T(0), T(100)}, Thresholds{T(100), T(0)}})
            for (const Connected connected : {Connected::FourConnected, Connected::EightConnected}) {
                IntImage<T> img(h, w);
                for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = static_cast<T>(value(random));
                const std::vector<T> want =
                    LabelledHysteresis(img, t.low, t.high, connected == Connected::EightConnected);
                ThresholdHysteresis(img, t.low, t.high, connected);
                for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                    ASSERT_EQ(+img.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                        << h << "x" << w << " low " << +t.low << " high " << +t.high << " at " << i;
            }
}

// Regions that wind through many strips: random images near and above the size where weak
// regions start to span the image, with few seeds, and a single weak path that snakes down the
// image (turning at alternate ends, so it crosses each strip border once each way) held by a
// strong pixel at its far end.
TYPED_TEST(HysteresisKernelTest, StripsOnAllThreadsEqualThePlainLabelling) {
    using T = TypeParam;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> value(0, 100);
    auto snake = [](int h, int w) {
        IntImage<T> img(h, w);
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; ++x) img.PixelAt(x, y) = T(50);
        for (int y = 1; y < h; y += 2) img.PixelAt(y % 4 == 1 ? w - 1 : 0, y) = T(50);
        img.PixelAt(0, h - 1) = T(99);
        return img;
    };
    for (const auto& [h, w] : {std::pair{64, 7}, std::pair{200, 1}, std::pair{531, 61}, std::pair{97, 33}})
        for (const int low : {45, 60})
            for (const Connected connected : {Connected::FourConnected, Connected::EightConnected})
                for (const bool winding : {false, true}) {
                    IntImage<T> img(h, w);
                    if (winding) img = snake(h, w);
                    else
                        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                            img.GetFirstPixelPtr()[i] = static_cast<T>(value(random));
                    const std::vector<T> want =
                        LabelledHysteresis(img, T(low), T(99), connected == Connected::EightConnected);
                    for (const bool parallel : {false, true}) {
                        korv_test::ParallelMode mode(parallel);
                        IntImage<T> out(img);
                        ThresholdHysteresis(out, T(low), T(99), connected);
                        for (std::int64_t i = 0; i < img.NrPixels(); ++i)
                            ASSERT_EQ(+out.GetFirstPixelPtr()[i], +want[static_cast<std::size_t>(i)])
                                << h << "x" << w << " low " << low << " winding " << winding << " parallel "
                                << parallel << " at " << i;
                    }
                }
}

}  // namespace
