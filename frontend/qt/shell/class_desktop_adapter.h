#pragma once
// The main window as the desktop of the blob matcher, class set and classifier windows and the
// creation dialogs: its requests with their time shown, initialisation file and shell, the
// image selected as second image, server pictures zoomed for a picture box, image windows
// shown and their reduce factors, the file dialogs and the Yes, No, Cancel questions.

#include "frontend/core/classify/class_desktop.h"

namespace KorvaneQt {

class MainWindow;

class MainClassDesktop : public Korvane::ClassDesktop {
public:
    explicit MainClassDesktop(MainWindow& window) : window_(window) {}
    Korvane::Shell& GetShell() override;
    Korvane::RequestLink& Requests() override;
    Korvane::TInitFile& Ini() override;
    std::string SecondImageName() override;
    Korvane::Picture DisplayPicture(const std::string& imageName, std::int32_t height, std::int32_t width) override;
    void DisplayImage(const std::string& imageName, bool activate) override;
    int ReduceFactorOf(const std::string& imageName) override;
    void SetReduceFactor(const std::string& imageName, int reduceFactor) override;
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override;
    std::vector<std::string> OpenFileNames(const std::vector<Korvane::FileFilter>& filters,
                                           const std::string& fileName) override;
    Korvane::EditorPrompts::Answer Confirm(const std::string& question, bool offerCancel) override;
    std::string ShownExecTime() override;
    bool ServerOnThisMachine() override;
    void ProcessEvents() override;

private:
    MainWindow& window_;
};

}  // namespace KorvaneQt
