#pragma once
// What a script editor window needs of the main window: the parts of the executor's host that
// are not the window itself (selected images, image windows, refreshes, options, dialogs) and
// the editor's modal questions. The main window implements it; tests fake it.

#include <string>

#include "frontend/core/editor/command_edit.h"
#include "frontend/core/editor/editor_prompts.h"
#include "frontend/core/script/script_host.h"

namespace Korvane {

class ScriptDesktop : public EditorPrompts, public ScriptDesktopServices {
public:
    // The main window closes all its windows: closing questions offer no Cancel.
    virtual bool ClosingAll() = 0;
    // The initialisation file, whose sections name the dialogs of the commands.
    virtual const TInitFile& IniFile() = 0;
    // Shows the dialog with the command line set, modally; false when cancelled, else the
    // command line the dialog built.
    virtual bool EditCommand(CommandDialog dialog, const std::string& section, std::string& command) = 0;
    // A script window became active: image-operation menus off, script menus on.
    virtual void ScriptWindowActivated() = 0;
};

}  // namespace Korvane
