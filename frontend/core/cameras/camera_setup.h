#pragma once
// The camera set-up dialog without widgets: the cameras of the initialisation file, installing
// and removing one on the server, adding and deleting cameras in the file, the parameter rows
// built from the camera's parameter list, the ROI table, snapshots of all ROIs with the
// histogram of the result, and continuous snapshots into the image "Continuous". The camera it
// makes current lives in the CameraState the main window keeps; every request goes through the
// host's request link.

#include <optional>
#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/cameras/camera_params.h"
#include "frontend/core/cameras/camera_rois.h"
#include "frontend/core/cameras/camera_state.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

// What the dialog asks of the main window and the rest of the front end.
class CameraSetupHost {
public:
    virtual ~CameraSetupHost() = default;
    virtual Shell& GetShell() = 0;
    virtual TInitFile& Ini() = 0;
    virtual RequestLink& Requests() = 0;
    virtual Prompt& Questions() = 0;
    // The "HistogramFrequency" histogram of a server image, without a mask.
    virtual HistogramData Histogram(const std::string& image) = 0;

    // The main window's Setup item (and its tool button).
    virtual void SetupItemEnabled(bool enabled) = 0;
    // Its Snapshot, Continuous and Recorder items.
    virtual void CameraItemsEnabled(bool enabled) = 0;
    // Its snapshot of all ROIs (Camera > Snapshot), shown in image windows.
    virtual void SnapshotRois() = 0;
    // The active child's image name and type when it is an image window.
    virtual bool ActiveImage(std::string& name, std::string& type) = 0;
    // Shows the server image without activating its window.
    virtual void DisplayImage(const std::string& name) = 0;
    virtual void LockMenus() = 0;
    virtual void UnlockMenus() = 0;
    virtual void EnableAllMenus() = 0;
    virtual void DisableImageMenus() = 0;
    // Selects an entry of the options' image-creation choice; the entry selected before.
    virtual int SetImageCreation(int index) = 0;
    // The text of the execution-time panel.
    virtual std::string ExecTimeText() = 0;
    // Lets waiting window messages run (Stop and Ctrl+Y during continuous mode).
    virtual void ProcessMessages() = 0;
    // Tool windows start staying on top (the options' stay-on-top choice reads "on_top").
    virtual bool ToolsStayOnTop() = 0;
};

// Which controls are usable.
struct CameraSetupControls {
    bool cameraBox = true, nameBoxes = true, initStringBox = true;
    bool install = false, remove = false, add = false, del = false, close = true;
    bool addRoi = false, removeRoi = false, snapshot = false, continuous = false, stopContinuous = false;
    bool refresh = true, roiGroup = true, imageTypeGroup = false, paramBox = false, paramScroll = false;
};

class CameraSetup {
public:
    static constexpr const char* kCaption = "Camera setup";
    static constexpr int kHelpContext = 900;
    static constexpr const char* kNoCurrentCamera = "current camera is not installed or no current camera selected";
    static constexpr const char* kNoAutoCamParam = "Error in initialisation file: no autocamparam found for camera: ";
    static constexpr const char* kDeleteQuestion =
        "Warning: if camera is deleted it can not be selected again for use, do you want to delete the camera?";

    CameraSetup(CameraSetupHost& host, CameraState& state);

    // --- The window
    // Creation: the Setup item off, one empty ROI, the settings of [camera] and the options.
    void Create();
    // At every show: the rows cleared; the first time the cameras whose type the server knows
    // listed; the default camera selected and, when this run installed it, installed again.
    void Show();
    void Activate();
    // Close button: parameters and ROIs applied when the current camera is the selected one.
    void CloseClicked();
    // False while continuous mode runs (the window stays); otherwise [camera] refresh written
    // and the Setup item on again.
    bool CanClose();

    // --- Cameras
    void SelectCamera(int index);
    void NameEdited(const std::string& text);
    void TypeEdited(const std::string& text) { cameraType_.text = text; }
    void InitStringEdited(const std::string& text) { initString_.text = text; }
    void InstallClicked();
    void RemoveClicked();
    void AddClicked();
    void DeleteClicked();
    void ImageTypeChosen(int index);
    void AutoRefreshClicked(bool checked) { autoRefresh_.checked = checked; }

    // --- Parameter rows
    void IntEditExit(int row, const std::string& text);
    void FloatEditExit(int row, const std::string& text);
    // A slider moves: the edit follows. When the move ends, the value is sent.
    void SliderMoved(int row, int position);
    void SliderReleased(int row);
    // A combo box of fixed values changed, or a free entry confirmed (Enter, or leaving it).
    void ComboChanged(int row, const std::string& text);
    // Typing in a free entry: the text is kept, nothing is sent yet.
    void FreeEntryTyped(int row, const std::string& text);
    // A blank typed into a free entry: refused.
    void FreeEntryBlank();
    void OnePushPressed(int row);
    void RefreshClicked();

    // --- ROIs, snapshots, continuous mode
    void RoiEdited(int roi, int column, const std::string& text) { rois_.SetCell(roi, column, text); }
    void CurrentRoi(int roi) { currentRoi_ = roi; }
    void AddRoiClicked();
    void RemoveRoiClicked();
    void SnapshotClicked();
    void ContinuousClicked();
    void StopContinuousClicked();

    // --- What the view shows
    const CameraSetupControls& Controls() const { return controls_; }
    const ComboBoxModel& Cameras() const { return cameras_; }
    const std::string& CameraName() const { return cameraName_.text; }
    const std::string& CameraType() const { return cameraType_.text; }
    const std::string& InitString() const { return initString_.text; }
    const ComboBoxModel& ImageTypes() const { return imageTypes_; }
    bool CamInfoVisible() const { return camInfoVisible_; }
    const std::vector<std::string>& CamInfo() const { return camInfo_; }
    bool AutoRefresh() const { return autoRefresh_.checked; }
    bool StayOnTop() const { return stayOnTop_; }
    int HelpContext() const { return helpContext_; }
    int MaxRois() const { return maxRois_; }
    const RoiTable& Rois() const { return rois_; }
    const std::vector<CameraParamRow>& Params() const { return params_; }
    // Changes whenever the rows are built or cleared: the view makes its controls anew.
    int ParamsBuilt() const { return paramsBuilt_; }
    // The histogram of the last snapshot, when it is shown.
    const std::optional<HistogramData>& Histogram() const { return histogram_; }
    bool HistogramVisible() const { return histogramVisible_; }
    int Average() const { return average_; }

    // The steps other handlers share; public for the dialog's view and its tests.
    void InstallCurrent();
    void BuildParamControls(const std::string& camera);
    void ClearParamControls();
    std::string GetParamValues() const { return CameraParamRows::ParamValues(params_); }
    void SaveParamsToIni();
    void ApplyParams();
    void LoadRoisFromIni(const std::string& camera);
    void SaveRoisToIni(const std::string& camera);
    void SendRois();
    void ReadRoisFromCamera();

private:
    std::string Ask(const std::string& request) { return host_.Requests().Ask(request); }
    Shell& GetShell() { return host_.GetShell(); }
    TInitFile& Ini() { return host_.Ini(); }
    void FillFromIni(const std::string& camera);
    bool CurrentIsSelected() const;
    CameraParamRow* Row(int row);
    // Sends "camera setparam <camera> <name> <value>"; an error answer is shown.
    bool SendParam(const CameraParamRow& row, const std::string& value);
    // The histogram of the active image window; false when no image window is active.
    bool HistogramOfActive();
    void HideHistogram();
    // Refresh with the execution-time panel kept as it was.
    void RefreshKeepingTime();
    void SetRunning(bool running);

    CameraSetupHost& host_;
    CameraState& state_;
    CameraSetupControls controls_;
    ComboBoxModel cameras_;
    EditModel cameraName_, cameraType_, initString_;
    ComboBoxModel imageTypes_;
    std::vector<std::string> camInfo_;
    bool camInfoVisible_ = false;
    CheckBoxModel autoRefresh_;
    bool stayOnTop_ = false;
    int helpContext_ = kHelpContext;
    int maxRois_ = 1;
    bool listBuilt_ = false;
    RoiTable rois_;
    int currentRoi_ = 0;
    std::vector<CameraParamRow> params_;
    int paramsBuilt_ = 0;
    std::optional<HistogramData> histogram_;
    bool histogramVisible_ = false;
    int average_ = 0;
};

}  // namespace Korvane
