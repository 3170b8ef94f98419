#include "core/mask.h"

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <string>
#include <utility>

#include "base/error.h"
#include "core/pixel_text.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kMaskOperation = "Mask";

// Whether a cell takes part after compaction: a NaN does, a negative zero does not.
template <class T>
bool IsNonZero(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) return v != 0;
    else if constexpr (requires { v.imag(); }) return v.real() != 0 || v.imag() != 0;
    else return v.first != 0 || v.second != 0 || v.third != 0;
}

// The reason a mask of height x width may not be built, or an empty text when it may.
std::string SizeRefusal(std::int64_t height, std::int64_t width, std::int64_t smallest) {
    const std::string sizeText = std::to_string(height) + " x " + std::to_string(width);
    if (height < smallest || width < smallest)
        return "mask height and width must be >= " + std::to_string(smallest) + ", not " + sizeText;
    if (height * width > MaxMaskCells)
        return "mask of " + sizeText + " cells is too large (at most " + std::to_string(MaxMaskCells) + " cells)";
    return {};
}

void SetGeometry(MaskBase& mask, std::int32_t height, std::int32_t width, std::int32_t orgX, std::int32_t orgY) {
    mask.height = height;
    mask.width = width;
    mask.size = height * width;  // within MaxMaskCells: checked by every caller
    mask.orgX = orgX;
    mask.orgY = orgY;
}

bool CellInMask(const MaskBase& mask, std::int32_t x, std::int32_t y, const char* operation) {
    if (x < 0 || x >= mask.width) {
        RaiseOrDefer(operation, "x not in mask");
        return false;
    }
    if (y < 0 || y >= mask.height) {
        RaiseOrDefer(operation, "y not in mask");
        return false;
    }
    return true;
}

// What GetMaskValue hands out when its error is deferred: no cell of any mask.
template <class T>
T& NoCell() {
    static thread_local T scratch{};
    scratch = T{};
    return scratch;
}

// The cells that both the values and the offset table cover.
std::size_t CoveredCells(std::int32_t size, std::size_t nrValues, std::size_t nrOffsets) {
    return std::min({static_cast<std::size_t>(std::max(size, 0)), nrValues, nrOffsets});
}

void MarkFailed(std::istream& is) {
    try {
        is.setstate(std::ios::failbit);
    } catch (const std::ios_base::failure&) {
        // the bit is set; the refusal is the error to report
    }
}

}  // namespace

template <class T>
Mask<T>::Mask(std::int32_t height, std::int32_t width, T value)
    requires(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>)
{
    const std::string refusal = SizeRefusal(height, width, 0);
    if (!refusal.empty()) {
        RaiseOrDefer(kMaskOperation, refusal);
        return;
    }
    SetGeometry(*this, height, width, width / 2, height / 2);
    values.assign(static_cast<std::size_t>(size), value);
}

template <class T>
Mask<T>::Mask(std::int32_t height, std::int32_t width)
    requires std::is_same_v<T, double>
    : Mask(height, width, 0.0) {}

template <class T>
Mask<T>::Mask(std::int32_t height, std::int32_t width, std::int32_t orgX, std::int32_t orgY, std::vector<int> cells)
    requires std::is_same_v<T, int>
{
    Set(height, width, orgX, orgY, std::move(cells));
}

template <class T>
void Mask<T>::Set(std::int32_t height, std::int32_t width, std::int32_t orgX, std::int32_t orgY,
                  std::vector<int> cells)
    requires std::is_same_v<T, int>
{
    std::string refusal = SizeRefusal(height, width, 0);
    if (refusal.empty() && static_cast<std::int64_t>(cells.size()) != std::int64_t{height} * width)
        refusal = "number of values (" + std::to_string(cells.size()) + ") does not match height x width";
    if (!refusal.empty()) {
        RaiseOrDefer(kMaskOperation, refusal);
        return;
    }
    SetGeometry(*this, height, width, orgX, orgY);
    values = std::move(cells);
}

template <class T>
void Mask<T>::SetMaskValue(std::int32_t x, std::int32_t y, const T& value) {
    if (CellInMask(*this, x, y, "SetMaskValue")) values[static_cast<std::size_t>(y) * width + x] = value;
}

template <class T>
T& Mask<T>::GetMaskValue(std::int32_t x, std::int32_t y) {
    if (!CellInMask(*this, x, y, "GetMaskValue")) return NoCell<T>();
    return values[static_cast<std::size_t>(y) * width + x];
}

template <class T>
const T& Mask<T>::GetMaskValue(std::int32_t x, std::int32_t y) const {
    if (!CellInMask(*this, x, y, "GetMaskValue")) return NoCell<T>();
    return values[static_cast<std::size_t>(y) * width + x];
}

template <class T>
int Mask<T>::CompactOffsets(std::vector<int>& table) const
    requires std::is_same_v<T, int>
{
    const std::size_t cells = CoveredCells(size, values.size(), table.size());
    std::vector<int> kept;
    kept.reserve(cells);
    for (std::size_t i = 0; i < cells; ++i)
        if (values[i] != 0) kept.push_back(table[i]);
    table = std::move(kept);
    return static_cast<int>(table.size());
}

template <class T>
int Mask<T>::CompactOffsetsAndValues(std::vector<int>& table) {
    const std::size_t cells = CoveredCells(size, values.size(), table.size());
    std::vector<int> keptOffsets;
    keptOffsets.reserve(cells);
    std::vector<T> keptValues(values.size());
    for (std::size_t i = 0; i < cells; ++i) {
        if (!IsNonZero(values[i])) continue;
        keptValues[keptOffsets.size()] = values[i];
        keptOffsets.push_back(table[i]);
    }
    table = std::move(keptOffsets);
    values = std::move(keptValues);
    return static_cast<int>(table.size());
}

template <class T>
std::istream& operator>>(std::istream& is, Mask<T>& mask) {
    std::int32_t height = 0, width = 0, orgX = 0, orgY = 0;
    if (!(is >> height >> width >> orgX >> orgY)) return is;
    // A height or width of 0 gives a mask without cells, which the operations refuse in their
    // own name.
    const std::string refusal = SizeRefusal(height, width, 0);
    if (!refusal.empty()) {
        MarkFailed(is);
        RaiseOrDefer(kMaskOperation, refusal);
        return is;
    }
    // The values grow with what the stream really holds, so a large header followed by a few
    // values costs little; the mask changes only once every value has been read.
    const std::int64_t cells = std::int64_t{height} * width;
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(std::min<std::int64_t>(cells, 4096)));
    for (std::int64_t i = 0; i < cells; ++i) {
        T value{};
        ReadPixelValue(is, value);
        if (is.fail()) return is;
        values.push_back(value);
    }
    SetGeometry(mask, height, width, orgX, orgY);
    mask.values = std::move(values);
    return is;
}

#define KORV_INSTANTIATE_MASK(T) \
    template class Mask<T>;      \
    template std::istream& operator>>(std::istream&, Mask<T>&);
KORV_FOR_EACH_MASK_TYPE(KORV_INSTANTIATE_MASK)
#undef KORV_INSTANTIATE_MASK

}  // namespace QZ_Korvcore_V3
