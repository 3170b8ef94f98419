#include "core/mask_offsets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

namespace {

// Positions and sizes are worked out in 64 bits and saturated to int. Where the mask fits the
// image every result lies in the int range. For a mask (with its origin inside) taller than the
// image first > last holds after saturation too; one only wider has lastColumn < 0.
int Saturated(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

void MaskBase::InitMaskOffsetTab(std::int32_t imageWidth, std::vector<int>& table) const {
    if (orgX < 0 || orgX >= width || orgY < 0 || orgY >= height)
        RaiseOrDefer("InitMaskOffsetTab", "origin of mask is outside of mask");
    table.resize(static_cast<std::size_t>(std::max(size, 0)));
    std::size_t i = 0;
    for (std::int64_t y = 0; y < height && i < table.size(); ++y)
        for (std::int64_t x = 0; x < width && i < table.size(); ++x)
            // Beyond the int range only where the mask is larger than the image, which no
            // scan range reaches; the conversion keeps the low bits there.
            table[i++] = static_cast<int>((y - orgY) * imageWidth + (x - orgX));
}

void MaskBase::GetScanRange(std::int32_t imageHeight, std::int32_t imageWidth, int& first, int& last,
                            int& lastColumn, int& rowSkip) const {
    const std::int64_t h = imageHeight, w = imageWidth;
    first = Saturated(w * orgY + orgX);
    last = Saturated(w * (h - height + orgY + 1) + orgX - width);
    lastColumn = Saturated(w - width);
    rowSkip = Saturated(std::int64_t{width} - 1);
}

int RemoveZeroOffsets(int count, std::vector<int>& table) {
    const std::size_t considered = std::min(static_cast<std::size_t>(std::max(count, 0)), table.size());
    std::vector<int> kept;
    kept.reserve(considered);
    for (std::size_t i = 0; i < considered; ++i)
        if (table[i] != 0) kept.push_back(table[i]);
    table = std::move(kept);
    return static_cast<int>(table.size());
}

HeightWidth EdgeMaskFilterHW(const Image& image, FixEdge edge, const MaskBase& mask) {
    switch (edge) {
        case EdgeCopy:
        case EdgeZero:
        case EdgeExtend:
            return image.GetHeightWidth();
        case EdgeRemove:
            return {Saturated(std::int64_t{image.GetHeight()} - mask.height + 1),
                    Saturated(std::int64_t{image.GetWidth()} - mask.width + 1)};
    }
    RaiseOrDefer("EdgeMaskFilterHW", "Invalid operand edge");
    return {0, 0};
}

}  // namespace QZ_Korvcore_V3
