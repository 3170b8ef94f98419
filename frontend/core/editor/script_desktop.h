#pragma once
// What a script editor window needs of the main window: the parts of the executor's host that
// are not the window itself (selected images, image windows, refreshes, options, dialogs) and
// the editor's modal questions. The main window implements it; tests fake it.

#include <string>

#include "frontend/core/editor/command_edit.h"
#include "frontend/core/editor/editor_prompts.h"

namespace Korvane {

class ScriptDesktop : public EditorPrompts {
public:
    virtual std::string ScriptImageName() = 0;
    virtual std::string SecondImageName() = 0;
    virtual std::string ThirdImageName() = 0;
    virtual std::string StartupFolder() = 0;
    virtual bool SynchroniseScripts() = 0;
    virtual void SynchroniseImages() = 0;
    virtual void SynchroniseVars() = 0;
    virtual void SetLogModeFromIni() = 0;
    virtual void DisplayImage(const std::string& image) = 0;
    virtual bool HasImageWindow(const std::string& image) = 0;
    virtual void MoveImageWindow(const std::string& image, int top, int left) = 0;
    virtual void RenameImageWindow(const std::string& oldName, const std::string& newName) = 0;
    virtual void CloseImageWindow(const std::string& image) = 0;
    virtual void WriteDisplayBMP(const std::string& file, const std::string& image) = 0;
    virtual std::string ShowDialogFromText(const std::string& description) = 0;
    virtual bool ConfirmServerFileWord(const std::string& statement, const std::string& file) = 0;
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
