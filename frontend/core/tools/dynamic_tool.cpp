/*
 * Turns the chosen tool's parameter lines in the settings into rows of controls and runs the tool
 * with what they hold. Build parses each line into a row, Run joins the rows' values into one
 * command, and SaveDefaults walks the same lines again to store those values. Run relies on the
 * rows and section name that Build leaves behind. Parsing and saving must agree on the word order
 * of each parameter type.
 */
#include "frontend/core/tools/dynamic_tool.h"

#include <algorithm>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

std::string ToolSection(std::string tool) {
    // The cast is needed because std::tolower is undefined for negative values other than EOF.
    for (auto& c : tool) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tool;
}

bool IsImageRow(const std::string& type) {
    return type == "selectedimage" || type == "2ndselected" || type == "3rdselected" || type == "genimagename";
}

}  // namespace

void DynamicTool::Start(const ImageWindowModel& window) {
    desktop_.Ini().ReadComboBox(tools_, kSection, "tools");
    imageName_ = window.GetImageName();
}

void DynamicTool::ToolChosen(const std::string& tool) {
    const auto at = std::find(tools_.items.begin(), tools_.items.end(), tool);
    tools_.itemIndex = at == tools_.items.end() ? -1 : static_cast<int>(at - tools_.items.begin());
    tools_.text = tool;
    StartClicked();
}

void DynamicTool::StartClicked() {
    startEnabled_ = false;
    if (Build()) Run();
}

int DynamicTool::RowCount() const {
    int count = 0;
    for (const auto& row : rows_) count += row.Height();
    return count;
}

bool DynamicTool::Build() {
    rows_.clear();
    const std::string tool = tools_.text;
    section_ = ToolSection(tool);
    const TInitFile& ini = desktop_.Ini();
    Shell& shell = desktop_.GetShell();
    helpContext_ = static_cast<int>(StrToIntDef(ini.ReadString(section_, "help"), 0));
    if (ini.FindItem(section_, "paramform") < 0) {
        shell.ShowError(NoParamFormMessage(tool));
        return false;
    }
    for (const auto& line : ParamLines(ini, section_)) {
        std::string rest = line.text;
        const std::string type = RemoveFirstWord(rest);
        const std::string label = RemoveFirstWord(rest);
        if (type == "spinedit") {
            const std::string value = RemoveFirstWord(rest);
            const std::string minimum = RemoveFirstWord(rest);
            // Value and minimum are read in statements of their own because argument evaluation
            // order is not fixed; "spinedit Size 3 1 9" gives 3, 1 and 9 in that order.
            rows_.push_back(SpinEditRow(label, value, minimum, RemoveFirstWord(rest)));
        } else if (type == "editbox") {
            rows_.push_back(EditRow(label, RemoveFirstWord(rest)));
        } else if (type == "combobox") {
            ParamRow row;
            row.kind = ParamKind::ComboBox;
            row.label = LabelText(label);
            row.text = RemoveFirstWord(rest);
            // The word before these was the current text, so "combobox Mode fast slow fast" starts
            // at fast and offers slow and fast.
            for (std::string w = RemoveFirstWord(rest); !w.empty(); w = RemoveFirstWord(rest)) row.items.push_back(w);
            rows_.push_back(row);
        } else if (type == "checklistbox") {
            rows_.push_back(CheckListRow(shell, label, rest));
        } else if (type == "selectedimage") {
            rows_.push_back(EditRow(label, imageName_));
        } else if (type == "2ndselected" || type == "3rdselected") {
            const std::string name = type == "2ndselected" ? desktop_.SecondImageName() : desktop_.ThirdImageName();
            if (name.empty()) {
                shell.ShowError(type == "2ndselected" ? "no 2nd image is selected" : "no 3rd image is selected");
                return false;
            }
            rows_.push_back(EditRow(label, name));
        } else if (type == "genimagename") {
            const std::string base = desktop_.ActiveImageWindow() != nullptr ? imageName_ : "imagename";
            rows_.push_back(EditRow(label, desktop_.NewImageName(base)));
        } else {
            shell.ShowError(InvalidParamTypeMessage(line));
            return false;
        }
        // Compares the summed heights, not the number of parameters, since a check list fills
        // several grid rows.
        if (RowCount() > ParamForm::kMaxRows) {
            rows_.clear();
            shell.ShowError(TooManyRowsMessage(section_));
            return false;
        }
    }
    return true;
}

void DynamicTool::SpinEdited(std::size_t row, int value) {
    if (row < rows_.size() && rows_[row].kind == ParamKind::SpinEdit) rows_[row].SetValue(value);
}

std::string DynamicTool::Values() const {
    ParamForm form;
    form.rows = rows_;
    return form.Values();
}

void DynamicTool::Run() {
    const std::string values = Values();
    const std::string first = GetFirstWord(values);
    // The tool name keeps its case here, unlike the section: tool "Sharpen" on "cells" gives
    // "Sharpen_cells".
    const std::string destination = tools_.text + "_" + first;
    TServerInterface& link = desktop_.Link();
    std::string answer;
    link.ExecCmd("copy " + first + " " + destination, true, answer);
    const std::string command = desktop_.Ini().ReadString(section_, "command") + " " + values;
    link.Exchange(true, [&] {
        link.SendRequest(command);
        link.ReceiveAnswer(true, answer);
    });
    desktop_.GetShell().ShowStatus(answer);
    desktop_.DisplayImage(destination, true);
    // Reached only when no call above has thrown, so a failed run leaves the stored defaults
    // alone.
    SaveDefaults(section_, values);
}

void DynamicTool::SaveDefaults(const std::string& section, const std::string& values) {
    TInitFile& ini = desktop_.Ini();
    if (ini.FindItem(section, "paramform") < 0) {
        desktop_.GetShell().ShowError(NoParamFormMessage(section));
        return;
    }
    std::string remaining = values;
    // The lines and the remaining words advance together, so the values must come in the order of
    // the lines.
    for (const auto& line : ParamLines(ini, section)) {
        std::string rest = line.text;
        const std::string type = RemoveFirstWord(rest);
        const std::string label = RemoveFirstWord(rest);
        if (type == "checklistbox") {
            // A check list can have any number of checked items, so it takes all words left and a
            // later parameter finds none. With "b c" left, "checklistbox Opts a | a b c" becomes
            // "checklistbox Opts b c | a b c".
            std::string items = rest;
            GetUntilWord(items, "|");
            RemoveFirstWord(items);
            ini.PutLine(line.index, "checklistbox " + label + " " + Trim(remaining) + " | " + Trim(items));
            remaining.clear();
            continue;
        }
        if (type != "spinedit" && type != "editbox" && type != "combobox" && !IsImageRow(type)) continue;
        // An image row uses up its word although nothing is stored for it; otherwise the next
        // parameter would get the image's name.
        const std::string word = RemoveFirstWord(remaining);
        // A parameter no word is left for keeps its line.
        if (word.empty() || IsImageRow(type)) continue;
        if (type == "spinedit") {
            // Drops the old value and keeps the range: 5 turns "spinedit Size 3 1 9" into
            // "spinedit Size 5 1 9".
            RemoveFirstWord(rest);
            const std::string minimum = RemoveFirstWord(rest);
            ini.PutLine(line.index, "spinedit " + label + " " + word + " " + minimum + " " + RemoveFirstWord(rest));
        } else if (type == "editbox") {
            ini.PutLine(line.index, "editbox " + label + " " + word);
        } else {
            // Only the old choice goes; the list of items stays.
            RemoveFirstWord(rest);
            ini.PutLine(line.index, "combobox " + label + " " + word + " " + Trim(rest));
        }
    }
}

// Stores only the tool list; parameter values are stored by Run.
void DynamicTool::DoneClicked() { desktop_.Ini().WriteComboBox(tools_, kSection, "tools"); }

}  // namespace Korvane
