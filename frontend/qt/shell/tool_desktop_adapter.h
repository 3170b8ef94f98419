#pragma once
// The main window as the tool windows' and mask dialogs' desktop: its link, initialisation
// file and shell, its image windows found, shown and redisplayed, its selected images, the
// active script window, the server log and the save dialog.

#include "frontend/core/tools/tool_desktop.h"

namespace KorvaneQt {

class MainWindow;

class MainToolDesktop : public Korvane::ToolDesktop {
public:
    explicit MainToolDesktop(MainWindow& window) : window_(window) {}
    Korvane::Shell& GetShell() override;
    Korvane::TServerInterface& Link() override;
    Korvane::TInitFile& Ini() override;
    Korvane::ImageWindowModel* ActiveImageWindow() override;
    bool ScriptWindowActive() override;
    void InsertCmdLine(const std::string& line) override;
    std::string NewImageName(const std::string& base) override;
    std::string SecondImageName() override;
    std::string ThirdImageName() override;
    Korvane::ImageWindowModel* FindImageWindow(const std::string& imageName) override;
    Korvane::ImageWindowModel& DisplayImage(const std::string& imageName, bool activate) override;
    Korvane::ImageWindowModel& NewEmptyImageWindow(const std::string& imageName, std::int32_t height,
                                                   std::int32_t width, std::int32_t reduceFactor) override;
    bool Redisplay(Korvane::ImageWindowModel& window, bool activate) override;
    void DisableServerLog() override;
    void EnableServerLog() override;
    void SetLogModeFromIni() override;
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override;

private:
    void Activate(const Korvane::ImageWindowModel& window);

    MainWindow& window_;
};

}  // namespace KorvaneQt
