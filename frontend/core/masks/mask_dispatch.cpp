/*
 * Does the work the mask dialogs share: delivering a finished command line, proposing image names
 * and serving the library buttons. DispatchLine lets ModeOf choose the outcome, and only direct
 * execution sends the line to the server. The library functions update the stored masks and the
 * name box together, since neither knows of the other.
 */
#include "frontend/core/masks/mask_dispatch.h"

namespace Korvane {

DialogMode ModeOf(ToolDesktop& desktop, const std::string& cmdLine) {
    // An edited line takes precedence over an active script window, so Ok gives it back through
    // cmdLine and inserts nothing.
    if (!cmdLine.empty()) return DialogMode::EditLine;
    return desktop.ScriptWindowActive() ? DialogMode::Record : DialogMode::Execute;
}

void DispatchLine(ToolDesktop& desktop, std::string& cmdLine, const std::string& line, const std::string& section,
                  const std::string& destination) {
    switch (ModeOf(desktop, cmdLine)) {
        case DialogMode::EditLine:
            cmdLine = line;
            return;
        case DialogMode::Record:
            desktop.InsertCmdLine(line);
            return;
        case DialogMode::Execute:
            break;
    }
    Shell& shell = desktop.GetShell();
    // Declared outside the try block, so the bracket spans the command, the display and the error
    // report.
    BusyBracket busy(shell, true);
    try {
        std::string answer;
        // An EServerInterface error skips the window and display steps below; other exceptions
        // pass on to the caller. The answer text is not used.
        desktop.Link().ExecCmd(line, true, answer);
        CreateDestImageWindow(desktop, section, destination);
        desktop.DisplayImage(destination, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
}

void InitialImageNames(ToolDesktop& desktop, std::string& source, std::string& destination) {
    if (const ImageWindowModel* active = desktop.ActiveImageWindow()) {
        source = active->GetImageName();
        destination = desktop.NewImageName(source);
    } else {
        source = destination = "<imageName>";
    }
}

std::optional<std::string> FindNamedMask(ToolDesktop& desktop, const MaskLibrary& library, const std::string& name) {
    auto found = library.Find(name);
    if (!found) desktop.GetShell().ShowError("no mask found with name " + name);
    return found;
}

// The library is a copy, but it refers to the same TInitFile, so storing through it still changes
// the dialog's file.
void AddNamedMask(ToolDesktop& desktop, MaskLibrary library, NameBox& names, const std::string& fields) {
    const std::string name = names.text;
    if (name.empty()) {
        desktop.GetShell().ShowError("specify name of mask");
        return;
    }
    library.Store(name, name + " " + fields);
    // Store replaces a mask of the same name, so the name may be listed already and must not
    // appear twice.
    if (!names.Has(name)) names.Insert(name);
}

void RemoveNamedMask(ToolDesktop& desktop, MaskLibrary library, NameBox& names) {
    const std::string name = names.text;
    if (name.empty()) return;
    library.Remove(name);
    // The list alone decides between clearing the typed name and showing the error; the result of
    // Remove is not consulted.
    if (names.Has(name)) {
        names.Erase(name);
        names.text.clear();
    } else {
        desktop.GetShell().ShowError("no mask with name " + name + "in list");
    }
}

}  // namespace Korvane
