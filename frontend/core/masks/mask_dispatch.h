#pragma once
// What Ok of a mask dialog does with the line it built: it becomes the edited script line when
// the dialog edits one, is recorded into the active script window, or is run, its result shown.
// And what the library buttons of a mask dialog do with the typed name.

#include <string>

#include "frontend/core/masks/mask_library.h"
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

// The library line of the mask of that name; an error shown when there is none.
std::optional<std::string> FindNamedMask(ToolDesktop& desktop, const MaskLibrary& library, const std::string& name);
// Add: stores "<typed name> <fields>" and lists the name; an error shown when none is typed.
void AddNamedMask(ToolDesktop& desktop, MaskLibrary library, NameBox& names, const std::string& fields);
// Remove: deletes the typed name's mask and takes it from the list; an error shown when the list
// does not hold it.
void RemoveNamedMask(ToolDesktop& desktop, MaskLibrary library, NameBox& names);

}  // namespace Korvane
