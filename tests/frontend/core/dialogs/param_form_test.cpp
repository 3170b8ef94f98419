/*
 * Checks the parameter dialogs from their description to the command words they yield.
 * ShowParamForm builds rows from the lines of an initialisation section, hands the form to
 * ParamViews and, after OK, returns the values and stores them as the next defaults. EditCmdLine
 * does the same starting from an existing command line, and ShowDialogFromText takes the whole
 * description as text. ScriptedDialog plays the user, while errors are read from the shell or, for
 * inline dialogs, caught as EScript.
 */
#include <gtest/gtest.h>

#include <functional>

#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/script/script_error.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using Strings = std::vector<std::string>;

// A dialog that keeps what it was shown, lets the test type into it, and answers OK or Cancel.
class ScriptedDialog : public ParamViews {
public:
    // The typing works on the caller's form, so its changes count as user input. The copy is taken
    // afterwards: seen holds the form as it was left, and stays readable once the caller's form is
    // gone.
    bool ShowModal(ParamForm& form) override {
        ++shown;
        if (typing) typing(form);
        seen = form;
        return confirm;
    }
    int shown = 0;
    bool confirm = true;
    std::function<void(ParamForm&)> typing;
    ParamForm seen;
};

// Tests address these lines by index: the parameter lines are 6 to 11, the spin edit is 8. Each
// starts with the kind of row and its label, which needs quotes if it contains a space. [after]
// shows that reading stops at the empty line.
Strings ZoomSection() {
    return {"[zoom]",
            "menu=GeometryMenu",
            "caption=&Zoom image",
            "help=77",
            "command=zoom",
            "paramform=varparam",
            "selectedimage Source",
            "genimagename Destination",
            "spinedit \"Zoom factor\" 2 1 16",
            "combobox Interpolation nearest nearest linear",
            "editbox Border 5 GridTool,1,x",
            "checklistbox Axes y | x y z",
            "",
            "[after]",
            "command=x",
            ""};
}

// A new name is the base with "_1" added, so pic gives pic_1. There is a second image but no
// third, which the case with "3rdselected" relies on.
ParamContext Windows() {
    ParamContext context;
    context.activeImage = "pic";
    context.secondImage = "second";
    context.newImageName = [](const std::string& base) { return base + "_1"; };
    return context;
}

TEST(FeParamForm, RowsAreBuiltFromTheParameterLines) {
    IniLines file(ZoomSection());
    RecordingShell shell;
    ScriptedDialog dialog;
    std::string values;
    ASSERT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "zoom", Windows(), values));
    const auto& form = dialog.seen;
    // The "&" that marks the shortcut letter in the menu caption is dropped for the dialog title.
    EXPECT_EQ(form.caption, "Zoom image");
    EXPECT_EQ(form.helpContext, 77);
    ASSERT_EQ(form.rows.size(), 6u);
    EXPECT_EQ(form.rows[0].text, "pic");
    EXPECT_EQ(form.rows[1].text, "pic_1");
    EXPECT_EQ(form.rows[2].label, "Zoom factor");
    EXPECT_EQ(form.rows[2].kind, ParamKind::SpinEdit);
    EXPECT_EQ(form.rows[2].value, 2);
    EXPECT_EQ(form.rows[2].maxValue, 16);
    EXPECT_EQ(form.rows[3].items, (Strings{"nearest", "linear"}));
    EXPECT_EQ(form.rows[4].locator, "GridTool,1,x");
    EXPECT_EQ(form.rows[5].items, (Strings{"x", "y", "z"}));
    EXPECT_EQ(form.rows[5].checked, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(form.RowCount(), 9);  // the check list box reserves three rows
    // Five single rows stand above the check list, so 150 means 30 for each row.
    EXPECT_EQ(form.RowTop(5), 150);
    // The values follow the order of the rows, separated by single spaces. Of the check list only
    // the checked items appear.
    EXPECT_EQ(values, "pic pic_1 2 nearest 5 y");
    EXPECT_TRUE(shell.errors.empty());
}

TEST(FeParamForm, TheFilledFormGivesTheCommandWordsAndTheNextDefaults) {
    IniLines file(ZoomSection());
    RecordingShell shell;
    ScriptedDialog dialog;
    // Checked items come out in the order of the list, so x and z give "x z". The quotes typed
    // around the image name are passed on, which keeps "big zoom" one word of the command.
    dialog.typing = [](ParamForm& form) {
        form.rows[1].text = "\"big zoom\"";
        form.rows[2].SetValue(500);  // clamped to the maximum at once
        form.rows[3].text = "linear";
        form.rows[5].checked = {true, false, true};
    };
    std::string values;
    ASSERT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "zoom", Windows(), values));
    EXPECT_EQ(values, "pic \"big zoom\" 16 linear 5 x z");
    // The file takes over the new values but keeps limits, items and locator. The two image lines
    // stay as they were, because their names come from the windows each time.
    Strings lines;
    for (int i = 6; i < 12; ++i) lines.push_back(file.Ini().GetLine(i));
    EXPECT_EQ(lines, (Strings{"selectedimage Source", "genimagename Destination",
                              "spinedit \"Zoom factor\" 16 1 16", "combobox Interpolation linear nearest linear",
                              "editbox Border 5 GridTool,1,x", "checklistbox Axes x z | x y z"}));
}

TEST(FeParamForm, ImageNamesFollowTheWindows) {
    IniLines file({"[op]", "paramform=varparam", "selectedimage A", "2ndselected B", "genimagename C", ""});
    RecordingShell shell;
    ScriptedDialog dialog;
    std::string values;

    // With a script window active no image is needed: every image row gets the same placeholder,
    // to be replaced in the script text.
    ParamContext script;
    script.scriptWindowActive = true;
    ASSERT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "op", script, values));
    EXPECT_EQ(values, "<imageName> <imageName> <imageName>");

    ParamContext none;  // no image window, no second image
    EXPECT_FALSE(ShowParamForm(shell, dialog, file.Ini(), "op", none, values));
    // The missing first image does not end the checks, so the missing second one is reported in
    // the same call. The dialog count remains at 1 from the script case.
    EXPECT_EQ(shell.errors, (Strings{"operation valid only for images", "no image selected", "no 2nd image is selected"}));
    EXPECT_EQ(dialog.shown, 1);
}

TEST(FeParamForm, ErrorsOfTheFileEndTheUseWithoutADialog) {
    // Six check lists of four rows each make 24, and the two edit boxes bring it to 26, one above
    // the limit.
    Strings tooMany = {"[big]", "paramform=varparam"};
    for (int i = 0; i < 6; ++i) tooMany.push_back("checklistbox L" + std::to_string(i) + " | a b");
    tooMany.push_back("editbox last 1");
    tooMany.push_back("editbox beyond 2");
    tooMany.push_back("");
    struct Case {
        Strings lines;
        const char* section;
        Strings errors;
    };
    const Case cases[] = {
        {{"[op]", "command=x", ""}, "op", {"Error in initialisation file: no paramform found for command: op"}},
        {{"[op]", "paramform=varparam", "editbox a 1", "slider b 2", ""},
         "op",
         {"Error in initialisation file: invalid paramtype at line 4 :slider b 2"}},
        {{"[op]", "paramform=varparam", "3rdselected c", ""}, "op", {"no 3rd image is selected"}},
        {tooMany, "big", {"Error in initialisation file: more than 25 parameter rows for command: big"}},
    };
    for (const auto& c : cases) {
        IniLines file(c.lines);
        RecordingShell shell;
        ScriptedDialog dialog;
        std::string values = "old";
        EXPECT_FALSE(ShowParamForm(shell, dialog, file.Ini(), c.section, Windows(), values));
        EXPECT_EQ(shell.errors, c.errors);
        EXPECT_EQ(dialog.shown, 0);
    }
}

// The limit of 25 is itself allowed. Only seven controls are on the form, so counting controls
// instead of reserved rows would not reach it.
TEST(FeParamForm, RowLimitCountsReservedRows) {
    // Six check list boxes take 24 rows: one more row fits, two do not.
    Strings lines = {"[fits]", "paramform=varparam"};
    for (int i = 0; i < 6; ++i) lines.push_back("checklistbox L | a b");
    lines.push_back("editbox last 1");
    lines.push_back("");
    IniLines file(lines);
    RecordingShell shell;
    ScriptedDialog dialog;
    std::string values;
    EXPECT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "fits", Windows(), values));
    EXPECT_EQ(dialog.seen.RowCount(), 25);
}

TEST(FeParamForm, SpecialRowsAndEmptyForms) {
    IniLines file({"[none]", "paramform=varparam", "", "[list]", "paramform=varparam", "checklistbox L a b", "",
                   "[edits]", "paramform=varparam", "editbox [x] 7", "editbox y 8", "editbox [z] 9 Tool,1,x", ""});
    RecordingShell shell;
    ScriptedDialog dialog;
    std::string values = "old";
    // No parameter lines: true, empty values, no dialog.
    EXPECT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "none", Windows(), values));
    // The old content is cleared, so a caller does not append values of an earlier command.
    EXPECT_EQ(values, "");
    EXPECT_EQ(dialog.shown, 0);
    // A check list line without "|": no items, each checked word unknown.
    EXPECT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "list", Windows(), values));
    // Unknown default words are reported, yet the dialog is still shown and the call succeeds.
    EXPECT_TRUE(dialog.seen.rows[0].items.empty());
    EXPECT_EQ(shell.errors, (Strings{"unknown default value: a", "unknown default value: b"}));
    // Empty edit boxes: a label in brackets stores the empty default, another label keeps its own.
    dialog.typing = [](ParamForm& form) {
        for (auto& row : form.rows) row.text = "";
    };
    EXPECT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "edits", Windows(), values));
    // Three empty rows add nothing, not even the spaces between them.
    EXPECT_EQ(values, "");
    EXPECT_EQ(file.Ini().GetLine(9), "editbox [x]  ");
    EXPECT_EQ(file.Ini().GetLine(10), "editbox y 8");
    // Before a locator the empty default is kept quoted, so the locator stays a locator.
    EXPECT_EQ(file.Ini().GetLine(11), "editbox [z] \"\" Tool,1,x");
    // Reading the stored line once more closes the circle: without the quotes, the locator would
    // be taken as the default text.
    dialog.typing = nullptr;
    EXPECT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "edits", Windows(), values));
    EXPECT_EQ(dialog.seen.rows[2].text, "");
    EXPECT_EQ(dialog.seen.rows[2].locator, "Tool,1,x");
}

// The 7 is set in the form before the dialog is cancelled, so finding the old 2 in the file shows
// that defaults are stored only after OK.
TEST(FeParamForm, CancelSendsNothingAndKeepsTheDefaults) {
    IniLines file(ZoomSection());
    RecordingShell shell;
    ScriptedDialog dialog;
    dialog.confirm = false;
    dialog.typing = [](ParamForm& form) { form.rows[2].SetValue(7); };
    std::string values = "old";
    EXPECT_FALSE(ShowParamForm(shell, dialog, file.Ini(), "zoom", Windows(), values));
    EXPECT_EQ(file.Ini().GetLine(8), "spinedit \"Zoom factor\" 2 1 16");
}

// The words of the line fill the rows in turn: a and b the images, 3 the factor, linear the
// interpolation, 9 the border. The check list takes all that remain, where &var matches no item
// and drops out without a message. The upper-case command word still finds [zoom] and is kept as
// typed.
TEST(FeParamForm, EditingACommandLineKeepsItsCommandWord) {
    IniLines file(ZoomSection());
    RecordingShell shell;
    ScriptedDialog dialog;
    dialog.typing = [](ParamForm& form) { form.rows[2].text = "4"; };
    std::string line = "ZOOM a b 3 linear 9 z x &var";
    ASSERT_TRUE(EditCmdLine(shell, dialog, file.Ini(), line));
    EXPECT_EQ(line, "ZOOM a b 4 linear 9 x z");
    EXPECT_EQ(dialog.seen.rows[2].kind, ParamKind::EditBox);  // spin edits become edit boxes
    EXPECT_EQ(file.Ini().GetLine(8), "spinedit \"Zoom factor\" 4 1 16");

    // A section without parameter lines is an error here, while ShowParamForm accepts it with
    // empty values: there would be nothing to edit.
    IniLines empty({"[bare]", "paramform=varparam", ""});
    std::string bare = "bare 1";
    EXPECT_FALSE(EditCmdLine(shell, dialog, empty.Ini(), bare));
    std::string unknown = "nothing 1";
    EXPECT_FALSE(EditCmdLine(shell, dialog, empty.Ini(), unknown));
    EXPECT_EQ(shell.errors, (Strings{"operation has no parameters",
                                     "Error in initialisation file: no paramform found for command: nothing"}));
}

// The first word is the caption, and each field follows as kind, label and default, a spin edit
// with its two limits as well. The typed -40 is clamped to the minimum 0, and the quoted default
// keeps its quotes in the result.
TEST(FeParamForm, ADialogDescribedInlineGivesItsValues) {
    ScriptedDialog dialog;
    dialog.typing = [](ParamForm& form) { form.rows[0].SetValue(-40); };
    EXPECT_EQ(ShowDialogFromText(dialog, "\"Find edges\" spinedit \"Low level\" 10 0 255 editbox Name \"a b\" "),
              "0 \"a b\"");
    EXPECT_EQ(dialog.seen.caption, "Find edges");
    ASSERT_EQ(dialog.seen.rows.size(), 2u);
    EXPECT_EQ(dialog.seen.rows[0].label, "Low level");
    EXPECT_EQ(dialog.seen.rows[0].maxValue, 255);
    EXPECT_EQ(dialog.seen.rows[1].kind, ParamKind::EditBox);

    // A caption alone shows the buttons only; Cancel gives nothing.
    dialog.typing = nullptr;
    // Unlike a section without parameters, a bare caption does open a dialog, so the count ends at
    // 3 with the cancelled one.
    EXPECT_EQ(ShowDialogFromText(dialog, "Empty"), "");
    EXPECT_TRUE(dialog.seen.rows.empty());
    dialog.confirm = false;
    EXPECT_EQ(ShowDialogFromText(dialog, "c spinedit x x 1 9"), "");
    EXPECT_EQ(dialog.shown, 3);
}

// Each short description stops just before the word its message asks for. The slider case has a
// valid field in front, so a dialog count of 0 shows that the whole text is parsed before anything
// is shown.
TEST(FeParamForm, AFaultyInlineDialogRaisesWithoutShowing) {
    std::string crowded = "big";
    // 26 fields are one more than the limit of 25.
    for (int i = 0; i < 26; ++i) crowded += " editbox f" + std::to_string(i) + " 1";
    struct Case {
        std::string description;
        const char* message;
    };
    const Case cases[] = {
        {"cap editbox", "not enough parameters, prompt expected"},
        {"cap editbox p", "not enough parameters, default expected"},
        {"cap spinedit p 1", "not enough parameters, minimum value expected"},
        {"cap spinedit p 1 0", "not enough parameters, maximum value expected"},
        {"cap editbox p 1 slider q 2", "invalid paramtype: slider"},
        {crowded, "too many fields in dialog, max number of fields = 25"},
    };
    for (const auto& c : cases) {
        ScriptedDialog dialog;
        try {
            ShowDialogFromText(dialog, c.description);
            // Reached only if no exception was raised, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.description;
        } catch (const EScript& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(dialog.shown, 0) << c.description;
    }
}

}  // namespace
