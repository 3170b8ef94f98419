#pragma once
// The binary morphology dialog without widgets: a hit mask and a miss mask, each with its own
// size, origin and values, edited one at a time in a grid of set and clear cells; the
// operator's section of the initialisation file (the operator's name in lower case) holds the
// settings and the command. Ok builds the operator's line: the hit mask alone for erosion,
// dilation, opening and closing, both masks for hitandmiss, thinning and thickening, the bare
// command for any other operator.

#include <string>

#include "frontend/core/config/controls.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

struct BinaryMask {
    int height = 1, width = 1, orgx = 0, orgy = 0;
    std::string values;
};

class BinMorphDialog {
public:
    enum class Group { Hit = 0, Miss = 1 };

    explicit BinMorphDialog(ToolDesktop& desktop) : desktop_(desktop) {}

    void Init(const std::string& operatorName);
    void SetCmdLine(const std::string& line) { cmdLine_ = line; }
    const std::string& GetNewCmdLine() const { return cmdLine_; }
    void Show();

    void SetSource(const std::string& text) { source_ = text; }
    void SetDest(const std::string& text) { dest_ = text; }
    void HeightEdited(int value) { SetHeight(value); }
    void WidthEdited(int value) { SetWidth(value); }
    void OrgXEdited(int value) { SetOrgX(value); }
    void OrgYEdited(int value) { SetOrgY(value); }
    void GroupChosen(Group group) { SetGroup(group); }
    // A mask cell (column and row from 1) was clicked: it toggles.
    void CellClicked(int column, int row);
    void ClearAllClicked();
    void SetAllClicked();
    void OkClicked();

    const std::string& Operator() const { return operator_; }
    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const SpinEditModel& Height() const { return height_; }
    const SpinEditModel& Width() const { return width_; }
    const SpinEditModel& OrgX() const { return orgX_; }
    const SpinEditModel& OrgY() const { return orgY_; }
    Group SelectedGroup() const { return group_; }
    bool GroupEnabled() const { return groupEnabled_; }
    const std::string& MaskBoxCaption() const { return maskBoxCaption_; }
    const BinaryMask& HitMask() const { return hit_; }
    const BinaryMask& MissMask() const { return miss_; }
    int GridColumns() const { return gridColumns_; }
    int GridRows() const { return gridRows_; }
    // A header's offset text, or "" for a mask cell.
    std::string HeaderText(int column, int row) const;
    // The selected mask's cell is set.
    bool CellIsSet(int column, int row) const;

private:
    BinaryMask& Selected() { return group_ == Group::Hit ? hit_ : miss_; }
    const BinaryMask& Selected() const { return group_ == Group::Hit ? hit_ : miss_; }
    void SetHeight(int value);
    void SetWidth(int value);
    void SetOrgX(int value);
    void SetOrgY(int value);
    void SetGroup(Group group);
    void SizeChanged(bool height);
    void OriginChanged();
    void UpdateGrid();
    void MaskGroupClick();
    void MaskChanged();
    void OperatorChanged();
    void ParseCmdLine();

    ToolDesktop& desktop_;
    std::string operator_;
    std::string cmdLine_;
    std::string caption_ = "Binary Morphology";
    int helpContext_ = 0;
    std::string source_ = "<imageName>", dest_ = "<imageName>";
    SpinEditModel height_{1, 1, 10000}, width_{1, 1, 10000};
    SpinEditModel orgX_{0, -10000, 10000}, orgY_{0, -10000, 10000};
    BinaryMask hit_, miss_;
    bool updatesEnabled_ = true;
    Group group_ = Group::Hit;
    bool groupEnabled_ = true;
    std::string maskBoxCaption_ = "Mask";
    int gridColumns_ = 1, gridRows_ = 1;
};

}  // namespace Korvane
