#include "frontend/core/masks/mask_dispatch.h"

namespace Korvane {

DialogMode ModeOf(ToolDesktop& desktop, const std::string& cmdLine) {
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
    BusyBracket busy(shell, true);
    try {
        std::string answer;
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

}  // namespace Korvane
