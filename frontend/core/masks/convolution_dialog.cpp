/*
 * Keeps a numeric mask in two forms, the text maskValues_ and the grid's cells_, and builds a
 * convolution command from it. UpdateGrid fills the cells from the text, CellEdited rebuilds the
 * text from the cells, and a new size empties both. Changes of geometry, divisor or edge also
 * clear the mask name, because the controls may no longer match the named mask. Loading a whole
 * mask therefore sets the geometry first, then the values, and settles the name last.
 */
#include "frontend/core/masks/convolution_dialog.h"

#include "frontend/core/masks/mask_dispatch.h"
#include "frontend/core/masks/mask_values.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// Mask columns as wide as the values of the source's pixel type need.
int ColumnWidthOf(const std::string& imageType) {
    if (imageType == "RGB888Image" || imageType == "FloatImage" || imageType == "DoubleImage") return 75;
    if (imageType == "ComplexFloatImage" || imageType == "ComplexDoubleImage") return 100;
    // Types not listed get 40, the width Show also uses when the source has no open window.
    return 40;
}

}  // namespace

ConvolutionDialog::ConvolutionDialog(ToolDesktop& desktop) : desktop_(desktop), library_(desktop.Ini(), kSection) {
    helpContext_ = IntWordOr(desktop.Ini().ReadString(kSection, "help"), 0);
}

void ConvolutionDialog::Init() {
    InitialImageNames(desktop_, source_, dest_);
    cmdLine_.clear();
}

void ConvolutionDialog::Show() {
    TInitFile& ini = desktop_.Ini();
    const ImageWindowModel* window = desktop_.FindImageWindow(source_);
    columnWidth_ = window != nullptr ? ColumnWidthOf(window->GetImageType()) : 40;
    // In this order: each control's change handler runs as it is set.
    names_.SetItems(library_.Names());
    SetHeight(ReadSpinRange(ini, kSection, "height", height_, true));
    SetWidth(ReadSpinRange(ini, kSection, "width", width_, true));
    SetOrgX(ReadSpinRange(ini, kSection, "orgx", orgX_, false));
    SetOrgY(ReadSpinRange(ini, kSection, "orgy", orgY_, false));
    SetDivisor(ini.ReadString(kSection, "divisor"));
    ini.ReadComboBox(edge_, kSection, "edge");
    // Must follow the size setters, since a resize clears maskValues_. The name comes after them
    // too, because MaskChanged clears it.
    maskValues_ = ini.ReadString(kSection, "maskvalues");
    names_.text = ini.ReadString(kSection, "maskname");
    if (!cmdLine_.empty()) ParseCmdLine();
    // Assigning maskValues_ does not touch the cells, so they are filled here from the settings or
    // the edited line.
    UpdateGrid();
}

void ConvolutionDialog::ParseCmdLine() {
    std::string rest = cmdLine_;
    RemoveFirstWord(rest);
    source_ = RemoveFirstWord(rest);
    dest_ = RemoveFirstWord(rest);
    SetDivisor(RemoveFirstWord(rest));
    SelectComboText(edge_, RemoveFirstWord(rest));
    // The geometry words come off rest here, which leaves the mask values. They are assigned
    // afterwards, as a resize would drop them.
    EditGeometry(*this, rest, 1);
    maskValues_ = rest;
    // A line carries no mask name. The setters clear the name only on a change, so a line equal to
    // the stored settings would otherwise keep the name Show read.
    names_.text.clear();
}

void ConvolutionDialog::SetHeight(int value) {
    if (SetSizeValue(height_, value)) HeightChanged();
}

void ConvolutionDialog::SetWidth(int value) {
    if (SetSizeValue(width_, value)) WidthChanged();
}

void ConvolutionDialog::SetOrgX(int value) {
    if (SetSpinValue(orgX_, value)) MaskChanged();
}

void ConvolutionDialog::SetOrgY(int value) {
    if (SetSpinValue(orgY_, value)) MaskChanged();
}

void ConvolutionDialog::SetDivisor(const std::string& text) {
    // Setting the same divisor again must not count as a change, or it would clear the mask name.
    if (text == divisor_) return;
    divisor_ = text;
    MaskChanged();
}

void ConvolutionDialog::HeightChanged() {
    // SetOrgY reaches MaskChanged only when the origin moves, so the call below makes sure the
    // grid is rebuilt for the new height in either case. WidthChanged works the same way.
    SetOrgY(CentredOrigin(height_.value));
    MaskChanged();
}

void ConvolutionDialog::WidthChanged() {
    SetOrgX(CentredOrigin(width_.value));
    MaskChanged();
}

void ConvolutionDialog::HeightEdited(int value) { SetHeight(value); }
void ConvolutionDialog::WidthEdited(int value) { SetWidth(value); }
void ConvolutionDialog::OrgXEdited(int value) { SetOrgX(value); }
void ConvolutionDialog::OrgYEdited(int value) { SetOrgY(value); }
void ConvolutionDialog::DivisorEdited(const std::string& text) { SetDivisor(text); }

void ConvolutionDialog::EdgeSelected(int index) {
    if (SelectComboIndex(edge_, index)) MaskChanged();
}

void ConvolutionDialog::MaskChanged() {
    names_.text.clear();
    UpdateGrid();
}

void ConvolutionDialog::UpdateGrid() {
    const int columns = width_.value + 1, rows = height_.value + 1;
    const std::size_t cells = static_cast<std::size_t>(CellCount(height_.value, width_.value));
    // With the size unchanged, cells_ already has the right length and is only refilled. Surplus
    // words are ignored and missing ones leave empty cells: for 4 cells and the text "1 2 3" the
    // fourth is empty.
    if (columns == gridColumns_ && rows == gridRows_) {
        const std::vector<std::string> words = ValueWords(maskValues_);
        for (std::size_t i = 0; i < cells; ++i) cells_[i] = i < words.size() ? words[i] : std::string();
        return;
    }
    // A new mask size starts empty.
    gridColumns_ = columns;
    gridRows_ = rows;
    // Going from 3 by 3 to 3 by 4 leaves 12 empty cells. The text is dropped as well, or the next
    // UpdateGrid would spread the old values over the new shape.
    cells_.assign(cells, std::string());
    maskValues_.clear();
}

std::string ConvolutionDialog::Cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= gridColumns_ || row >= gridRows_) return {};
    if (row == 0 || column == 0) return MaskHeader(column, row, orgX_.value, orgY_.value);
    // cells_ holds no headers, so its rows are gridColumns_ - 1 long: in a grid of 4 columns,
    // column 2 of row 2 is 1 * 3 + 1 = 4.
    return cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(gridColumns_ - 1) +
                  static_cast<std::size_t>(column - 1)];
}

void ConvolutionDialog::CellEdited(int column, int row, const std::string& text) {
    if (column < 1 || row < 1 || column >= gridColumns_ || row >= gridRows_) return;
    cells_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(gridColumns_ - 1) +
           static_cast<std::size_t>(column - 1)] = text;
    names_.text.clear();
    // The text is rebuilt from all cells because AddClicked and OkClicked write maskValues_, not
    // the cells.
    maskValues_.clear();
    for (const auto& cell : cells_) maskValues_ += cell + " ";
}

void ConvolutionDialog::NameChosen(const std::string& name) {
    // Looked up before any control is set, so an unknown name leaves the dialog as it was.
    const auto found = FindNamedMask(desktop_, library_, name);
    if (!found) return;
    std::string rest = *found;
    // The fields are taken in the order AddClicked stores them: divisor, edge, geometry, values.
    SetDivisor(RemoveFirstWord(rest));
    SelectComboTextOrFirst(edge_, RemoveFirstWord(rest));
    EditGeometry(*this, rest, 0);
    maskValues_ = ValuesText(ValueWords(rest));
    UpdateGrid();
    // The mask shown is the named one.
    names_.text = name;
}

void ConvolutionDialog::AddClicked() {
    AddNamedMask(desktop_, library_, names_,
                 divisor_ + " " + edge_.text + " " +
                     MaskFields(height_.value, width_.value, orgX_.value, orgY_.value, maskValues_));
}

void ConvolutionDialog::RemoveClicked() { RemoveNamedMask(desktop_, library_, names_); }

void ConvolutionDialog::OkClicked() {
    TInitFile& ini = desktop_.Ini();
    ini.WriteString(kSection, "maskname", names_.text);
    WriteGeometry(ini, kSection, height_, width_, orgX_, orgY_);
    ini.WriteString(kSection, "divisor", divisor_);
    // An edge word the list does not hold selects nothing; the stored list stays whole.
    if (edge_.itemIndex >= 0 || !edge_.visible) ini.WriteComboBox(edge_, kSection, "edge");
    ini.WriteString(kSection, "maskvalues", maskValues_);
    // ParseCmdLine reads these words back in the same order when the script line is edited again,
    // so a field added here must be added there.
    const std::string line = ini.ReadString(kSection, "command") + " " + source_ + " " + dest_ + " " + divisor_ +
                             " " + edge_.text + " " +
                             MaskFields(height_.value, width_.value, orgX_.value, orgY_.value, maskValues_);
    DispatchLine(desktop_, cmdLine_, line, kSection, dest_);
}

}  // namespace Korvane
