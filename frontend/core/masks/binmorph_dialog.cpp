/*
 * Edits two binary masks through one shared set of size and origin controls and turns them into a
 * command line. Show loads the operator's section, lets an edited script line override it, copies
 * the shown geometry into the hit mask and then settles which masks the operator offers. After
 * that the controls mirror the selected mask: edits pass through setters whose change handlers
 * write into that mask, and switching the group loads the other mask's geometry. OkClicked stores
 * both masks and gives the finished line to DispatchLine.
 */
#include "frontend/core/masks/binmorph_dialog.h"

#include <algorithm>

#include "frontend/core/masks/mask_dispatch.h"
#include "frontend/core/masks/mask_values.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

bool OneMaskOperator(const std::string& op) {
    return op == "erosion" || op == "dilation" || op == "opening" || op == "closing";
}

bool TwoMaskOperator(const std::string& op) { return op == "hitandmiss" || op == "thinning" || op == "thickening"; }

// A geometry key of a mask: a plain integer, 1 when missing or not a number.
int GeometryKey(const TInitFile& ini, const std::string& section, const char* key) {
    return IntWordOr(ini.ReadString(section, key), 1);
}

// ParseCmdLine takes the words back in this same argument order, so the two must change together.
std::string FieldsOf(const BinaryMask& mask) {
    return MaskFields(mask.height, mask.width, mask.orgx, mask.orgy, mask.values);
}

// The prefix keeps both masks apart within one section: "hit" gives the keys hitheight, hitwidth
// and so on, the names ReadMask builds as well.
void WriteMask(TInitFile& ini, const std::string& section, const char* prefix, const BinaryMask& mask) {
    const std::string p = prefix;
    ini.WriteString(section, p + "height", std::to_string(mask.height));
    ini.WriteString(section, p + "width", std::to_string(mask.width));
    ini.WriteString(section, p + "orgx", std::to_string(mask.orgx));
    ini.WriteString(section, p + "orgy", std::to_string(mask.orgy));
    ini.WriteString(section, p + "values", mask.values);
}

void ReadMask(const TInitFile& ini, const std::string& section, const char* prefix, BinaryMask& mask) {
    const std::string p = prefix;
    // Sides are pulled into 0 to kMaxMaskSide, so a stored -5 becomes 0; the origins below are
    // taken as read.
    mask.height = std::clamp(GeometryKey(ini, section, (p + "height").c_str()), 0, kMaxMaskSide);
    mask.width = std::clamp(GeometryKey(ini, section, (p + "width").c_str()), 0, kMaxMaskSide);
    mask.orgx = GeometryKey(ini, section, (p + "orgx").c_str());
    mask.orgy = GeometryKey(ini, section, (p + "orgy").c_str());
    mask.values = ini.ReadString(section, p + "values");
}

}  // namespace

void BinMorphDialog::Init(const std::string& operatorName) {
    InitialImageNames(desktop_, source_, dest_);
    operator_ = LowerCase(operatorName);
    // With no line to edit, Show keeps operator_ as set here, and Ok records or runs its result
    // instead of handing it back.
    cmdLine_.clear();
}

void BinMorphDialog::Show() {
    const TInitFile& ini = desktop_.Ini();
    // Must come first, because operator_ names the section that all the reads below use.
    if (!cmdLine_.empty()) operator_ = LowerCase(GetFirstWord(cmdLine_));
    helpContext_ = IntWordOr(ini.ReadString(operator_, "help"), 0);
    caption_ = StripAmpersand(ini.ReadString(operator_, "caption"));
    // Sizes go before origins: a changed size recentres its origin through SizeChanged, which
    // would overwrite an origin already read.
    SetHeight(ReadSpinRange(ini, operator_, "height", height_, true));
    SetWidth(ReadSpinRange(ini, operator_, "width", width_, true));
    SetOrgX(ReadSpinRange(ini, operator_, "orgx", orgX_, false));
    SetOrgY(ReadSpinRange(ini, operator_, "orgy", orgY_, false));
    // Read after the controls are set, since their handlers write into the selected mask and
    // reflow its values.
    ReadMask(ini, operator_, "hit", hit_);
    ReadMask(ini, operator_, "miss", miss_);
    // Acts only when the dialog was left on the miss mask. ParseCmdLine and MaskChanged below work
    // on the selected mask and expect it to be the hit mask.
    SetGroup(Group::Hit);
    if (!cmdLine_.empty()) ParseCmdLine();
    gridColumns_ = width_.value + 1;
    gridRows_ = height_.value + 1;
    MaskChanged();
    OperatorChanged();
}

void BinMorphDialog::ParseCmdLine() {
    std::string rest = cmdLine_;
    RemoveFirstWord(rest);
    source_ = RemoveFirstWord(rest);
    dest_ = RemoveFirstWord(rest);
    const auto size = [&] { return std::clamp(IntWordOr(RemoveFirstWord(rest), 1), 0, kMaxMaskSide); };
    // SetHeight and SetWidth may run SizeChanged, which rewrites the hit mask's whole geometry
    // from the controls. So each size is shown before the next word is stored, and the origins
    // follow the sizes.
    hit_.height = size();
    SetHeight(hit_.height);
    hit_.width = size();
    SetWidth(hit_.width);
    hit_.orgx = IntWordOr(RemoveFirstWord(rest), 1);
    SetOrgX(hit_.orgx);
    hit_.orgy = IntWordOr(RemoveFirstWord(rest), 1);
    SetOrgY(hit_.orgy);
    std::vector<std::string> words;
    // The cell count separates the two masks: for a 3 by 3 hit mask the next 9 words are its
    // values and the tenth starts the miss mask. Too few words are accepted here; UpdateGrid
    // reflows them when Show calls MaskChanged.
    const int cells = CellCount(hit_.height, hit_.width);
    for (int i = 0; i < cells && !Trim(rest).empty(); ++i) words.push_back(RemoveFirstWord(rest));
    hit_.values = ValuesText(words);
    // When nothing is left, the miss mask keeps what Show read from the operator's section.
    if (Trim(rest).empty()) return;
    miss_.height = size();
    miss_.width = size();
    miss_.orgx = IntWordOr(RemoveFirstWord(rest), 1);
    miss_.orgy = IntWordOr(RemoveFirstWord(rest), 1);
    // The remaining text is taken uncounted; it is fitted to the mask's size once the miss mask is
    // selected.
    miss_.values = rest;
}

void BinMorphDialog::SetHeight(int value) {
    if (SetSizeValue(height_, value)) SizeChanged(true);
}

void BinMorphDialog::SetWidth(int value) {
    if (SetSizeValue(width_, value)) SizeChanged(false);
}

void BinMorphDialog::SetOrgX(int value) {
    if (SetSpinValue(orgX_, value)) OriginChanged();
}

void BinMorphDialog::SetOrgY(int value) {
    if (SetSpinValue(orgY_, value)) OriginChanged();
}

// While a mask's stored geometry is being shown, the handlers leave it alone.
void BinMorphDialog::SizeChanged(bool height) {
    if (!updatesEnabled_) return;
    // A height change recentres only orgy, a width change only orgx. The setter runs OriginChanged
    // only if the origin moves, so the mask is still written in full below.
    height ? SetOrgY(CentredOrigin(height_.value)) : SetOrgX(CentredOrigin(width_.value));
    BinaryMask& mask = Selected();
    mask.height = height_.value;
    mask.width = width_.value;
    mask.orgx = orgX_.value;
    mask.orgy = orgY_.value;
    UpdateGrid();
}

void BinMorphDialog::OriginChanged() {
    if (!updatesEnabled_) return;
    Selected().orgx = orgX_.value;
    Selected().orgy = orgY_.value;
    UpdateGrid();
}

void BinMorphDialog::UpdateGrid() {
    BinaryMask& mask = Selected();
    // Cells are indexed row by row, so the values must match the shown size. The grid has one more
    // row and column for the offset headers: a mask 3 high and 5 wide gives 4 rows and 6 columns.
    mask.values = ReflowValues(mask.values, CellCount(height_.value, width_.value));
    gridColumns_ = width_.value + 1;
    gridRows_ = height_.value + 1;
}

void BinMorphDialog::SetGroup(Group group) {
    if (group == group_) return;
    // Set before MaskGroupClick, where Selected() must already mean the new mask. The mask being
    // left needs no saving, as the handlers wrote its edits into it.
    group_ = group;
    MaskGroupClick();
}

// Sets the control models directly, not through SetHeight and its siblings, so that showing a mask
// does not recentre its stored origin.
void BinMorphDialog::MaskGroupClick() {
    updatesEnabled_ = false;
    const BinaryMask stored = Selected();
    SetSizeValue(height_, stored.height);
    SetSizeValue(width_, stored.width);
    SetSpinValue(orgX_, stored.orgx);
    SetSpinValue(orgY_, stored.orgy);
    updatesEnabled_ = true;
    UpdateGrid();
}

// The reverse of MaskGroupClick: the controls' geometry goes into the selected mask, whose values
// are then fitted to it.
void BinMorphDialog::MaskChanged() {
    updatesEnabled_ = false;
    BinaryMask& mask = Selected();
    mask.height = height_.value;
    mask.width = width_.value;
    mask.orgx = orgX_.value;
    mask.orgy = orgY_.value;
    updatesEnabled_ = true;
    UpdateGrid();
}

// One-mask operators lock the group on the hit mask; two-mask operators start there but leave the
// choice open. For another operator the group and the caption stay as they were.
void BinMorphDialog::OperatorChanged() {
    if (OneMaskOperator(operator_)) {
        SetGroup(Group::Hit);
        groupEnabled_ = false;
    } else if (TwoMaskOperator(operator_)) {
        groupEnabled_ = true;
        SetGroup(Group::Hit);
    } else {
        return;
    }
    maskBoxCaption_ = "mask";
}

std::string BinMorphDialog::HeaderText(int column, int row) const {
    return MaskHeader(column, row, orgX_.value, orgY_.value);
}

bool BinMorphDialog::CellIsSet(int column, int row) const {
    if (column < 1 || row < 1) return false;
    // Cells count from 0, row by row: with width 3, column 2 of row 2 is 1 * 3 + 1 = 4.
    return CellSet(Selected().values, (row - 1) * width_.value + (column - 1));
}

void BinMorphDialog::CellClicked(int column, int row) {
    // Row 0 and column 0 are headers, and the last mask column is gridColumns_ - 1, which equals
    // the width.
    if (column < 1 || row < 1 || column >= gridColumns_ || row >= gridRows_) return;
    BinaryMask& mask = Selected();
    mask.values = ToggleCell(mask.values, (row - 1) * width_.value + (column - 1), CellCount(height_.value, width_.value));
}

void BinMorphDialog::ClearAllClicked() {
    Selected().values = RepeatedValues("0", CellCount(height_.value, width_.value));
}

void BinMorphDialog::SetAllClicked() {
    Selected().values = RepeatedValues("1", CellCount(height_.value, width_.value));
}

void BinMorphDialog::OkClicked() {
    TInitFile& ini = desktop_.Ini();
    // The settings are stored before dispatch, so they are kept whether the line is edited,
    // recorded or run.
    WriteGeometry(ini, operator_, height_, width_, orgX_, orgY_);
    WriteMask(ini, operator_, "hit", hit_);
    WriteMask(ini, operator_, "miss", miss_);
    std::string line = ini.ReadString(operator_, "command");
    if (OneMaskOperator(operator_) || TwoMaskOperator(operator_)) {
        line += " " + source_ + " " + dest_ + " " + FieldsOf(hit_);
        if (TwoMaskOperator(operator_)) line += " " + FieldsOf(miss_);
    }
    // The section passed is a fixed one, not operator_, so the operators share one setting for the
    // destination's window.
    DispatchLine(desktop_, cmdLine_, line, "binmorphology", dest_);
}

}  // namespace Korvane
