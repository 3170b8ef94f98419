/*
 * Treats a mask as text and does the arithmetic of its grid, so a dialog can resize, toggle and
 * label cells without a matrix type. The text is split into words, changed as a list and joined
 * again. Sizes and origins go through spin edit setters that clamp first and then report whether
 * the value moved; a dialog hangs its follow-up work on that answer. The combo box helpers keep
 * index and text in step.
 */
#include "frontend/core/masks/mask_values.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::vector<std::string> ValueWords(const std::string& values) { return WordsToStringList(values); }

std::string ValuesText(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += word + " ";
    return text;
}

// Words keep their place in the list, not their row and column: "1 2 3 4" as a 2 x 2 mask widened
// to 2 x 3 becomes the rows "1 2 3" and "4 0 0". A negative count gives an empty text.
std::string ReflowValues(const std::string& values, int count) {
    std::vector<std::string> words = ValueWords(values);
    words.resize(static_cast<std::size_t>(std::max(count, 0)), "0");
    return ValuesText(words);
}

std::string RepeatedValues(const std::string& word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += word + " ";
    return text;
}

int CellCount(int height, int width) {
    if (height < 1 || width < 1) return 0;
    // The product is formed in 64 bits and then capped, so 50000 x 50000 gives INT_MAX where an
    // int would overflow.
    const std::int64_t cells = std::int64_t{height} * width;
    return static_cast<int>(std::min<std::int64_t>(cells, INT_MAX));
}

// With origin 1, columns 1, 2 and 3 show -1, 0 and 1. The 64-bit subtraction holds for extreme
// origins too.
std::string OffsetHeader(int index, int origin) { return std::to_string(std::int64_t{index} - 1 - origin); }

std::string MaskHeader(int column, int row, int orgX, int orgY) {
    if (row == 0 && column > 0) return OffsetHeader(column, orgX);
    if (column == 0 && row > 0) return OffsetHeader(row, orgY);
    return {};
}

std::string MaskFields(int height, int width, int orgX, int orgY, const std::string& values) {
    return std::to_string(height) + " " + std::to_string(width) + " " + std::to_string(orgX) + " " +
           std::to_string(orgY) + " " + values;
}

// An even size takes the lower middle: 5 gives 2, 4 gives 1. Size 0 gives 0, since the division
// truncates towards zero.
int CentredOrigin(int size) { return (size - 1) / 2; }

std::string LowerCase(std::string text) {
    // tolower is undefined for negative values other than EOF, so the character is made unsigned
    // first.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int IntWordOr(const std::string& word, int fallback) {
    const std::int64_t value = StrToIntDef(word, fallback);
    // A number that does not fit an int gives the fallback; it is not cut to the nearest limit.
    return value < INT_MIN || value > INT_MAX ? fallback : static_cast<int>(value);
}

bool SetSpinValue(SpinEditModel& spin, int value) {
    // Equal limits mean no range at all. The inner min keeps the bounds of clamp in order when the
    // limits are reversed: 5 and 3 pin the value to 3.
    if (spin.minValue != spin.maxValue) value = std::clamp(value, std::min(spin.minValue, spin.maxValue), spin.maxValue);
    if (value == spin.value) return false;
    spin.value = value;
    return true;
}

void LimitSizeRange(SpinEditModel& spin) {
    spin.minValue = std::clamp(spin.minValue, 0, kMaxMaskSide);
    // The minimum is settled first because it is the lower bound here: limits 2000 and 10 become
    // 1000 and 1000.
    spin.maxValue = std::clamp(spin.maxValue, spin.minValue, kMaxMaskSide);
    spin.value = std::clamp(spin.value, spin.minValue, spin.maxValue);
}

// The extra clamp matters when both limits are equal, as SetSpinValue then applies none.
bool SetSizeValue(SpinEditModel& spin, int value) { return SetSpinValue(spin, std::clamp(value, 0, kMaxMaskSide)); }

int ReadSpinRange(const TInitFile& ini, const std::string& section, const char* key, SpinEditModel& spin, bool size) {
    SpinEditModel read;
    ini.ReadSpinEdit(read, section, key);
    // Only the range is stored. Storing the value as well would make the caller's setter see no
    // change and skip its handler.
    spin.minValue = read.minValue;
    spin.maxValue = read.maxValue;
    if (size) LimitSizeRange(spin);
    return read.value;
}

void WriteGeometry(TInitFile& ini, const std::string& section, const SpinEditModel& height, const SpinEditModel& width,
                   const SpinEditModel& orgX, const SpinEditModel& orgY) {
    ini.WriteSpinEdit(height, section, "height");
    ini.WriteSpinEdit(width, section, "width");
    ini.WriteSpinEdit(orgX, section, "orgx");
    ini.WriteSpinEdit(orgY, section, "orgy");
}

bool SelectComboIndex(ComboBoxModel& box, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= box.items.size() || index == box.itemIndex) return false;
    box.itemIndex = index;
    box.text = box.items[static_cast<std::size_t>(index)];
    return true;
}

bool SelectComboText(ComboBoxModel& box, const std::string& text) {
    const auto at = std::find(box.items.begin(), box.items.end(), text);
    const int index = at == box.items.end() ? -1 : static_cast<int>(at - box.items.begin());
    // Only the index decides what counts as a change; with duplicate items the first match is
    // taken.
    const bool changed = index != box.itemIndex;
    box.itemIndex = index;
    box.text = index < 0 ? std::string() : box.items[static_cast<std::size_t>(index)];
    return changed;
}

void SelectComboTextOrFirst(ComboBoxModel& box, const std::string& text) {
    SelectComboText(box, text);
    if (box.itemIndex < 0 && !box.items.empty()) {
        box.itemIndex = 0;
        box.text = box.items[0];
    }
}

bool CellSet(const std::string& values, int index) {
    const std::vector<std::string> words = ValueWords(values);
    return index >= 0 && static_cast<std::size_t>(index) < words.size() && words[static_cast<std::size_t>(index)] != "0";
}

std::string ToggleCell(const std::string& values, int index, int count) {
    // Reflowing first gives a short text its missing cells: "1 0" with index 3 and count 4 becomes
    // "1 0 0 0", then "1 0 0 1". An index outside the cells returns the reflowed text untoggled.
    std::vector<std::string> words = ValueWords(ReflowValues(values, count));
    if (index < 0 || static_cast<std::size_t>(index) >= words.size()) return ValuesText(words);
    std::string& word = words[static_cast<std::size_t>(index)];
    word = word == "0" ? "1" : "0";
    return ValuesText(words);
}

}  // namespace Korvane
