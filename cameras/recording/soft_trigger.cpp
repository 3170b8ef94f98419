/*
 * Takes snapshots until a line of pixels shows enough matches, then goes on until it shows none.
 * Both overloads turn the end points into a TriggerLine and give RunPhases two callbacks, one that
 * takes a snapshot and one that counts matches on the line. The line's direction is checked once,
 * before the first snapshot; its position is checked against each image, since the size is known
 * only then. The ordinal form counts in the converted image, the RGB form in the snapshot itself.
 */
#include "cameras/recording/soft_trigger.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "base/error.h"
#include "ops/convert/convert.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kOperation = "SnapOnSoftTrigger";

// The pixels from (x, y) on, `length` of them, along a row or down a column.
struct TriggerLine {
    // 64 bits wide, so lengths and pixel offsets built from int coordinates do not overflow.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t length = 0;
    bool vertical = false;
};

std::optional<TriggerLine> LineOf(XYCoord c1, XYCoord c2) {
    if (c1.x != c2.x && c1.y != c2.y) {
        RaiseOrDefer(kOperation, "c1 and c2 should be on a horizontal or vertical line");
        return std::nullopt;
    }
    // The end points may come in either order, and both belong to the line: (9, 4) and (3, 4) give
    // x = 3, y = 4 and length 7. Two equal points give a horizontal line of length 1. Widening
    // before the subtraction keeps far apart coordinates from overflowing.
    if (c1.y == c2.y) return TriggerLine{std::min(c1.x, c2.x), c1.y, std::abs(std::int64_t{c1.x} - c2.x) + 1, false};
    return TriggerLine{c1.x, std::min(c1.y, c2.y), std::abs(std::int64_t{c1.y} - c2.y) + 1, true};
}

bool LiesInside(const Image& image, const TriggerLine& line) {
    // The start is the smaller end, so testing the start against 0 and the end against the size
    // covers the pixels between them.
    const std::int64_t lastX = line.vertical ? line.x : line.x + line.length - 1;
    const std::int64_t lastY = line.vertical ? line.y + line.length - 1 : line.y;
    return line.x >= 0 && line.y >= 0 && lastX < image.GetWidth() && lastY < image.GetHeight();
}

// The pixels of the line that `counts`, or nothing after the refusal of a line that leaves the
// image; only the line's pixels are read.
template <class T, class Counts>
std::optional<std::int64_t> CountOnLine(const NumImage<T>& image, const TriggerLine& line, Counts counts) {
    if (!LiesInside(image, line)) {
        RaiseOrDefer(kOperation, "c1 and c2 should lie inside the image");
        return std::nullopt;
    }
    // Formed only after the bounds test. In an image 640 wide, (3, 4) is at offset 4 * 640 + 3 =
    // 2563, and the next pixel down the column is at 3203.
    const T* first = image.GetFirstPixelPtr() + line.y * image.GetWidth() + line.x;
    const std::int64_t step = line.vertical ? image.GetWidth() : 1;
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < line.length; ++i) n += counts(first[i * step]) ? 1 : 0;
    return n;
}

// Both phases over one snapshot counter. A refused line ends the call with 0 (reached only
// inside a parallel region, where the refusal is recorded instead of raised).
template <class Snap, class Count>
std::int64_t RunPhases(int minPixels, int maxShots, Snap snap, Count count) {
    // The count carries over from the first phase to the second. With maxShots 10, a first phase
    // that never triggers stops after shot 11, and the second still takes its one shot, giving 12.
    std::int64_t shots = 0;
    std::optional<std::int64_t> seen;
    do {
        snap();
        ++shots;
        // Tests whether there is a count at all, not its value: a count of 0 carries on, a refused
        // line ends the call.
        if (!(seen = count())) return 0;
    } while (*seen < minPixels && shots <= maxShots);
    // Starts with a new snapshot because the one that ended the first phase normally still has
    // matches.
    do {
        snap();
        ++shots;
        if (!(seen = count())) return 0;
    } while (*seen != 0 && shots <= maxShots);
    return shots;
}
}  // namespace

template <class Img>
std::int64_t SnapOnSoftTrigger(Camera<ByteImage>& camera, XYCoord c1, XYCoord c2, typename Img::PixelType low,
                               typename Img::PixelType high, int minPixels, Img& image, int maxShots) {
    using T = typename Img::PixelType;
    const std::optional<TriggerLine> line = LineOf(c1, c2);
    if (!line) return 0;
    // Lives outside the callback, so the same image object serves each snapshot.
    ByteImage snapshot;
    return RunPhases(
        minPixels, maxShots,
        [&] {
            camera.SnapShot(snapshot, 0);
            Convert(snapshot, image);
        },
        [&] { return CountOnLine(image, *line, [&](T p) { return low <= p && p <= high; }); });
}

std::int64_t SnapOnSoftTrigger(Camera<RGB888Image>& camera, XYCoord c1, XYCoord c2, RGB888Pixel low,
                               RGB888Pixel high, int minPixels, RGB888Image& image, int maxShots) {
    const std::optional<TriggerLine> line = LineOf(c1, c2);
    if (!line) return 0;
    // The channels are tested separately: with low (100, 0, 0) and high (255, 80, 80), the pixel
    // (200, 50, 90) fails on its third channel.
    const auto within = [&](const RGB888Pixel& p) {
        return low.first <= p.first && p.first <= high.first && low.second <= p.second && p.second <= high.second &&
               low.third <= p.third && p.third <= high.third;
    };
    return RunPhases(
        minPixels, maxShots, [&] { camera.SnapShot(image, 0); }, [&] { return CountOnLine(image, *line, within); });
}

// The template's body is in this source file, so a further image class needs its own line below.
#define KORV_SNAP_ON_SOFT_TRIGGER(Img)                                                                          \
    template std::int64_t SnapOnSoftTrigger<Img>(Camera<ByteImage>&, XYCoord, XYCoord, Img::PixelType,          \
                                                 Img::PixelType, int, Img&, int);
KORV_SNAP_ON_SOFT_TRIGGER(ByteImage)
KORV_SNAP_ON_SOFT_TRIGGER(Int8Image)
KORV_SNAP_ON_SOFT_TRIGGER(Int16Image)
KORV_SNAP_ON_SOFT_TRIGGER(Int32Image)
KORV_SNAP_ON_SOFT_TRIGGER(FloatImage)
KORV_SNAP_ON_SOFT_TRIGGER(DoubleImage)
#undef KORV_SNAP_ON_SOFT_TRIGGER

}  // namespace QZ_Korvcore_V3
