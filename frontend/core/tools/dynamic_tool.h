#pragma once
// The dynamic tool without widgets: a tool of the initialisation file ([dynamictool] tools
// lists them; each has a section named like it in lower case with its help, its command and
// its "paramform" lines) becomes one row of controls per parameter. Running the tool copies the
// first value's image to "<tool>_<image>", sends the command with all values, shows the copy,
// and writes the values back into the paramform lines as the new defaults.

#include <string>
#include <vector>

#include "frontend/core/config/controls.h"
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

class DynamicTool {
public:
    static constexpr const char* kSection = "dynamictool";
    static constexpr const char* kCaption = "Dynamic Tool";

    explicit DynamicTool(ToolDesktop& desktop) : desktop_(desktop) {}

    // The tool list, and the image of the window the tool works on.
    void Start(const ImageWindowModel& window);
    // Start, or another tool chosen: the rows are built again and the tool run.
    void StartClicked();
    void ToolChosen(const std::string& tool);
    // Runs the tool with the values the rows hold (a row's focus left).
    void Run();
    // The values of the rows, each row's words joined by single blanks, trimmed.
    std::string Values() const;
    // Writes the values into the section's paramform lines, one word per parameter.
    void SaveDefaults(const std::string& section, const std::string& values);
    // Writes the tool list; the window then closes.
    void DoneClicked();

    // The rows' controls changed by the user; a spin edit value is held within its range.
    std::vector<ParamRow>& Rows() { return rows_; }
    const std::vector<ParamRow>& Rows() const { return rows_; }
    void SpinEdited(std::size_t row, int value);

    const std::string& ImageName() const { return imageName_; }
    const ComboBoxModel& Tools() const { return tools_; }
    bool StartEnabled() const { return startEnabled_; }
    int HelpContext() const { return helpContext_; }
    // Grid rows in use: a check list box takes four.
    int RowCount() const;

private:
    bool Build();

    ToolDesktop& desktop_;
    std::string imageName_;
    ComboBoxModel tools_;
    std::string section_;
    std::vector<ParamRow> rows_;
    bool startEnabled_ = true;
    int helpContext_ = 0;
};

}  // namespace Korvane
