#pragma once
// The convolution dialog without widgets: source and destination, a numeric mask of a given
// size and origin edited cell by cell, its divisor and edge treatment, a library of named
// masks in the [convolution] section, and the line "<command> <source> <dest> <divisor> <edge>
// <height> <width> <orgx> <orgy> <values>" that Ok records, runs or hands back to the script
// line it edits. The change handlers run as the controls' would: a size change empties the mask.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/masks/mask_library.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class ConvolutionDialog {
public:
    static constexpr const char* kSection = "convolution";
    static constexpr const char* kCaption = "Convolution";

    explicit ConvolutionDialog(ToolDesktop& desktop);

    // Opened from a menu: the active image and a new name for the result; no line is edited.
    void Init();
    void SetCmdLine(const std::string& line) { cmdLine_ = line; }
    const std::string& GetNewCmdLine() const { return cmdLine_; }
    // Reads the settings (and the edited line) into the controls.
    void Show();

    // The user's changes of the controls.
    void SetSource(const std::string& text) { source_ = text; }
    void SetDest(const std::string& text) { dest_ = text; }
    void HeightEdited(int value);
    void WidthEdited(int value);
    void OrgXEdited(int value);
    void OrgYEdited(int value);
    void DivisorEdited(const std::string& text);
    void EdgeSelected(int index);
    // A cell of the mask (column and row from 1) took a new text.
    void CellEdited(int column, int row, const std::string& text);
    void NameTyped(const std::string& text) { names_.text = text; }
    void NameChosen(const std::string& name);
    void AddClicked();
    void RemoveClicked();
    // Writes the settings and dispatches the line; the dialog closes after it.
    void OkClicked();

    // What the controls show.
    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const SpinEditModel& Height() const { return height_; }
    const SpinEditModel& Width() const { return width_; }
    const SpinEditModel& OrgX() const { return orgX_; }
    const SpinEditModel& OrgY() const { return orgY_; }
    const std::string& Divisor() const { return divisor_; }
    const ComboBoxModel& Edge() const { return edge_; }
    const NameBox& Names() const { return names_; }
    const std::string& MaskValues() const { return maskValues_; }
    // The grid, its header row and column included.
    int GridColumns() const { return gridColumns_; }
    int GridRows() const { return gridRows_; }
    std::string Cell(int column, int row) const;
    // Pixels per mask column, by the type of the source image's window.
    int ColumnWidth() const { return columnWidth_; }

private:
    void HeightChanged();
    void WidthChanged();
    void MaskChanged();
    void UpdateGrid();
    void SetHeight(int value);
    void SetWidth(int value);
    void SetOrgX(int value);
    void SetOrgY(int value);
    void SetDivisor(const std::string& text);
    void ParseCmdLine();

    ToolDesktop& desktop_;
    MaskLibrary library_;
    int helpContext_ = 0;
    std::string cmdLine_;
    std::string source_ = "<imageName>", dest_ = "<imageName>";
    NameBox names_;
    SpinEditModel height_{1, 1, 10000}, width_{1, 1, 10000};
    SpinEditModel orgX_{0, -10000, 10000}, orgY_{0, -10000, 10000};
    std::string divisor_;
    ComboBoxModel edge_;
    std::string maskValues_;
    int gridColumns_ = 1, gridRows_ = 1;
    std::vector<std::string> cells_;  // (gridRows - 1) x (gridColumns - 1), row by row
    int columnWidth_ = 40;
};

}  // namespace Korvane
