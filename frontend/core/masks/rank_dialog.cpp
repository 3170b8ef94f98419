/*
 * Runs the rank dialog as a state machine over one mask: size, origin, edge choice, values text
 * and the name shown for it. Show fills that state from the operator's section and then, if a
 * command line was set, from its words. Edits go through setters that recentre the origin, reflow
 * the values and drop the name, so loading code has to set size, origin, values and name in that
 * order. OkClicked stores the state and builds the line that ParseCmdLine can take apart again.
 */
#include "frontend/core/masks/rank_dialog.h"

#include "frontend/core/masks/mask_dispatch.h"
#include "frontend/core/masks/mask_values.h"
#include "frontend/core/util/words.h"

namespace Korvane {

void RankDialog::Init(const std::string& operatorName) {
    InitialImageNames(desktop_, source_, dest_);
    operator_ = LowerCase(operatorName);
    // With no line set, Show takes everything from the operator's section.
    cmdLine_.clear();
}

void RankDialog::SetCmdLine(const std::string& line) {
    cmdLine_ = line;
    operator_ = LowerCase(GetFirstWord(line));
}

void RankDialog::Show() {
    const TInitFile& ini = desktop_.Ini();
    if (!cmdLine_.empty()) operator_ = LowerCase(GetFirstWord(cmdLine_));
    helpContext_ = IntWordOr(ini.ReadString(operator_, "help"), 0);
    caption_ = StripAmpersand(ini.ReadString(operator_, "caption"));
    names_.SetItems(Library().Names());
    extraLabel_ = ini.ReadString(operator_, "extralabel");
    extra_ = ini.ReadString(operator_, "extraparam");
    extraShown_ = extraLabel_ != "none";
    // Sizes come before origins because a changed size recentres the origin, which would overwrite
    // the one just read.
    SetHeight(ReadSpinRange(ini, operator_, "height", height_, true));
    SetWidth(ReadSpinRange(ini, operator_, "width", width_, true));
    SetOrgX(ReadSpinRange(ini, operator_, "orgx", orgX_, false));
    SetOrgY(ReadSpinRange(ini, operator_, "orgy", orgY_, false));
    ini.ReadComboBox(edge_, operator_, "edge");
    // Read after the setters, which reflow whatever values text is there.
    maskValues_ = ini.ReadString(operator_, "maskvalues");
    // Set here as well because SetHeight and SetWidth return early on an unchanged value, even if
    // cutting the range has just moved it.
    gridColumns_ = width_.value + 1;
    gridRows_ = height_.value + 1;
    // The name follows the setters, since MaskChanged clears it.
    names_.text = ini.ReadString(operator_, "maskname");
    if (!cmdLine_.empty()) ParseCmdLine();
}

void RankDialog::ParseCmdLine() {
    std::string rest = cmdLine_;
    RemoveFirstWord(rest);
    source_ = RemoveFirstWord(rest);
    dest_ = RemoveFirstWord(rest);
    // A hidden field has no word in the line. Taking one anyway would swallow the next word and
    // shift all that follow.
    if (extraShown_) extra_ = RemoveFirstWord(rest);
    if (edge_.visible) SelectComboText(edge_, RemoveFirstWord(rest));
    // The edits run size first, so the line's origin replaces the centred one. They also reflow
    // the old values, which is why the remaining text is assigned only afterwards.
    EditGeometry(*this, rest, 1);
    maskValues_ = rest;
    names_.text.clear();
}

void RankDialog::SetHeight(int value) {
    if (!SetSizeValue(height_, value)) return;
    SetOrgY(CentredOrigin(height_.value));
    // Still needed after SetOrgY, which does nothing when the centre stays put: heights 3 and 4
    // both give origin 1.
    MaskChanged();
}

void RankDialog::SetWidth(int value) {
    if (!SetSizeValue(width_, value)) return;
    SetOrgX(CentredOrigin(width_.value));
    MaskChanged();
}

void RankDialog::SetOrgX(int value) {
    if (SetSpinValue(orgX_, value)) MaskChanged();
}

void RankDialog::SetOrgY(int value) {
    if (SetSpinValue(orgY_, value)) MaskChanged();
}

void RankDialog::EdgeSelected(int index) {
    if (SelectComboIndex(edge_, index)) MaskChanged();
}

void RankDialog::MaskChanged() {
    // An edited mask is no longer the one stored under the name.
    names_.text.clear();
    UpdateGrid();
}

void RankDialog::UpdateGrid() {
    gridColumns_ = width_.value + 1;
    gridRows_ = height_.value + 1;
    maskValues_ = ReflowValues(maskValues_, CellCount(height_.value, width_.value));
}

std::string RankDialog::HeaderText(int column, int row) const { return MaskHeader(column, row, orgX_.value, orgY_.value); }

bool RankDialog::CellIsSet(int column, int row) const {
    if (column < 1 || row < 1) return false;
    // Row 0 and column 0 are headers, so both are shifted by one: with width 3, column 2 of row 3
    // is index 2 * 3 + 1 = 7.
    return CellSet(maskValues_, (row - 1) * width_.value + (column - 1));
}

void RankDialog::CellClicked(int column, int row) {
    // The upper bound on the column matters: one past the last column would give the index of the
    // next row's first cell.
    if (column < 1 || row < 1 || column >= gridColumns_ || row >= gridRows_) return;
    maskValues_ = ToggleCell(maskValues_, (row - 1) * width_.value + (column - 1), CellCount(height_.value, width_.value));
    names_.text.clear();
}

void RankDialog::ClearAllClicked() { maskValues_ = RepeatedValues("0", CellCount(height_.value, width_.value)); }

void RankDialog::SetAllClicked() { maskValues_ = RepeatedValues("1", CellCount(height_.value, width_.value)); }

void RankDialog::NameChosen(const std::string& name) {
    const auto found = FindNamedMask(desktop_, Library(), name);
    if (!found) return;
    std::string rest = *found;
    // A stored mask starts with its edge word, as AddClicked writes it; a word the list does not
    // hold selects the first item.
    SelectComboTextOrFirst(edge_, RemoveFirstWord(rest));
    EditGeometry(*this, rest, 0);
    // Splitting and joining evens out the blanks; UpdateGrid then pads or cuts the values to the
    // size just set.
    maskValues_ = ValuesText(ValueWords(rest));
    UpdateGrid();
    // The mask shown is the named one.
    names_.text = name;
}

void RankDialog::AddClicked() {
    AddNamedMask(desktop_, Library(), names_,
                 edge_.text + " " + MaskFields(height_.value, width_.value, orgX_.value, orgY_.value, maskValues_));
}

void RankDialog::RemoveClicked() { RemoveNamedMask(desktop_, Library(), names_); }

void RankDialog::OkClicked() {
    TInitFile& ini = desktop_.Ini();
    ini.WriteString(operator_, "maskname", names_.text);
    WriteGeometry(ini, operator_, height_, width_, orgX_, orgY_);
    // A hidden list is written "none"; an edge word the list does not hold leaves it whole.
    if (edge_.itemIndex >= 0 || !edge_.visible) ini.WriteComboBox(edge_, operator_, "edge");
    ini.WriteString(operator_, "extraparam", extra_);
    ini.WriteString(operator_, "maskvalues", maskValues_);
    // Hidden fields are left out, just as ParseCmdLine skips them. With extra "5", a hidden edge
    // and a 3 x 3 mask centred at 1 1, the part after the image names is "5 3 3 1 1 <values>".
    std::string line = ini.ReadString(operator_, "command") + " " + source_ + " " + dest_ + " ";
    if (extraShown_) line += extra_ + " ";
    if (edge_.visible) line += edge_.text + " ";
    line += MaskFields(height_.value, width_.value, orgX_.value, orgY_.value, maskValues_);
    DispatchLine(desktop_, cmdLine_, line, "binmorphology", dest_);
}

}  // namespace Korvane
