#pragma once
// The main window as the camera set-up dialog's and the file-drop camera's host: its link,
// initialisation file, prompt and menus, its snapshots and image windows, the options' image
// creation, and the script runs of the file-drop camera.

#include "frontend/core/cameras/camera_setup.h"
#include "frontend/core/cameras/file_drop.h"

namespace KorvaneQt {

class MainWindow;

class MainCameraHost : public Korvane::CameraSetupHost {
public:
    explicit MainCameraHost(MainWindow& window) : window_(window) {}
    Korvane::Shell& GetShell() override;
    Korvane::TInitFile& Ini() override;
    Korvane::RequestLink& Requests() override;
    Korvane::Prompt& Questions() override;
    Korvane::HistogramData Histogram(const std::string& image) override;
    void SetupItemEnabled(bool enabled) override;
    void CameraItemsEnabled(bool enabled) override;
    void SnapshotRois() override;
    bool ActiveImage(std::string& name, std::string& type) override;
    void DisplayImage(const std::string& name) override;
    void LockMenus() override;
    void UnlockMenus() override;
    void EnableAllMenus() override;
    void DisableImageMenus() override;
    int SetImageCreation(int index) override;
    std::string ExecTimeText() override;
    void ProcessMessages() override;
    bool ToolsStayOnTop() override;

private:
    MainWindow& window_;
};

class MainFileDropHost : public Korvane::FileDropHost {
public:
    explicit MainFileDropHost(MainWindow& window) : window_(window) {}
    Korvane::Shell& GetShell() override;
    Korvane::TInitFile& Ini() override;
    void ReadImage(const std::string& extension, const std::string& fileName, const std::string& image) override;
    bool ImageWindowExists(const std::string& image) override;
    void ChangeImageName(const std::string& oldName, const std::string& newName) override;
    void ShowScriptImage(const std::string& image) override;
    void RunScript(const Korvane::ScriptFileRun& run) override;
    void SynchroniseImages() override;
    void ProcessMessages() override;

private:
    MainWindow& window_;
};

}  // namespace KorvaneQt
