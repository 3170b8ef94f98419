#include "ops/geometry/polar_stretch.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kTwoPi = 6.283185307179586;

template <class T>
class PolarSampler {
public:
    PolarSampler(const OrdImage<T>& src, T border)
        : pixels_(src.GetFirstPixelPtr()), width_(src.GetWidth()), height_(src.GetHeight()), border_(border) {}

    // The pixel at the position truncated toward zero: inside exactly when -1 < x < width (and
    // likewise y), which also sends NaN to the border without converting it.
    T Nearest(double x, double y) const {
        if (!(x > -1.0 && x < width_ && y > -1.0 && y < height_)) return border_;
        return pixels_[static_cast<std::int64_t>(static_cast<std::int32_t>(y)) * width_ + static_cast<std::int32_t>(x)];
    }

    T Bilinear(double x, double y) const {
        if (!(std::isfinite(x) && std::isfinite(y))) return border_;
        const double x0 = std::floor(x), y0 = std::floor(y);
        const double fx = x - x0, fy = y - y0;
        double a, b, c, d;
        if (x0 >= 0.0 && x0 < width_ - 1 && y0 >= 0.0 && y0 < height_ - 1) {
            const T* p = pixels_ + static_cast<std::int64_t>(y0) * width_ + static_cast<std::int64_t>(x0);
            a = p[0], b = p[1], c = p[width_], d = p[width_ + 1];
        } else {
            a = At(x0, y0), b = At(x0 + 1.0, y0), c = At(x0, y0 + 1.0), d = At(x0 + 1.0, y0 + 1.0);
        }
        return NumericCast<T>(a * (1.0 - fx) * (1.0 - fy) + b * fx * (1.0 - fy) + c * (1.0 - fx) * fy + d * fx * fy);
    }

private:
    // One neighbour, tested on its own: the source pixel or the border value.
    double At(double x, double y) const {
        if (!(x >= 0.0 && x < width_ && y >= 0.0 && y < height_)) return static_cast<double>(border_);
        return static_cast<double>(pixels_[static_cast<std::int64_t>(y) * width_ + static_cast<std::int64_t>(x)]);
    }

    const T* pixels_;
    std::int32_t width_, height_;
    T border_;
};
}  // namespace

template <class T>
void PolarStretch(const OrdImage<T>& src, OrdImage<T>& dest, const Coord2D& centre, double beginAngle,
                  double endAngle, int angleSteps, int maxRadius, T borderValue, PixelInterpolation interpolation) {
    if (angleSteps < 1 || maxRadius < 1) return dest.Resize(HeightWidth(maxRadius, angleSteps));
    if (!ImageSizeAllowed(maxRadius, angleSteps, sizeof(T)))
        return RaiseOrDefer("PolarStretch", ImageTooLargeMessage(maxRadius, angleSteps));
    // Resizing dest must not take the pixels away from a source that is the same image.
    const OrdImage<T> copy = src.IsInitialised() && src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()
                                 ? OrdImage<T>(src) : OrdImage<T>();
    const PolarSampler<T> sampler(copy.IsInitialised() ? copy : src, borderValue);

    dest.ResizeUninitialised(HeightWidth(maxRadius, angleSteps));
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const bool parallel = UseParallel(OpCode::PolarStretch, dest.NrPixels());

    // One sine and cosine per angle. The samples are then taken row by row, so that every thread
    // writes whole destination rows; each sample is the same expression as along its column.
    const double range = beginAngle < endAngle ? endAngle - beginAngle : endAngle + kTwoPi - beginAngle;
    std::vector<double> sines(static_cast<std::size_t>(angleSteps)), cosines(sines.size());
    ParallelFor(parallel, angleSteps, [&](std::int64_t i) {
        const double theta = beginAngle + static_cast<double>(i) / angleSteps * range;
        sines[i] = std::sin(theta);
        cosines[i] = std::cos(theta);
    });

    T* to = dest.GetFirstPixelPtr();
    const double* s = sines.data();
    const double* c = cosines.data();
    const bool nearest = interpolation == PixelInterpolation::NearestPixelInterpolation;
    ParallelRanges(parallel, maxRadius, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t r = begin; r < end; ++r) {
            const auto radius = static_cast<double>(r);
            T* row = to + r * angleSteps;
            if (nearest) {
                for (std::int32_t i = 0; i < angleSteps; ++i)
                    row[i] = sampler.Nearest(centre.x + radius * s[i], centre.y - radius * c[i]);
            } else {
                for (std::int32_t i = 0; i < angleSteps; ++i)
                    row[i] = sampler.Bilinear(centre.x + radius * s[i], centre.y - radius * c[i]);
            }
        }
    });
}

#define KORV_INSTANTIATE(T)                                                                                  \
    template void PolarStretch(const OrdImage<T>&, OrdImage<T>&, const Coord2D&, double, double, int, int, T, \
                               PixelInterpolation);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
