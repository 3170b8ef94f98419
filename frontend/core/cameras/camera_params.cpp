/*
 * Turns the server's parameter description into dialog rows and turns rows back into the
 * name/value text that is sent and stored. BuildParamRows cuts the answer into lines, lets a saved
 * value replace the camera's, and hands the rest of each line to the builder for its kind. Later
 * changes come in through ApplyCameraValues and SliderMoved, which keep slider position and edit
 * text together. The showable flag decides whether ParamValues includes a row, so each path that
 * changes a value from the camera sets it again.
 */
#include "frontend/core/cameras/camera_params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/format_general.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

constexpr const char* kDefaultValue = "<default>";
constexpr const char* kConfirmWithEnter = "Confirm with enter";

// A 32-bit integer word; 0 when it is none.
std::int32_t IntWord(const std::string& word) {
    // Parsed in 64 bits first, so a number too large for 32 bits becomes 0 instead of being cut to
    // some other value.
    const std::int64_t value = StrToIntDef(word, 0);
    return value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<std::int32_t>(value);
}

// The slider position of a float value; false when the slider cannot show it.
bool FloatPosition(double value, double minimum, double step, std::int32_t& position) {
    // With a minimum of 0 and a step of 0.01, the value 2.5 gives position 250.
    const double steps = std::nearbyint((value - minimum) / step);
    // Written as a negated test so that NaN, as from 0 / 0 with a zero step, is refused too. The
    // caller's position is left untouched on failure.
    if (!(steps >= 0 && steps <= CameraParamRows::kSliderSteps)) return false;
    position = static_cast<std::int32_t>(steps);
    return true;
}

std::string RangeLabel(const std::string& minText, const std::string& maxText) {
    return "[" + minText + " .. " + maxText + "]";
}

}  // namespace

std::string FindSavedParamValue(const std::string& line, const std::string& name) {
    const std::vector<std::string> words = WordsToStringList(line);
    // Steps by two so that a value that happens to equal a parameter name is not taken for one. An
    // odd last word has no value and is passed over.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        if (words[i] == name) return words[i + 1];
    }
    return "";
}

RoundedBound RoundFloatBound(const std::string& word, bool minimum) {
    RoundedBound bound{StrToFloat(word), word};
    const double m = bound.value;
    // The negated comparison also returns NaN unchanged.
    if (!(std::fabs(m) < 2147483647.0 / 1000)) return bound;
    // Small bounds need the finer scale: at three decimals a minimum of 0.00012 would turn into
    // 0.001.
    const double scale = std::fabs(m) >= 1 ? 1e3 : 1e8;
    // A minimum is rounded away from zero, a maximum toward it: the range never grows past
    // what the camera allows.
    const bool up = (m >= 0) == minimum;
    // A minimum of 1.2341 becomes ceil(1234.1) / 1000 = 1.235, and a maximum of 1.2349 becomes
    // floor(1234.9) / 1000 = 1.234.
    bound.value = (up ? std::ceil(m * scale) : std::floor(m * scale)) / scale;
    bound.text = FormatGeneral(bound.value, 8);
    return bound;
}

CameraParamRow IntParamRow(const std::string& name, const std::string& value, std::string rest) {
    CameraParamRow row;
    row.kind = CameraParamKind::Int;
    row.name = name;
    const std::string minWord = RemoveFirstWord(rest);
    const std::string maxWord = RemoveFirstWord(rest);
    row.sliderMin = IntWord(minWord);
    row.sliderMax = IntWord(maxWord);
    // The fallback lies below any 32-bit minimum, so a word that is no number fails the range test
    // and gets the middle of the range.
    const std::int64_t v = StrToIntDef(value, std::numeric_limits<std::int64_t>::min());
    if (v >= row.sliderMin && v <= row.sliderMax) {
        row.position = static_cast<std::int32_t>(v);
    } else {
        // The sum is made in 64 bits because two large 32-bit bounds could overflow. For 0 to 255
        // the middle is 127.
        row.position = static_cast<std::int32_t>((std::int64_t{row.sliderMin} + row.sliderMax) / 2);
    }
    row.showable = row.sliderMin <= row.sliderMax;
    row.editText = std::to_string(row.position);
    row.rangeLabel = RangeLabel(minWord, maxWord);
    return row;
}

CameraParamRow FloatParamRow(const std::string& name, const std::string& value, std::string rest) {
    CameraParamRow row;
    row.kind = CameraParamKind::Float;
    row.name = name;
    const std::string minWord = RemoveFirstWord(rest);
    const std::string maxWord = RemoveFirstWord(rest);
    const RoundedBound low = RoundFloatBound(minWord, true);
    // Equal words must share one result. Rounded separately, 1.2345 would give a minimum of 1.235
    // and a maximum of 1.234, a reversed range.
    const RoundedBound high = maxWord == minWord ? low : RoundFloatBound(maxWord, false);
    const double m = low.value, top = high.value;
    double v = StrToFloat(value);
    // The negated test sends NaN to the middle of the range as well.
    if (!(v >= m && v <= top)) v = (m + top) / 2;
    row.minimum = m;
    row.maximum = top > m ? top : m;
    row.step = top > m ? (top - m) / CameraParamRows::kSliderSteps : 0;
    // The difference of two huge bounds can overflow to infinity; the step then falls back to 0,
    // which also avoids meaningless positions below.
    if (!std::isfinite(row.step)) {
        row.step = 0;
        row.showable = false;
    }
    row.sliderMin = 0;
    row.sliderMax = row.step > 0 ? CameraParamRows::kSliderSteps : 0;
    if (row.step > 0 && !FloatPosition(v, m, row.step, row.position)) row.showable = false;
    // The text is computed from the position, not from the value, so edit and slider agree: in 0
    // to 10 a value of 2.503 sits at position 250 and shows as 2.5.
    row.editText = FormatGeneral(row.position * row.step + m, 15);
    row.rangeLabel = RangeLabel(low.text, high.text);
    return row;
}

CameraParamRow StringParamRow(const std::string& name, const std::string& value, const std::string& rest) {
    CameraParamRow row;
    row.kind = CameraParamKind::String;
    row.name = name;
    row.items = WordsToStringList(rest);
    row.freeEntry = !row.items.empty() && row.items.front() == kDefaultValue;
    row.comboText = value;
    if (!row.freeEntry && !row.items.empty() && rest.find(value) == std::string::npos) row.comboText = row.items.front();
    if (row.freeEntry) row.rangeLabel = kConfirmWithEnter;
    // Here the text has to equal a whole allowed word, unless the row takes free entries.
    row.showable = row.freeEntry || std::find(row.items.begin(), row.items.end(), row.comboText) != row.items.end();
    return row;
}

CameraParamRow OnePushParamRow(const std::string& name) {
    CameraParamRow row;
    row.kind = CameraParamKind::OnePush;
    row.name = name;
    return row;
}

std::string BuildParamRows(std::string answer, const std::string& savedLine, std::vector<CameraParamRow>& rows) {
    while (!Trim(answer).empty()) {
        std::string line = RemoveFirstLine(answer);
        // Tested before the row is added, so 1000 rows are accepted and the next line stops the
        // building.
        if (rows.size() >= CameraParamRows::kMaxRows) return CameraParamRows::kTooManyParams;
        const std::string name = RemoveFirstWord(line);
        const std::string kind = RemoveFirstWord(line);
        // Name, kind and value are cut off in this order; what remains in the line is the range or
        // the allowed words that the row builders expect.
        std::string value = RemoveFirstWord(line);
        const bool valued = kind == "CAM_IntParam" || kind == "CAM_FloatParam" || kind == "CAM_StringParam";
        if (valued) {
            const std::string saved = FindSavedParamValue(savedLine, name);
            // An empty result means that nothing was saved for this name, and the camera's own
            // value stands.
            if (!saved.empty()) value = saved;
        }
        if (kind == "CAM_IntParam") {
            rows.push_back(IntParamRow(name, value, line));
        } else if (kind == "CAM_FloatParam") {
            rows.push_back(FloatParamRow(name, value, line));
        } else if (kind == "CAM_StringParam") {
            rows.push_back(StringParamRow(name, value, line));
        } else if (kind == "CAM_OnePushParam") {
            rows.push_back(OnePushParamRow(name));
        } else {
            return CameraParamRows::kInvalidParamType + kind;
        }
    }
    return "";
}

std::string CameraParamRows::ParamValues(const std::vector<CameraParamRow>& rows) {
    std::string values;
    for (const auto& row : rows) {
        // One-push rows have no value, and a name without one would shift all the pairs after it.
        if (!row.showable || row.kind == CameraParamKind::OnePush) continue;
        values += " " + row.name + " " + (row.kind == CameraParamKind::String ? row.comboText : row.editText);
    }
    return Trim(values);
}

void CameraParamRows::ApplyCameraValues(std::vector<CameraParamRow>& rows, std::string answer) {
    for (auto& row : rows) {
        // One line is consumed for each row, even for a one-push row, because rows and lines are
        // matched by order alone.
        const std::string v = GetNthWord(3, RemoveFirstLine(answer));
        if (v.empty()) continue;
        if (row.kind == CameraParamKind::String) {
            row.comboText = v;
            row.showable = row.freeEntry || std::find(row.items.begin(), row.items.end(), v) != row.items.end();
        } else if (row.IsSlider()) {
            row.editText = v;
            if (row.StepsAsInteger()) {
                const std::int32_t position = IntWord(v);
                // Set in both directions: a row disabled by an earlier value becomes usable again
                // once the camera reports one that fits.
                row.showable = position >= row.sliderMin && position <= row.sliderMax;
                if (row.showable) row.position = position;
            } else {
                // The edit keeps the camera's exact word while the slider goes to the nearest
                // step; when the value does not fit, the old position stays.
                row.showable = FloatPosition(StrToFloat(v), row.minimum, row.step, row.position);
            }
        }
    }
}

void CameraParamRows::SliderMoved(CameraParamRow& row, std::int32_t position) {
    // std::clamp needs a lower bound not above the upper one, so a reversed integer range is
    // reduced to its minimum.
    row.position = std::clamp(position, row.sliderMin, std::max(row.sliderMin, row.sliderMax));
    row.editText = row.StepsAsInteger() ? std::to_string(row.position)
                                        : FormatGeneral(row.position * row.step + row.minimum, 15);
}

}  // namespace Korvane
