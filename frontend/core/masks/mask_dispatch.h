#pragma once
// What Ok of a mask dialog does with the line it built: it becomes the edited script line when
// the dialog edits one, is recorded into the active script window, or is run, its result shown.

#include <string>

#include "frontend/core/tools/tool_desktop.h"

namespace Korvane {

enum class DialogMode { EditLine, Record, Execute };

DialogMode ModeOf(ToolDesktop& desktop, const std::string& cmdLine);

// Line editing: `cmdLine` := line. Recording: the line goes into the script window. Direct
// execution, in a busy bracket: the line is sent (its time shown), the destination's window
// made when [section] asks for it, and the destination shown; a server error is shown.
void DispatchLine(ToolDesktop& desktop, std::string& cmdLine, const std::string& line, const std::string& section,
                  const std::string& destination);

// The source and destination edits of Init: the active image and a new name made from it, or
// "<imageName>" for both without an active image window.
void InitialImageNames(ToolDesktop& desktop, std::string& source, std::string& destination);

}  // namespace Korvane
