// The parameter rows built from "camera getparamsinfo": the float bounds' rounding, the slider
// positions and labels, the integer centring, the string rows, the saved values, the refusals
// that stop the building, and the camera's values taken back by position.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "frontend/core/cameras/camera_params.h"
#include "frontend/core/util/coords.h"

namespace camera_params_test {

using namespace Korvane;

// The flag chooses the direction: a minimum is rounded away from zero and a maximum toward zero,
// whatever the sign. The size of the number chooses how many decimals are kept.
TEST(FloatParamRow, BoundsRoundedOutwardsThenInwards) {
    struct Case {
        const char* word;
        bool minimum;
        const char* text;
    };
    // 1234.5678 is 1234567.8 thousandths, which a maximum cuts to 1234567 and a minimum raises to
    // 1234568. Values that already fit, such as 0.5, must not move, and no zeros are added to
    // them.
    const Case cases[] = {
        {"-0.123456789", true, "-0.12345679"},  // 8 decimals below 1, away from zero
        {"-0.123456789", false, "-0.12345678"},
        {"0.123456789", true, "0.12345679"},
        {"0.123456789", false, "0.12345678"},
        {"1234.5678", false, "1234.567"},  // 3 decimals from 1 on, toward zero
        {"1234.5678", true, "1234.568"},
        {"-1234.5678", false, "-1234.567"},
        {"-1234.5678", true, "-1234.568"},
        {"0.5", true, "0.5"},
        {"2.3", false, "2.3"},
        {"0", true, "0"},
        {"3000000", true, "3000000"},    // from 2147483.647 on the word stays as given
        {"-5e9", false, "-5e9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundFloatBound(c.word, c.minimum).text, c.text) << c.word << (c.minimum ? " min" : " max");
    }
    // A word that is no number raises an error and is not replaced by a default.
    EXPECT_THROW(RoundFloatBound("low", true), EConvertError);
}

TEST(FloatParamRow, SliderOfAThousandSteps) {
    // The step is (2.3 - 0.5) / 1000 = 0.0018, and the value 1.4 lies 0.9 above the minimum, which
    // makes 500 steps.
    const CameraParamRow row = FloatParamRow("exposure", "1.4", "0.5 2.3");
    EXPECT_EQ(row.rangeLabel, "[0.5 .. 2.3]");
    EXPECT_DOUBLE_EQ(row.step, 0.0018);
    EXPECT_EQ(row.sliderMin, 0);
    EXPECT_EQ(row.sliderMax, 1000);
    EXPECT_EQ(row.position, 500);
    EXPECT_EQ(row.editText, "1.4");
    EXPECT_TRUE(row.showable);

    // The bounds are rounded first, and the label, the minimum and the step all use the rounded
    // numbers. A step taken from the raw words would not match the label.
    const CameraParamRow rounded = FloatParamRow("f", "0", "-0.123456789 1234.5678");
    EXPECT_EQ(rounded.rangeLabel, "[-0.12345679 .. 1234.567]");
    EXPECT_DOUBLE_EQ(rounded.minimum, -0.12345679);
    EXPECT_DOUBLE_EQ(rounded.step, (1234.567 + 0.12345679) / 1000);

    // A value outside the range starts in its middle.
    const CameraParamRow outside = FloatParamRow("f", "7", "0 1");
    EXPECT_EQ(outside.position, 500);
    EXPECT_EQ(outside.editText, "0.5");
    EXPECT_TRUE(outside.showable);
}

// With equal bounds the step is 0, so a position cannot be found by dividing by it. The slider
// gets the single position 0, and the value 3 gives way to the one allowed value, 1.25.
TEST(FloatParamRow, EqualBoundsGiveAnEmptySlider) {
    const CameraParamRow row = FloatParamRow("g", "3", "1.25 1.25");
    EXPECT_EQ(row.sliderMin, 0);
    EXPECT_EQ(row.sliderMax, 0);
    EXPECT_EQ(row.position, 0);
    EXPECT_EQ(row.step, 0);
    EXPECT_EQ(row.editText, "1.25");
    EXPECT_EQ(row.rangeLabel, "[1.25 .. 1.25]");
    EXPECT_TRUE(row.StepsAsInteger());
    // A value or a bound that is no number throws for a float row, whereas an integer row replaces
    // it.
    EXPECT_THROW(FloatParamRow("g", "many", "0 1"), EConvertError);
    EXPECT_THROW(FloatParamRow("g", "0", "0 high"), EConvertError);
}

TEST(FloatParamRow, ADecimalPointInEveryLocale) {
    // A locale with a decimal comma, when the machine has one; the rows must not follow it.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = before != nullptr ? before : "C";
    // The second name is tried when the first is not installed. With neither, the locale stays as
    // it was and the row is checked under that one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                       std::setlocale(LC_NUMERIC, "nl_NL.UTF-8") != nullptr;
    const CameraParamRow row = FloatParamRow("exposure", "1.4", "0.5 2.3");
    // The locale belongs to the whole process, so it is put back before the checks and before
    // later tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(row.rangeLabel, "[0.5 .. 2.3]") << (comma ? "with a decimal comma locale" : "C locale only");
    EXPECT_EQ(row.editText, "1.4");
    EXPECT_EQ(row.position, 500);
}

TEST(IntParamRow, PositionsAndCentring) {
    struct Case {
        const char* value;
        const char* rest;
        int position;
        const char* label;
        bool showable;
    };
    // A value outside the range, or one that is no number, becomes the middle in integer division:
    // 300 in 0 to 255 gives 127, and -9 in -5 to 0 gives -2. The label repeats the bounds as they
    // were written, even a word such as low.
    const Case cases[] = {
        {"42", "0 100", 42, "[0 .. 100]", true},
        {"300", "0 255", 127, "[0 .. 255]", true},
        {"-9", "-5 0", -2, "[-5 .. 0]", true},  // (min + max) / 2 toward zero
        {"x", "0 10", 5, "[0 .. 10]", true},
        {"1", "low 10", 1, "[low .. 10]", true},  // a bound that is no number counts as 0
        {"5", "10 0", 5, "[10 .. 0]", false},   // a maximum below the minimum cannot be shown
    };
    for (const auto& c : cases) {
        const CameraParamRow row = IntParamRow("gain", c.value, c.rest);
        EXPECT_EQ(row.position, c.position) << c.value << " in " << c.rest;
        // The edit shows the value the slider ended on, not the word that was passed in.
        EXPECT_EQ(row.editText, std::to_string(c.position));
        EXPECT_EQ(row.rangeLabel, c.label);
        EXPECT_EQ(row.showable, c.showable);
    }
}

TEST(StringParamRow, FixedValuesAndFreeEntry) {
    // The third argument lists the allowed values, separated by blanks, and becomes the items in
    // the same order.
    const CameraParamRow mode = StringParamRow("mode", "Manual", "Auto Manual Off");
    EXPECT_EQ(mode.items, (std::vector<std::string>{"Auto", "Manual", "Off"}));
    EXPECT_EQ(mode.comboText, "Manual");
    EXPECT_FALSE(mode.freeEntry);
    EXPECT_EQ(mode.rangeLabel, "");
    EXPECT_TRUE(mode.showable);
    // A value not in the line becomes the first allowed value.
    EXPECT_EQ(StringParamRow("mode", "Bright", "Auto Manual Off").comboText, "Auto");
    // A piece of a value passes the substring test but is no item: shown disabled.
    EXPECT_FALSE(StringParamRow("mode", "Man", "Auto Manual Off").showable);

    // The single word <default> in place of a list opens the row to free text, so the value is
    // kept without a check.
    const CameraParamRow label = StringParamRow("label", "anything", "<default>");
    EXPECT_TRUE(label.freeEntry);
    EXPECT_EQ(label.comboText, "anything");
    EXPECT_EQ(label.rangeLabel, "Confirm with enter");
    EXPECT_TRUE(label.showable);

    const CameraParamRow blank = StringParamRow("blank", "", "");
    EXPECT_FALSE(blank.showable) << "no allowed value";
}

// The line is read as alternating names and values. gain occurs twice and the first pair wins, so
// 12 is found and not 99.
TEST(SavedParamLine, FindSavedParamValue) {
    const std::string line = "gain 12 shutter 40 mode Auto gain 99 last";
    EXPECT_EQ(FindSavedParamValue(line, "gain"), "12");
    EXPECT_EQ(FindSavedParamValue(line, "shutter"), "40");
    EXPECT_EQ(FindSavedParamValue(line, "Gain"), "") << "names compare exactly";
    EXPECT_EQ(FindSavedParamValue(line, "last"), "") << "the last word has no value";
    EXPECT_EQ(FindSavedParamValue(line, "12"), "") << "values are not names";
    EXPECT_EQ(FindSavedParamValue("", "gain"), "");
}

// One parameter per line: name, kind, current value, then the bounds or the allowed values. In the
// mode line the first Auto is therefore the current value and the second opens the list.
const char* const kInfo =
    "gain CAM_IntParam 50 0 100\n"
    "shutter CAM_IntParam 7 0 100\n"
    "exposure CAM_FloatParam 0.5 0 1\n"
    "mode CAM_StringParam Auto Auto Manual Off\n"
    "whitebalance CAM_OnePushParam  onepushdummyparam\n";

TEST(BuildParamRows, SavedValuesWinOverTheCamera) {
    std::vector<CameraParamRow> rows;
    // The returned text is the error message, empty on success, while the rows come back through
    // the last argument.
    EXPECT_EQ(BuildParamRows(kInfo, "gain 12 shutter 40", rows), "");
    // Stops the test on a wrong size, because the lines below index all five rows.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].editText, "12");
    EXPECT_EQ(rows[1].editText, "40");
    EXPECT_EQ(rows[2].editText, "0.5") << "a parameter missing from the line keeps the camera's value";
    EXPECT_EQ(rows[3].comboText, "Auto");
    EXPECT_EQ(rows[4].kind, CameraParamKind::OnePush);
    // The rows are joined as name and value pairs in row order. A one-push parameter has no value
    // to keep, so whitebalance is left out.
    EXPECT_EQ(CameraParamRows::ParamValues(rows), "gain 12 shutter 40 exposure 0.5 mode Auto");
    // A saved value outside the range is centred like any other.
    rows.clear();
    // 300 is above 100, so the row starts at (0 + 100) / 2 = 50.
    BuildParamRows(kInfo, "gain 300", rows);
    EXPECT_EQ(rows[0].editText, "50");
}

TEST(BuildParamRows, AnUnknownKindStopsTheBuilding) {
    std::vector<CameraParamRow> rows;
    // Valid lines follow the unknown kind; the single row expected below shows that none of them
    // is built after the stop.
    const std::string answer = std::string("gain CAM_IntParam 50 0 100\nx CAM_Colour 1\n") + kInfo;
    EXPECT_EQ(BuildParamRows(answer, "", rows), "Error in cam init string from server, invalid paramtype:CAM_Colour");
    EXPECT_EQ(rows.size(), 1u) << "the rows built before it stay";
    // The file-list camera answers the name of its last file.
    rows.clear();
    // The second word of a line is taken as the kind, here "snapshots". An answer of one word, as
    // in the next case, leaves the message without a kind.
    EXPECT_EQ(BuildParamRows("no snapshots taken yet", "", rows),
              "Error in cam init string from server, invalid paramtype:snapshots");
    EXPECT_TRUE(rows.empty());
    rows.clear();
    EXPECT_EQ(BuildParamRows("a.qz", "", rows), "Error in cam init string from server, invalid paramtype:");
    rows.clear();
    EXPECT_EQ(BuildParamRows("", "", rows), "");
    EXPECT_TRUE(rows.empty());
}

TEST(BuildParamRows, AtMostAThousandRows) {
    std::string answer;
    // The lines are named p0 to p1002, so three of them lie beyond the limit of 1000 and the last
    // row kept is p999.
    for (int i = 0; i < 1003; ++i) answer += "p" + std::to_string(i) + " CAM_IntParam 1 0 9\n";
    std::vector<CameraParamRow> rows;
    EXPECT_EQ(BuildParamRows(answer, "", rows), CameraParamRows::kTooManyParams);
    EXPECT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows.back().name, "p999");
}

TEST(BuildParamRows, AConversionErrorKeepsTheRowsBuilt) {
    std::vector<CameraParamRow> rows;
    // The value x in the second line throws out of the function. The gain row is already in the
    // caller's vector and stays, and the mode line is not reached.
    EXPECT_THROW(BuildParamRows("gain CAM_IntParam 1 0 9\nf CAM_FloatParam x 0 1\nmode CAM_StringParam a a\n", "", rows),
                 EConvertError);
    EXPECT_EQ(rows.size(), 1u);
}

TEST(CameraParamRows, CameraValuesByPosition) {
    std::vector<CameraParamRow> rows;
    BuildParamRows(kInfo, "", rows);
    // Line by line, the answer is matched to the rows by position, so "whatever" takes the place
    // of shutter and leaves its 7 alone while the later rows still meet their own lines.
    CameraParamRows::ApplyCameraValues(rows, "gain CAM_IntParam 42 0 100\n"
                                       "whatever\n"  // no third word: the row stays
                                       "exposure CAM_FloatParam 0.25 0 1\n"
                                       "mode CAM_StringParam Manual Auto Manual Off\n"
                                       "whitebalance CAM_OnePushParam  onepushdummyparam\n");
    EXPECT_EQ(rows[0].editText, "42");
    EXPECT_EQ(rows[0].position, 42);
    EXPECT_EQ(rows[1].editText, "7");
    EXPECT_EQ(rows[2].editText, "0.25");
    // The range 0 to 1 has a step of 0.001, so 0.25 is position 250.
    EXPECT_EQ(rows[2].position, 250);
    EXPECT_EQ(rows[3].comboText, "Manual");
    for (const auto& row : rows) EXPECT_TRUE(row.showable) << row.name;

    // Values the controls cannot show leave their rows disabled and out of the values sent.
    CameraParamRows::ApplyCameraValues(rows, "gain CAM_IntParam 101 0 100\n"
                                       "shutter CAM_IntParam 3 0 100\n"
                                       "exposure CAM_FloatParam 2 0 1\n"
                                       "mode CAM_StringParam Night Auto Manual Off\n");
    EXPECT_FALSE(rows[0].showable);
    EXPECT_EQ(rows[0].position, 42) << "the slider stays where it was";
    EXPECT_TRUE(rows[1].showable);
    EXPECT_FALSE(rows[2].showable);
    EXPECT_FALSE(rows[3].showable);
    // Three rows cannot be shown and the one-push row carries no value, which leaves shutter alone
    // in the line.
    EXPECT_EQ(CameraParamRows::ParamValues(rows), "shutter 3");
    // A value it can show again brings the row back.
    CameraParamRows::ApplyCameraValues(rows, "gain CAM_IntParam 9 0 100\n");
    EXPECT_TRUE(rows[0].showable);
    EXPECT_EQ(rows[0].position, 9);
}

TEST(CameraParamRows, SliderMovesTheEdit) {
    // The value 0 lies below the range, so the row starts in the middle; the moves below set the
    // position themselves.
    CameraParamRow row = FloatParamRow("e", "0", "0.5 2.3");
    // 0.5 + 250 * 0.0018 = 0.95.
    CameraParamRows::SliderMoved(row, 250);
    EXPECT_EQ(row.editText, "0.95");
    // A position past the end is limited to 1000, so the text stops at the maximum.
    CameraParamRows::SliderMoved(row, 2000);
    EXPECT_EQ(row.position, 1000);
    EXPECT_EQ(row.editText, "2.3");
    CameraParamRow gain = IntParamRow("g", "0", "0 100");
    // An integer row has one position per value, so the position is the text.
    CameraParamRows::SliderMoved(gain, 77);
    EXPECT_EQ(gain.editText, "77");
}

}  // namespace camera_params_test
