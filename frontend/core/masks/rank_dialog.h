#pragma once
// The rank operator dialog without widgets: a binary mask of a given size and origin, an
// optional extra parameter and edge treatment (each hidden when the operator's section says
// "none"), a library of named masks, and the line "<command> <source> <dest> [<extra>] [<edge>]
// <height> <width> <orgx> <orgy> <values>". The settings live in the operator's section (its
// name in lower case).

#include <string>

#include "frontend/core/config/controls.h"
#include "frontend/core/masks/mask_library.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class RankDialog {
public:
    explicit RankDialog(ToolDesktop& desktop) : desktop_(desktop) {}

    void Init(const std::string& operatorName);
    // The operator becomes the line's command word.
    void SetCmdLine(const std::string& line);
    const std::string& GetNewCmdLine() const { return cmdLine_; }
    void Show();

    void SetSource(const std::string& text) { source_ = text; }
    void SetDest(const std::string& text) { dest_ = text; }
    void SetExtra(const std::string& text) { extra_ = text; }
    void HeightEdited(int value) { SetHeight(value); }
    void WidthEdited(int value) { SetWidth(value); }
    void OrgXEdited(int value) { SetOrgX(value); }
    void OrgYEdited(int value) { SetOrgY(value); }
    void EdgeSelected(int index);
    void CellClicked(int column, int row);
    void ClearAllClicked();
    void SetAllClicked();
    void NameTyped(const std::string& text) { names_.text = text; }
    void NameChosen(const std::string& name);
    void AddClicked();
    void RemoveClicked();
    void OkClicked();

    const std::string& Operator() const { return operator_; }
    const std::string& Caption() const { return caption_; }
    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const std::string& ExtraLabel() const { return extraLabel_; }
    bool ExtraShown() const { return extraShown_; }
    const std::string& Extra() const { return extra_; }
    const ComboBoxModel& Edge() const { return edge_; }
    const SpinEditModel& Height() const { return height_; }
    const SpinEditModel& Width() const { return width_; }
    const SpinEditModel& OrgX() const { return orgX_; }
    const SpinEditModel& OrgY() const { return orgY_; }
    const NameBox& Names() const { return names_; }
    const std::string& MaskValues() const { return maskValues_; }
    int GridColumns() const { return gridColumns_; }
    int GridRows() const { return gridRows_; }
    std::string HeaderText(int column, int row) const;
    bool CellIsSet(int column, int row) const;

private:
    MaskLibrary Library() const { return MaskLibrary(desktop_.Ini(), operator_); }
    void SetHeight(int value);
    void SetWidth(int value);
    void SetOrgX(int value);
    void SetOrgY(int value);
    void MaskChanged();
    void UpdateGrid();
    void ParseCmdLine();

    ToolDesktop& desktop_;
    std::string operator_;
    std::string cmdLine_;
    std::string caption_ = "Ranking Operators";
    int helpContext_ = 0;
    std::string source_ = "<imageName>", dest_ = "<imageName>";
    std::string extraLabel_ = "Extra param";
    bool extraShown_ = true;
    std::string extra_;
    ComboBoxModel edge_;
    SpinEditModel height_{1, 1, 10000}, width_{1, 1, 10000};
    SpinEditModel orgX_{0, -10000, 10000}, orgY_{0, -10000, 10000};
    NameBox names_;
    std::string maskValues_;
    int gridColumns_ = 1, gridRows_ = 1;
};

}  // namespace Korvane
