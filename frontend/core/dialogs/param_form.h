#pragma once
// The parameter dialog of an operation, built from the parameter lines that follow the
// `paramform` line of its section: one row per line, each a spin edit, edit box, combo box
// or check list box. The values of a confirmed dialog are the words of the command line.

#include <functional>
#include <string>
#include <vector>

#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

enum class ParamKind { SpinEdit, EditBox, ComboBox, CheckListBox };

struct ParamRow {
    ParamKind kind = ParamKind::EditBox;
    std::string label;
    std::string text;     // edit box and combo box
    int value = 0;        // spin edit, kept within its limits
    int minValue = 0;
    int maxValue = 0;
    std::vector<std::string> items;  // combo box and check list box
    std::vector<bool> checked;       // check list box, one flag per item
    std::string locator;             // edit box: the widget tool element that may supply the value

    // Sets a spin edit's value within its limits, as typed values are.
    void SetValue(int typed);
    // Rows of the dialog's grid this row takes: a check list box takes four.
    int Height() const { return kind == ParamKind::CheckListBox ? 4 : 1; }
};

// A label or caption word as shown: without the quotes that let it hold blanks.
std::string LabelText(const std::string& word);
// An edit box or spin edit row from the words of a parameter line (numbers 0 when not numeric).
ParamRow EditRow(const std::string& labelWord, const std::string& text);
ParamRow SpinEditRow(const std::string& labelWord, const std::string& value, const std::string& minimum,
                     const std::string& maximum);

// A check list box row from the words after its label: the items behind "|", the words before
// it checked; a checked word that is no item is shown as "unknown default value: <word>".
ParamRow CheckListRow(Shell& shell, const std::string& labelWord, const std::string& rest);

struct ParamForm {
    static constexpr int kMaxRows = 25;
    static constexpr int kRowPixels = 25;
    // Where the view puts things, in pixels of the dialog's client area.
    static constexpr int kLabelLeft = 10;
    static constexpr int kLabelWidth = 150;
    static constexpr int kControlLeft = 120;
    static constexpr int kControlWidth = 220;
    static constexpr int kClientWidth = kControlLeft + kControlWidth + kLabelLeft;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 17;

    std::string caption;
    int helpContext = 0;
    std::vector<ParamRow> rows;

    // Grid rows in use, reserved rows under check list boxes included.
    int RowCount() const;
    // The top of row r (0-based) in pixels: 25 per grid row.
    int RowTop(std::size_t r) const;
    // OK and Cancel sit under the last row; the client area ends half a button below them.
    int ButtonsTop() const { return kRowPixels * (RowCount() + 1) + 10; }
    int OkLeft() const { return kButtonHeight; }
    int CancelLeft() const { return kClientWidth - kButtonWidth - kButtonHeight; }
    int ClientHeight() const { return ButtonsTop() + kButtonHeight * 3 / 2; }
    // A blank before each row's value, trimmed: numbers, texts as typed, checked items in order.
    std::string Values() const;
};

// What the dialog needs to know of the windows when it is built.
struct ParamContext {
    bool scriptWindowActive = false;
    std::string activeImage;  // empty when no image window is active
    std::string secondImage;  // empty when none is selected
    std::string thirdImage;
    // A new image name made from a base name.
    std::function<std::string(const std::string&)> newImageName;
    // The value of a widget tool element of the active image window, empty when it has none.
    std::function<std::string(const std::string&)> locatorValue;
};

// The modal showing of a dialog; true when confirmed. The view edits the rows.
class ParamViews {
public:
    virtual ~ParamViews() = default;
    virtual bool ShowModal(ParamForm& form) = 0;
};

// A section's menu caption without its first "&".
std::string GetMenuCaption(const TInitFile& ini, const std::string& section);

// The parameter lines of a section, with their line indexes; empty when it has no paramform.
struct ParamLine {
    int index = 0;
    std::string text;
};
// "Error in initialisation file: invalid paramtype at line <n> :<line>", n from 1.
std::string InvalidParamTypeMessage(const ParamLine& line);
// "Error in initialisation file: more than 25 parameter rows for command: <section>"
std::string TooManyRowsMessage(const std::string& section);
// "Error in initialisation file: no paramform found for command: <command>"
std::string NoParamFormMessage(const std::string& command);
std::vector<ParamLine> ParamLines(const TInitFile& ini, const std::string& section);

// Builds a section's dialog, shows it when it has rows, and on OK stores the values as the
// section's new defaults. False when cancelled or when an error was shown.
bool ShowParamForm(Shell& shell, ParamViews& views, TInitFile& ini, const std::string& section,
                   const ParamContext& context, std::string& values);
// Rebuilds the dialog of a command line's section from the line's arguments; on OK the line
// becomes its command word as written and the new values.
bool EditCmdLine(Shell& shell, ParamViews& views, TInitFile& ini, std::string& line);
// The section's parameter lines take the values as their new defaults.
void WriteParamDefaults(Shell& shell, TInitFile& ini, const std::string& section, const std::string& values);
// The dialog a script describes inline: a caption, then groups of type, prompt and default
// ("spinedit" adds minimum and maximum, "editbox" nothing). The values on OK, "" on Cancel.
// Faults of the description raise EScript.
std::string ShowDialogFromText(ParamViews& views, const std::string& description);

}  // namespace Korvane
