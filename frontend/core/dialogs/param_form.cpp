/*
 * Turns the parameter lines of an operation's section into a modal form, and the user's input back
 * into a string of arguments separated by spaces. ShowParamForm fills the rows from stored
 * defaults and the image context, while EditCmdLine fills them from the words of an existing
 * command line. Both read the lines through ParamLines, check the height limit after each row, and
 * after a confirmed dialog pass the values to WriteParamDefaults, which puts them into the same
 * lines as new defaults. Those changes stay in memory until the TInitFile is saved.
 */
#include "frontend/core/dialogs/param_form.h"

#include <algorithm>
#include <climits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

constexpr const char* kIniError = "Error in initialisation file: ";
// An empty edit-box default stored before a locator, which would otherwise be read as the default.
constexpr const char* kEmptyDefault = "\"\"";

// A number that does not fit an int becomes 0 instead of being truncated: 3000000000 gives 0.
int IntOf(const std::string& word) {
    const std::int64_t value = StrToIntDef(word, 0);
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

bool IsImageKind(const std::string& kind) {
    return kind == "selectedimage" || kind == "2ndselected" || kind == "3rdselected" || kind == "genimagename";
}

// The items behind the word "|", and the words before it.
void SplitCheckList(std::string rest, std::vector<std::string>& checked, std::vector<std::string>& items) {
    bool behind = false;
    for (std::string word = RemoveFirstWord(rest); !word.empty(); word = RemoveFirstWord(rest)) {
        // Only the first "|" separates; a later one counts as an item. "a b | a b c" gives checked
        // a, b and items a, b, c.
        if (!behind && word == "|") {
            behind = true;
        } else {
            (behind ? items : checked).push_back(word);
        }
    }
    // Without a separator both lists come back empty, which is how CheckListRowOf notices the case
    // and collects the words itself.
    if (!behind) {
        checked.clear();
        items.clear();
    }
}

// Checks the named items; a name that is not an item is reported and skipped.
void CheckItems(Shell& shell, ParamRow& row, const std::vector<std::string>& names) {
    // Keeps checked the same length as items, as Values indexes both with one counter. The items
    // must therefore be filled in before this call.
    row.checked.assign(row.items.size(), false);
    for (const auto& name : names) {
        const auto at = std::find(row.items.begin(), row.items.end(), name);
        if (at == row.items.end()) {
            shell.ShowError("unknown default value: " + name);
        } else {
            row.checked[static_cast<std::size_t>(at - row.items.begin())] = true;
        }
    }
}

ParamRow CheckListRowOf(Shell& shell, const std::string& label, const std::string& rest) {
    std::vector<std::string> names;
    ParamRow row;
    row.kind = ParamKind::CheckListBox;
    row.label = LabelText(label);
    SplitCheckList(rest, names, row.items);
    if (names.empty() && row.items.empty()) {
        // No "|": every word is a checked name of an empty list.
        std::string words = rest;
        for (std::string w = RemoveFirstWord(words); !w.empty(); w = RemoveFirstWord(words)) names.push_back(w);
    }
    CheckItems(shell, row, names);
    return row;
}

// Reports the missing key itself, so callers only have to return. ParamLines cannot serve as this
// test, because it gives an empty list both for a missing key and for a key with no lines after
// it.
bool HasParamForm(Shell& shell, const TInitFile& ini, const std::string& section) {
    if (ini.FindItem(section, "paramform") >= 0) return true;
    shell.ShowError(NoParamFormMessage(section));
    return false;
}

}  // namespace

std::string InvalidParamTypeMessage(const ParamLine& line) {
    std::string text = kIniError;
    text += "invalid paramtype at line " + std::to_string(line.index + 1) + " :" + line.text;
    return text;
}

std::string TooManyRowsMessage(const std::string& section) {
    std::string text = kIniError;
    text += "more than 25 parameter rows for command: " + section;
    return text;
}

std::string NoParamFormMessage(const std::string& command) {
    std::string text = kIniError;
    text += "no paramform found for command: " + command;
    return text;
}

ParamRow CheckListRow(Shell& shell, const std::string& labelWord, const std::string& rest) {
    return CheckListRowOf(shell, labelWord, rest);
}

std::string LabelText(const std::string& word) {
    // The length test keeps a lone quote character as it is; without it that single character
    // would pass as both opening and closing quote and the label would end up empty.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
}

ParamRow EditRow(const std::string& labelWord, const std::string& text) {
    ParamRow row;
    row.kind = ParamKind::EditBox;
    row.label = LabelText(labelWord);
    row.text = text;
    return row;
}

ParamRow SpinEditRow(const std::string& labelWord, const std::string& value, const std::string& minimum,
                     const std::string& maximum) {
    ParamRow row;
    row.kind = ParamKind::SpinEdit;
    row.label = LabelText(labelWord);
    row.minValue = IntOf(minimum);
    row.maxValue = IntOf(maximum);
    // The limits must be set first, because SetValue clamps to them: 300 with limits 0 and 255 is
    // stored as 255.
    row.SetValue(IntOf(value));
    return row;
}

// std::clamp is undefined when the lower bound exceeds the upper, hence the std::min. With a
// minimum of 10 and a maximum of 5 both bounds are 5, so the value is 5 whatever was typed.
void ParamRow::SetValue(int typed) { value = std::clamp(typed, std::min(minValue, maxValue), maxValue); }

// Adds up heights rather than counting entries, so kMaxRows limits the grid rows the form takes
// up.
int ParamForm::RowCount() const {
    int count = 0;
    for (const auto& row : rows) count += row.Height();
    return count;
}

int ParamForm::RowTop(std::size_t r) const {
    // Starting at 1 leaves one grid row free above the first parameter. With heights 1 and 2
    // before it, the third row lies at 4 * kRowPixels.
    int gridRow = 1;
    for (std::size_t i = 0; i < r && i < rows.size(); ++i) gridRow += rows[i].Height();
    return kRowPixels * gridRow;
}

// Every value is added with a space before it, and the final Trim drops the first one. A check
// list adds one word for each checked item, in list order: a spin edit of 5 and checked items a
// and c give "5 a c".
std::string ParamForm::Values() const {
    std::string values;
    for (const auto& row : rows) {
        switch (row.kind) {
            case ParamKind::SpinEdit:
                values += " " + std::to_string(row.value);
                break;
            case ParamKind::EditBox:
            case ParamKind::ComboBox:
                values += " " + row.text;
                break;
            case ParamKind::CheckListBox:
                for (std::size_t i = 0; i < row.items.size(); ++i) {
                    if (row.checked[i]) values += " " + row.items[i];
                }
                break;
        }
    }
    return Trim(values);
}

std::string GetMenuCaption(const TInitFile& ini, const std::string& section) {
    return StripAmpersand(ini.ReadString(section, "caption"));
}

// Collects the lines after the paramform key up to the first empty line or the end of the file.
// The result holds copies with their line indexes, so WriteParamDefaults can replace lines in the
// file while looping over it.
std::vector<ParamLine> ParamLines(const TInitFile& ini, const std::string& section) {
    std::vector<ParamLine> lines;
    const int item = ini.FindItem(section, "paramform");
    if (item < 0) return lines;
    for (int i = item + 1; i < ini.LineCount() && !ini.GetLine(i).empty(); ++i) lines.push_back({i, ini.GetLine(i)});
    return lines;
}

// Returns false on an error or when the dialog is not confirmed, and leaves values untouched then.
bool ShowParamForm(Shell& shell, ParamViews& views, TInitFile& ini, const std::string& section,
                   const ParamContext& context, std::string& values) {
    ParamForm form;
    form.helpContext = IntOf(ini.ReadString(section, "help"));
    if (!HasParamForm(shell, ini, section)) return false;
    form.caption = GetMenuCaption(ini, section);
    for (const auto& line : ParamLines(ini, section)) {
        std::string rest = line.text;
        const std::string kind = RemoveFirstWord(rest);
        const std::string label = RemoveFirstWord(rest);
        if (IsImageKind(kind)) {
            std::string name;
            // With a script window active, all image kinds get this placeholder, and no selected
            // image is required.
            if (context.scriptWindowActive) {
                name = "<imageName>";
            } else if (kind == "selectedimage") {
                name = context.activeImage;
                if (name.empty()) {
                    shell.ShowError("operation valid only for images");
                    shell.ShowError("no image selected");
                    name = "no_active_image";
                }
            } else if (kind == "2ndselected" || kind == "3rdselected") {
                name = kind == "2ndselected" ? context.secondImage : context.thirdImage;
                if (name.empty()) {
                    shell.ShowError(kind == "2ndselected" ? "no 2nd image is selected" : "no 3rd image is selected");
                    return false;
                }
            } else {
                const std::string base = context.activeImage.empty() ? "imagename" : context.activeImage;
                // newImageName is optional; when it is not set, the base name is used unchanged.
                name = context.newImageName ? context.newImageName(base) : base;
            }
            form.rows.push_back(EditRow(label, name));
        } else if (kind == "spinedit") {
            const std::string value = RemoveFirstWord(rest);
            const std::string minimum = RemoveFirstWord(rest);
            form.rows.push_back(SpinEditRow(label, value, minimum, RemoveFirstWord(rest)));
        } else if (kind == "editbox") {
            const std::string text = RemoveFirstWord(rest);
            ParamRow row = EditRow(label, text == kEmptyDefault ? "" : text);
            // Whatever follows the default is the locator. A non-empty result from locatorValue
            // replaces the stored default, and an empty one leaves it in place.
            row.locator = Trim(rest);
            if (!row.locator.empty() && context.locatorValue) {
                const std::string located = context.locatorValue(row.locator);
                if (!located.empty()) row.text = located;
            }
            form.rows.push_back(row);
        } else if (kind == "combobox") {
            ParamRow row;
            row.kind = ParamKind::ComboBox;
            row.label = LabelText(label);
            // The first word is the current text and the words after it are the entries to choose
            // from.
            row.text = RemoveFirstWord(rest);
            for (std::string w = RemoveFirstWord(rest); !w.empty(); w = RemoveFirstWord(rest)) row.items.push_back(w);
            form.rows.push_back(row);
        } else if (kind == "checklistbox") {
            form.rows.push_back(CheckListRowOf(shell, label, rest));
        } else {
            shell.ShowError(InvalidParamTypeMessage(line));
            return false;
        }
        if (form.RowCount() > ParamForm::kMaxRows) {
            shell.ShowError(TooManyRowsMessage(section));
            return false;
        }
    }
    // An operation without parameter lines succeeds at once with empty values and no dialog,
    // whereas EditCmdLine treats the same case as an error.
    if (form.rows.empty()) {
        values.clear();
        return true;
    }
    if (!views.ShowModal(form)) return false;
    values = form.Values();
    WriteParamDefaults(shell, ini, section, values);
    return true;
}

// Replaces line only after the dialog is confirmed; every false return leaves it as it was.
bool EditCmdLine(Shell& shell, ParamViews& views, TInitFile& ini, std::string& line) {
    std::string arguments = line;
    const std::string command = RemoveFirstWord(arguments);
    std::string section = command;
    // Only the section name is put in lower case; the command keeps its spelling in the rebuilt
    // line. The unsigned char parameter matters because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(section.begin(), section.end(), section.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!HasParamForm(shell, ini, section)) return false;
    ParamForm form;
    form.caption = GetMenuCaption(ini, section);
    form.helpContext = IntOf(ini.ReadString(section, "help"));
    for (const auto& paramLine : ParamLines(ini, section)) {
        std::string rest = paramLine.text;
        const std::string kind = RemoveFirstWord(rest);
        const std::string label = RemoveFirstWord(rest);
        // Spin edits become plain edit rows here, so an argument that is not a number stays as
        // written instead of going through IntOf and the limits.
        if (kind == "spinedit" || kind == "editbox" || IsImageKind(kind)) {
            form.rows.push_back(EditRow(label, RemoveFirstWord(arguments)));
        } else if (kind == "combobox") {
            ParamRow row;
            row.kind = ParamKind::ComboBox;
            row.label = LabelText(label);
            row.text = RemoveFirstWord(arguments);
            // Drops the stored default, which would otherwise be listed as the first entry; the
            // text comes from the command line instead.
            RemoveFirstWord(rest);
            for (std::string w = RemoveFirstWord(rest); !w.empty(); w = RemoveFirstWord(rest)) row.items.push_back(w);
            form.rows.push_back(row);
        } else if (kind == "checklistbox") {
            std::vector<std::string> ignored, names;
            ParamRow row;
            row.kind = ParamKind::CheckListBox;
            row.label = LabelText(label);
            SplitCheckList(rest, ignored, row.items);
            // Takes words until one starts with & or $, and that word stays in arguments for the
            // next parameter line. From "a b &c" the names are a and b, and "&c" remains.
            while (!Trim(arguments).empty()) {
                const std::string next = GetFirstWord(arguments);
                if (next.empty() || next[0] == '&' || next[0] == '$') break;
                names.push_back(RemoveFirstWord(arguments));
            }
            CheckItems(shell, row, names);
            form.rows.push_back(row);
        } else {
            shell.ShowError(InvalidParamTypeMessage(paramLine));
            return false;
        }
        if (form.RowCount() > ParamForm::kMaxRows) {
            shell.ShowError(TooManyRowsMessage(section));
            return false;
        }
    }
    if (form.rows.empty()) {
        shell.ShowError("operation has no parameters");
        return false;
    }
    if (!views.ShowModal(form)) return false;
    const std::string values = form.Values();
    WriteParamDefaults(shell, ini, section, values);
    line = command + " " + values;
    return true;
}

// Hands out the words of values in line order, so each kind of line must take exactly the words
// its row produced. A line that finds no word left normally keeps its stored default.
void WriteParamDefaults(Shell& shell, TInitFile& ini, const std::string& section, const std::string& values) {
    if (!HasParamForm(shell, ini, section)) return;
    std::string remaining = values;
    for (const auto& line : ParamLines(ini, section)) {
        std::string rest = line.text;
        const std::string kind = RemoveFirstWord(rest);
        const std::string label = RemoveFirstWord(rest);
        if (kind == "spinedit") {
            const std::string word = RemoveFirstWord(remaining);
            // Skips the old default so that the limits come next: "spinedit Size 3 1 9" with the
            // word 5 becomes "spinedit Size 5 1 9". The label is written back as read, with any
            // quotes, not in its LabelText form.
            RemoveFirstWord(rest);
            const std::string minimum = RemoveFirstWord(rest);
            const std::string maximum = RemoveFirstWord(rest);
            if (!word.empty()) ini.PutLine(line.index, "spinedit " + label + " " + word + " " + minimum + " " + maximum);
        } else if (kind == "editbox") {
            const std::string word = RemoveFirstWord(remaining);
            RemoveFirstWord(rest);
            const std::string locator = RemoveFirstWord(rest);
            // A label starting with "[" has its line rewritten even when no word is left, so an
            // empty value can replace the old default.
            if (!word.empty() || label.rfind('[', 0) == 0) {
                const std::string stored = word.empty() && !locator.empty() ? kEmptyDefault : word;
                ini.PutLine(line.index, "editbox " + label + " " + stored + " " + locator);
            }
        } else if (kind == "combobox") {
            const std::string word = RemoveFirstWord(remaining);
            RemoveFirstWord(rest);
            if (!word.empty()) ini.PutLine(line.index, "combobox " + label + " " + word + " " + Trim(rest));
        } else if (kind == "checklistbox") {
            std::vector<std::string> checked, items;
            SplitCheckList(rest, checked, items);
            // The number of checked items is not fixed, so the check list takes all remaining
            // words. "checklistbox Opts a | a b c" with "b c" left becomes "checklistbox Opts b c
            // | a b c".
            if (!Trim(remaining).empty()) {
                std::string text = "checklistbox " + label + " " + Trim(remaining) + " |";
                for (const auto& item : items) text += " " + item;
                ini.PutLine(line.index, text);
                remaining.clear();
            }
        } else if (IsImageKind(kind)) {
            // Image names are not stored, but their word must still be taken: with values "img 5",
            // the following spin edit would otherwise receive "img".
            RemoveFirstWord(remaining);
        }
    }
}

}  // namespace Korvane
