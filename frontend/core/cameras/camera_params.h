#pragma once
// The parameter rows of the camera set-up dialog, built from the answer of
// "camera getparamsinfo <camera>": a slider with an edit for integer and float parameters, a
// combo box for string parameters (a free entry when the first allowed value is "<default>"),
// a button for one-push parameters. The rows hold what the controls show; the dialog sends
// their changes. Numbers are written and read with a decimal point in any locale.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

enum class CameraParamKind { Int, Float, String, OnePush };

struct CameraParamRow {
    CameraParamKind kind = CameraParamKind::Int;
    std::string name;        // as the server gave it; the name sent in commands
    std::string rangeLabel;  // "[<min> .. <max>]", "Confirm with enter", or empty
    // Slider rows (integer and float).
    std::int32_t sliderMin = 0, sliderMax = 0, position = 0;
    std::string editText;
    // Float rows: the rounded minimum and maximum and the slider's step, 0 for the others. The
    // maximum is the minimum + 1000 steps, kept as rounded so the top value is not lost to the
    // arithmetic of the steps.
    double minimum = 0, maximum = 0, step = 0;
    // String rows.
    std::vector<std::string> items;
    std::string comboText;
    bool freeEntry = false;  // the first allowed value is "<default>"
    // False when the row's controls cannot show its values (an integer maximum below its
    // minimum, a string parameter without allowed values, a value outside the slider): the row
    // is shown disabled and sends nothing.
    bool showable = true;

    bool IsSlider() const { return kind == CameraParamKind::Int || kind == CameraParamKind::Float; }
    // A slider row whose step is 0 takes values back as an integer row does.
    bool StepsAsInteger() const { return kind == CameraParamKind::Int || step == 0; }
};

// The value word after the first name word equal to `name` (compared exactly) when the line is
// read as name/value pairs; empty when the name does not occur or is the last word.
std::string FindSavedParamValue(const std::string& line, const std::string& name);

// A float bound rounded to 3 decimals (|v| >= 1) or 8 (below), away from zero for a minimum and
// toward zero for a maximum, and its text in the general format of 8 significant digits;
// magnitudes from 2147483.647 on stay as given. A word that is no number raises EConvertError.
struct RoundedBound {
    double value = 0;
    std::string text;
};
RoundedBound RoundFloatBound(const std::string& word, bool minimum);

CameraParamRow IntParamRow(const std::string& name, const std::string& value, std::string rest);
CameraParamRow FloatParamRow(const std::string& name, const std::string& value, std::string rest);
CameraParamRow StringParamRow(const std::string& name, const std::string& value, const std::string& rest);
CameraParamRow OnePushParamRow(const std::string& name);

// Appends the rows of an answer of "camera getparamsinfo", values from the saved parameter line
// taking the place of the camera's. A kind word the dialog does not know, and a parameter
// beyond the 1000th, stop the building: the rows built so far stay and the result tells why
// (empty when all was built). A float word that is no number raises EConvertError, the rows
// built before it kept.
std::string BuildParamRows(std::string answer, const std::string& savedLine, std::vector<CameraParamRow>& rows);

class CameraParamRows {
public:
    static constexpr std::size_t kMaxRows = 1000;
    static constexpr int kSliderSteps = 1000;
    static constexpr const char* kInvalidParamType = "Error in cam init string from server, invalid paramtype:";
    static constexpr const char* kTooManyParams = "Error in cam init string from server, more than 1000 parameters";

    // "<name> <value> ..." of the integer, float and string rows the controls can show.
    static std::string ParamValues(const std::vector<CameraParamRow>& rows);
    // The values of "camera getparamsinfofromcamera", matched to the rows by position: the
    // third word of each line; a line without one leaves its row alone. A float value that is
    // no number raises EConvertError.
    static void ApplyCameraValues(std::vector<CameraParamRow>& rows, std::string answer);
    // A slider at `position`: the edit shows what it stands for.
    static void SliderMoved(CameraParamRow& row, std::int32_t position);
};

}  // namespace Korvane
