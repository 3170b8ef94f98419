/*
 * Runs the camera set-up dialog, keeping three places in step: the controls' models, the
 * initialisation file and the server. Create resets the models, Show fills the camera list and
 * takes up the default camera, and InstallCurrent makes a camera current, after which the
 * parameter and ROI handlers have a camera to address. Changes go to the server through Ask, which
 * reports failure by EServerInterface, and to the file through the save methods. Continuous mode
 * runs as a loop inside its own handler, with state_.continuousStop as the flag shared with the
 * stop and close handlers.
 */
#include "frontend/core/cameras/camera_setup.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "frontend/core/cameras/camera_ini.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

using camera_ini::kCameraSection;

// The image types whose histogram the dialog shows.
bool HasHistogram(const std::string& type) {
    static constexpr const char* kTypes[] = {"ByteImage",      "Int8Image",      "Int16Image",  "Int32Image",
                                             "RGB888Image",    "RGB161616Image", "HSV888Image", "HSV161616Image",
                                             "YUV888Image",    "YUV161616Image"};
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; });
}

}  // namespace

CameraSetup::CameraSetup(CameraSetupHost& host, CameraState& state) : host_(host), state_(state) {
    // The box's own list until a camera's section gives its own: the camera's type, or one of
    // the fourteen.
    imageTypes_.items = {"Default",     "ByteImage",      "Int8Image",         "Int16Image",
                         "Int32Image",  "FloatImage",     "DoubleImage",       "ComplexFloatImage",
                         "ComplexDoubleImage", "RGB888Image", "RGB161616Image", "HSV888Image",
                         "HSV161616Image", "YUV888Image", "YUV161616Image"};
    imageTypes_.itemIndex = 0;
    imageTypes_.text = imageTypes_.items.front();
}

// --- The window

void CameraSetup::Create() {
    params_.clear();
    // Raised whenever the rows are replaced, so the view can tell that its controls are out of
    // date.
    ++paramsBuilt_;
    // The menu item stays off while the dialog is open; CanClose turns it on again.
    host_.SetupItemEnabled(false);
    maxRois_ = 1;
    // Makes the next Show ask the server again which camera types it has.
    listBuilt_ = false;
    rois_ = RoiTable();
    // The ROI count is mirrored in the shared state, so each change of the table in this class is
    // followed by such an assignment.
    state_.nrRois = rois_.Count();
    controls_.addRoi = controls_.removeRoi = controls_.snapshot = controls_.continuous = false;
    controls_.imageTypeGroup = false;
    autoRefresh_.checked = GetFirstWord(Ini().ReadString(kCameraSection, "refresh")) == "auto";
    stayOnTop_ = host_.ToolsStayOnTop();
    camInfoVisible_ = false;
    controls_.install = controls_.remove = controls_.add = controls_.del = false;
    controls_.paramScroll = false;
}

void CameraSetup::Show() {
    // Has to come before FillFromIni, because it empties the init string that FillFromIni reads.
    ClearParamControls();
    if (!listBuilt_) {
        const std::string registered = Ask("getregisteredcameras");
        cameras_ = ComboBoxModel{};
        for (const auto& name : camera_ini::CameraNames(Ini())) {
            const std::string type = GetFirstWord(Ini().ReadString(name, "cameratype"));
            // A camera whose type the server does not name stays in the file but is not offered in
            // the list.
            if (registered.find(type) != std::string::npos) cameras_.items.push_back(name);
        }
        listBuilt_ = true;
    }
    const std::string preset = Ini().ReadString(kCameraSection, "defaultcamera");
    const auto found = std::find(cameras_.items.begin(), cameras_.items.end(), preset);
    // A default camera that is not in the list, such as the "none" that RemoveClicked writes,
    // leaves nothing selected.
    cameras_.itemIndex = found == cameras_.items.end() ? -1 : static_cast<int>(found - cameras_.items.begin());
    cameras_.text = cameras_.itemIndex < 0 ? "" : preset;
    if (cameras_.itemIndex >= 0) {
        cameraName_.text = preset;
        controls_.install = true;
        controls_.remove = controls_.add = false;
        FillFromIni(preset);
        // A camera installed earlier is taken up again at once; for one not yet installed the user
        // has to press install.
        if (state_.Installed(preset)) InstallClicked();
    }
    Activate();
    // Does nothing when no camera became current above.
    RefreshClicked();
}

void CameraSetup::Activate() { host_.DisableImageMenus(); }

void CameraSetup::CloseClicked() {
    // The rows and ROIs belong to the current camera, so nothing is sent when the box shows
    // another one.
    if (state_.currentCamera.empty() || !CurrentIsSelected()) return;
    try {
        // An error here skips the ROIs altogether, whereas SendRois shows its own error and the
        // ROIs are still saved.
        ApplyParams();
        SendRois();
        SaveRoisToIni(state_.currentCamera);
    } catch (const EServerInterface& e) {
        GetShell().ShowError(e.what());
    }
}

bool CameraSetup::CanClose() {
    // Zero means that the loop of ContinuousClicked is still running further up the call stack,
    // and it uses this object until it ends.
    if (state_.continuousStop == 0) {
        GetShell().MessageBox("First stop snapshoting contiguously.", "Form can not be closed");
        return false;
    }
    histogram_.reset();
    Ini().WriteString(kCameraSection, "refresh", autoRefresh_.checked ? "auto" : "manual");
    host_.SetupItemEnabled(true);
    return true;
}

// --- Cameras

void CameraSetup::FillFromIni(const std::string& camera) {
    cameraType_.text = Ini().ReadString(camera, "cameratype");
    initString_.text = Ini().ReadString(camera, "initstring");
    Ini().ReadComboBox(imageTypes_, camera, "imagetype");
}

// The two differ after another entry was selected but not installed, since SelectCamera clears the
// current camera.
bool CameraSetup::CurrentIsSelected() const { return state_.currentCamera == cameras_.text; }

void CameraSetup::SelectCamera(int index) {
    controls_.close = true;
    if (index < 0 || index >= static_cast<int>(cameras_.items.size())) return;
    cameras_.itemIndex = index;
    cameras_.text = cameras_.items[static_cast<std::size_t>(index)];
    const std::string camera = cameras_.text;
    try {
        // Runs before FillFromIni for the same reason as in Show: it empties the init string.
        ClearParamControls();
        cameraName_.text = camera;
        FillFromIni(camera);
        controls_.nameBoxes = controls_.initStringBox = true;
        controls_.install = controls_.del = controls_.removeRoi = true;
        controls_.remove = controls_.add = controls_.addRoi = controls_.snapshot = false;
        // Until an installation sets it again, the handlers that test for a current camera refuse
        // to work or do nothing.
        state_.currentCamera.clear();
        // An installed camera needs no information text, so its ROIs are loaded, it is made
        // current and the method ends here.
        if (state_.Installed(camera)) {
            LoadRoisFromIni(camera);
            InstallClicked();
            return;
        }
    } catch (const EServerInterface& e) {
        ClearParamControls();
        GetShell().ShowError(e.what());
        return;
    }
    std::string info;
    try {
        info = Ask("caminfo " + cameraType_.text);
    } catch (const EServerInterface& e) {
        // The error text takes the place of the information, so the selection goes on and the ROIs
        // are still loaded.
        info = e.what();
    }
    camInfo_ = SplitLines(info);
    camInfoVisible_ = true;
    LoadRoisFromIni(camera);
}

void CameraSetup::NameEdited(const std::string& text) {
    cameraName_.text = text;
    // The edited name no longer stands for the selected section, so adding it as a new camera is
    // what remains possible.
    controls_.install = controls_.remove = controls_.del = false;
    controls_.add = true;
}

void CameraSetup::InstallClicked() {
    if (cameraName_.text.empty()) {
        GetShell().ShowError("no camera selected");
        return;
    }
    try {
        // Comes before the writes to the file, so a failed installation does not change the
        // default camera or the stored type and init string.
        InstallCurrent();
    } catch (const EServerInterface& e) {
        GetShell().ShowError(e.what());
        return;
    }
    const std::string& camera = state_.currentCamera;
    Ini().WriteString(kCameraSection, "defaultcamera", camera);
    Ini().WriteString(camera, "cameratype", cameraType_.text);
    Ini().WriteString(camera, "initstring", initString_.text);
    // Type and init string are fixed while the camera is installed; ClearParamControls and
    // SelectCamera release the init string box again.
    controls_.install = controls_.initStringBox = controls_.nameBoxes = controls_.del = false;
    controls_.remove = controls_.paramBox = controls_.close = true;
    controls_.addRoi = controls_.removeRoi = controls_.snapshot = controls_.continuous = true;
    controls_.imageTypeGroup = true;
    camInfoVisible_ = false;
    host_.CameraItemsEnabled(true);
}

void CameraSetup::InstallCurrent() {
    state_.currentCamera = cameraName_.text;
    const std::string camera = state_.currentCamera;
    // For a camera that is already installed the stored settings are sent again, but its ROIs are
    // only loaded from the file, not checked or sent.
    if (state_.Installed(camera)) {
        const std::string limits = Ask("camera getmaxroisheightwidth " + camera);
        // Of this answer the first word is the largest number of ROIs, the third the height and
        // the fifth the width. A first word that is no number counts as 1.
        maxRois_ = static_cast<int>(StrToIntDef(GetFirstWord(limits), 1));
        BuildParamControls(camera);
        ApplyParams();
        LoadRoisFromIni(camera);
        return;
    }
    Ask("camera install " + camera + " " + cameraType_.text + " " + initString_.text);
    // Recorded as soon as the server has accepted the camera, so that after a later error in this
    // method another try takes the branch above and does not install it twice.
    state_.installed.insert(camera);
    const std::string limits = Ask("camera getmaxroisheightwidth " + camera);
    maxRois_ = static_cast<int>(StrToIntDef(GetFirstWord(limits), 1));
    BuildParamControls(camera);
    // May replace the whole table by one full-size ROI, which is why the count, the file and the
    // camera are brought up to date right after it.
    rois_.CheckInside(GetNthWord(3, limits), GetNthWord(5, limits));
    state_.nrRois = rois_.Count();
    SaveRoisToIni(camera);
    SendRois();
    ApplyParams();
}

void CameraSetup::RemoveClicked() {
    try {
        if (cameras_.itemIndex >= 0) {
            ClearParamControls();
            rois_.Reset({"0", "0", "0", "0"});
            state_.nrRois = rois_.Count();
            // Keeps Show from selecting the removed camera the next time.
            Ini().WriteString(kCameraSection, "defaultcamera", "none");
            Ask("camera remove " + state_.currentCamera);
            // Comes after the command, so a server error leaves the camera marked as installed,
            // and before the name is cleared, because the name is the key to erase.
            state_.installed.erase(state_.currentCamera);
            cameraName_.text.clear();
            cameraType_.text.clear();
            imageTypes_.itemIndex = -1;
            imageTypes_.text.clear();
            state_.currentCamera.clear();
            cameras_.itemIndex = -1;
            cameras_.text.clear();
            controls_.addRoi = controls_.removeRoi = controls_.snapshot = controls_.continuous = false;
            controls_.imageTypeGroup = controls_.add = false;
        }
    } catch (const EServerInterface& e) {
        GetShell().ShowError(e.what());
        return;
    }
    controls_.close = controls_.paramScroll = true;
    host_.CameraItemsEnabled(false);
}

void CameraSetup::AddClicked() {
    GetShell().ShowError("");
    const std::string name = cameraName_.text;
    // Names are stored in a blank-separated list, where a blank would turn one camera into two.
    if (name.find(' ') != std::string::npos) {
        GetShell().ShowError("camera name is not allowed to have a space character");
        return;
    }
    if (camera_ini::NameInUse(Ini(), name)) {
        GetShell().ShowError("camera name " + name + " already in use, " + "use another name");
        return;
    }
    // Creates the section with an empty "imagetype" entry, which the next call fills, so the order
    // matters.
    camera_ini::AddCamera(Ini(), name, cameraType_.text, initString_.text, rois_);
    Ini().WriteComboBox(imageTypes_, name, "imagetype");
    cameras_.items.push_back(name);
    cameras_.itemIndex = static_cast<int>(cameras_.items.size()) - 1;
    cameras_.text = name;
    controls_.install = controls_.del = true;
    controls_.add = false;
}

void CameraSetup::DeleteClicked() {
    if (host_.Questions().AskYesNo(kDeleteQuestion, "Delete camera", false) != Prompt::Reply::Yes) return;
    const std::string name = cameraName_.text;
    // The section goes first; when there is none, the list and the controls stay as they are.
    if (!camera_ini::DeleteCameraSection(Ini(), name)) {
        GetShell().ShowError("camera " + name + " has no section");
        return;
    }
    camera_ini::RemoveFromList(Ini(), name);
    const auto entry = std::find(cameras_.items.begin(), cameras_.items.end(), name);
    if (entry != cameras_.items.end()) cameras_.items.erase(entry);
    state_.installed.erase(name);
    cameras_.itemIndex = -1;
    cameras_.text.clear();
    cameraName_.text.clear();
    cameraType_.text.clear();
    initString_.text.clear();
    imageTypes_.itemIndex = -1;
    imageTypes_.text.clear();
    controls_.addRoi = controls_.removeRoi = controls_.snapshot = controls_.continuous = false;
    controls_.imageTypeGroup = controls_.install = controls_.remove = controls_.add = controls_.del = false;
    camInfoVisible_ = false;
}

void CameraSetup::ImageTypeChosen(int index) {
    if (index < 0 || index >= static_cast<int>(imageTypes_.items.size())) return;
    // Takes effect later: ApplyParams, SnapshotClicked and ContinuousClicked copy the text into
    // state_.currentImageType.
    imageTypes_.itemIndex = index;
    imageTypes_.text = imageTypes_.items[static_cast<std::size_t>(index)];
    // Without a current camera there is no section to write to.
    if (!state_.currentCamera.empty()) Ini().WriteComboBox(imageTypes_, state_.currentCamera, "imagetype");
}

// --- Parameter rows

void CameraSetup::ClearParamControls() {
    params_.clear();
    ++paramsBuilt_;
    controls_.install = controls_.initStringBox = true;
    // Callers that want an init string shown have to fill it in after this method.
    initString_.text.clear();
    controls_.paramBox = controls_.remove = false;
}

void CameraSetup::BuildParamControls(const std::string& camera) {
    helpContext_ = static_cast<int>(StrToIntDef(Ini().ReadString(camera, "help"), 0));
    // The key search matches text within a line, so this finds "paramform=autocamparam". Without
    // that line the rows stay as they were.
    if (Ini().FindItem(camera, "autocamparam") < 0) {
        GetShell().ShowError(kNoAutoCamParam + camera);
        return;
    }
    // Asked before the old rows are cleared, so a server error leaves them and the build counter
    // unchanged.
    const std::string answer = Ask("camera getparamsinfo " + state_.currentCamera);
    const std::string saved = camera_ini::SavedParamLine(Ini(), camera);
    params_.clear();
    // The view makes its controls anew also when the building stops on a conversion error.
    struct Built {
        int& counter;
        ~Built() { ++counter; }
    } built{paramsBuilt_};
    // Rows built before an error stay in params_ and remain usable.
    const std::string error = BuildParamRows(answer, saved, params_);
    if (!error.empty()) GetShell().ShowError(error);
}

void CameraSetup::SaveParamsToIni() { camera_ini::SaveParamLine(Ini(), state_.currentCamera, GetParamValues()); }

void CameraSetup::ApplyParams() {
    // Taken over before the early return, so the image type is current even for a camera without
    // parameters to send.
    state_.currentImageType = imageTypes_.text;
    const std::string values = GetParamValues();
    if (values.empty()) return;
    // Sent before anything is stored: when the server refuses the values, the file keeps its
    // earlier ones.
    Ask(" camera setparams " + state_.currentCamera + " " + values);
    Ini().WriteComboBox(imageTypes_, state_.currentCamera, "imagetype");
    SaveParamsToIni();
}

CameraParamRow* CameraSetup::Row(int row) {
    if (row < 0 || row >= static_cast<int>(params_.size())) return nullptr;
    CameraParamRow& found = params_[static_cast<std::size_t>(row)];
    // The edit, slider, combo and button handlers get their row here, so a disabled row is treated
    // like one that does not exist.
    return found.showable ? &found : nullptr;
}

bool CameraSetup::SendParam(const CameraParamRow& row, const std::string& value) {
    try {
        Ask("camera setparam " + state_.currentCamera + " " + row.name + " " + value);
        return true;
    } catch (const EServerInterface& e) {
        // The error is shown here and the result tells the caller, so the edit and slider handlers
        // store just what the server accepted.
        GetShell().ShowError(e.what());
        return false;
    }
}

void CameraSetup::IntEditExit(int index, const std::string& text) {
    CameraParamRow* row = Row(index);
    if (row == nullptr || row->kind != CameraParamKind::Int) return;
    row->editText = text;
    const std::int32_t value = StrToInt(text);
    // Both bounds are tested before the position changes, so the slider keeps its place when a
    // value is refused.
    if (value < row->sliderMin) return GetShell().ShowError("parameter to low");
    if (value > row->sliderMax) return GetShell().ShowError("parameter to high");
    row->position = value;
    if (SendParam(*row, text)) SaveParamsToIni();
}

void CameraSetup::FloatEditExit(int index, const std::string& text) {
    CameraParamRow* row = Row(index);
    if (row == nullptr || row->kind != CameraParamKind::Float) return;
    row->editText = text;
    const double value = StrToFloat(text);
    // The negated comparison refuses NaN as well, which would pass the test for the maximum.
    if (!(value >= row->minimum)) return GetShell().ShowError("parameter is to low");
    if (value > row->maximum) return GetShell().ShowError("parameter is to high");
    // A zero step would divide by zero, so such a row stays at 0. Otherwise the slider takes the
    // nearest step: 2.503 with a minimum of 0 and a step of 0.01 gives 250, while the text is sent
    // as typed.
    row->position = row->step == 0 ? 0 : static_cast<std::int32_t>(std::nearbyint((value - row->minimum) / row->step));
    if (SendParam(*row, text)) SaveParamsToIni();
}

void CameraSetup::SliderMoved(int index, int position) {
    // Changes the row alone; the command waits for SliderReleased, so dragging does not send one
    // for each position passed.
    if (CameraParamRow* row = Row(index); row != nullptr && row->IsSlider()) CameraParamRows::SliderMoved(*row, position);
}

void CameraSetup::SliderReleased(int index) {
    CameraParamRow* row = Row(index);
    if (row == nullptr || !row->IsSlider()) return;
    // For a float row the edit text already holds the value that SliderMoved worked out from the
    // position.
    const std::string value = row->kind == CameraParamKind::Int ? std::to_string(row->position) : row->editText;
    if (SendParam(*row, value)) SaveParamsToIni();
}

void CameraSetup::ComboChanged(int index, const std::string& text) {
    CameraParamRow* row = Row(index);
    if (row == nullptr || row->kind != CameraParamKind::String) return;
    // Set before saving, because SaveParamsToIni collects its values from the rows.
    row->comboText = text;
    SendParam(*row, text);
    SaveParamsToIni();
}

void CameraSetup::FreeEntryTyped(int index, const std::string& text) {
    // Keeps the typed text in the row without sending it; ComboChanged is the method that sends.
    if (CameraParamRow* row = Row(index); row != nullptr && row->freeEntry) row->comboText = text;
}

// The parameter line is read as blank-separated pairs, so a blank inside a value would shift every
// pair after it.
void CameraSetup::FreeEntryBlank() { GetShell().ShowError("No spaces allowed in parameter"); }

void CameraSetup::OnePushPressed(int index) {
    CameraParamRow* row = Row(index);
    if (row == nullptr || row->kind != CameraParamKind::OnePush) return;
    // The command is built with a value word, and a one-push parameter has none, so a filler is
    // sent.
    SendParam(*row, "dummyparam");
    RefreshClicked();
}

void CameraSetup::RefreshClicked() {
    if (state_.currentCamera.empty()) return;
    // Server errors are not caught here but go to the caller, which lets the continuous loop end
    // on them.
    const std::string answer = Ask("camera getparamsinfofromcamera " + state_.currentCamera);
    CameraParamRows::ApplyCameraValues(params_, answer);
    ReadRoisFromCamera();
    // The camera has the last word: the values read from it replace those stored in the file.
    SaveParamsToIni();
}

// --- ROIs

void CameraSetup::LoadRoisFromIni(const std::string& camera) {
    // On failure the table and the shared count both keep their old values.
    if (!rois_.LoadFromIni(Ini(), camera)) return GetShell().ShowError(RoiTable::kNoNrRois + camera);
    state_.nrRois = rois_.Count();
}

void CameraSetup::SaveRoisToIni(const std::string& camera) {
    if (!rois_.SaveToIni(Ini(), camera)) GetShell().ShowError(RoiTable::kNoNrRois + camera);
}

void CameraSetup::SendRois() {
    try {
        // Errors end here, so callers go on to save the ROIs and take their snapshot.
        Ask(rois_.SetRoisLine(state_.currentCamera));
    } catch (const EServerInterface& e) {
        GetShell().ShowError(e.what());
    }
}

void CameraSetup::ReadRoisFromCamera() {
    const std::string& camera = state_.currentCamera;
    // Checked before asking, so the table is not replaced by ROIs that the file has no place for.
    if (Ini().FindItem(camera, "nrrois") < 0) return GetShell().ShowError(RoiTable::kNoNrRois + camera);
    rois_.ReadCameraAnswer(Ask("camera getrois " + camera));
    state_.nrRois = rois_.Count();
    SaveRoisToIni(camera);
}

void CameraSetup::AddRoiClicked() {
    if (state_.currentCamera.empty() || !CurrentIsSelected()) return GetShell().ShowError(kNoCurrentCamera);
    // maxRois_ is 1 until InstallCurrent has read the camera's limit.
    if (rois_.Count() < maxRois_) {
        rois_.AddCopyOfLast();
        state_.nrRois = rois_.Count();
        // The new ROI is stored but not yet sent; that happens in SendRois at the next snapshot,
        // at the start of continuous mode or on closing.
        SaveRoisToIni(state_.currentCamera);
        return;
    }
    GetShell().ShowStatus("");
    GetShell().ShowError("Can not add more ROIs");
}

void CameraSetup::RemoveRoiClicked() {
    // Keeps at least one ROI, which RoiTable::Remove itself does not ensure.
    if (rois_.Count() < 2) {
        GetShell().ShowStatus("");
        GetShell().ShowError("Can not remove last ROI");
        return;
    }
    if (!rois_.Remove(currentRoi_)) return;
    // Removing the last of three ROIs, index 2, leaves two and moves the current one to 1.
    currentRoi_ = std::min(currentRoi_, rois_.Count() - 1);
    state_.nrRois = rois_.Count();
    SaveRoisToIni(state_.currentCamera);
}

// --- Snapshots and continuous mode

void CameraSetup::HideHistogram() {
    histogramVisible_ = false;
    average_ = 0;
}

bool CameraSetup::HistogramOfActive() {
    std::string name, type;
    // No active image is the one case that returns false, and it ends the continuous loop. An
    // image type without a histogram returns true, so the loop goes on.
    if (!host_.ActiveImage(name, type)) {
        HideHistogram();
        return false;
    }
    if (!HasHistogram(type)) {
        HideHistogram();
        return true;
    }
    histogram_ = host_.Histogram(name);
    histogramVisible_ = true;
    average_ = histogram_->mean;
    return true;
}

void CameraSetup::RefreshKeepingTime() {
    // Read before the refresh and shown again after it, so the commands of the refresh do not
    // replace the time on display.
    const std::string time = host_.ExecTimeText();
    RefreshClicked();
    GetShell().ShowExecTime(time);
}

void CameraSetup::SnapshotClicked() {
    if (state_.currentCamera.empty() || !CurrentIsSelected()) return GetShell().ShowError(kNoCurrentCamera);
    try {
        state_.currentImageType = imageTypes_.text;
        // Sent first so that the snapshot is taken with the ROIs as they stand in the table.
        SendRois();
        SaveRoisToIni(state_.currentCamera);
        histogram_.reset();
        host_.SnapshotRois();
        HistogramOfActive();
    } catch (const EServerInterface& e) {
        GetShell().ShowError(e.what());
    }
    // Stands outside the try block and so also runs after a failed snapshot.
    RefreshKeepingTime();
}

void CameraSetup::SetRunning(bool running) {
    // Everything that could change the camera or start a second loop is off while running; the
    // stop button is the opposite of the rest.
    controls_.continuous = controls_.refresh = controls_.roiGroup = controls_.addRoi = !running;
    controls_.removeRoi = controls_.snapshot = controls_.imageTypeGroup = controls_.add = !running;
    controls_.close = controls_.remove = controls_.cameraBox = !running;
    controls_.stopContinuous = running;
}

void CameraSetup::ContinuousClicked() {
    state_.currentImageType = imageTypes_.text;
    SendRois();
    SaveRoisToIni(state_.currentCamera);
    // Has to be zero before the loop starts, since it is the loop's condition and also what
    // CanClose tests.
    state_.continuousStop = 0;
    host_.LockMenus();
    // The returned setting is put back after the loop.
    const int imageCreation = host_.SetImageCreation(1);
    SetRunning(true);
    // Failures are held until the menus, the image creation setting and the controls are restored;
    // server errors are then shown and others thrown on.
    std::exception_ptr failure;
    std::string errorAnswer;
    try {
        while (state_.continuousStop == 0) {
            Ask("camera snapshot " + state_.currentCamera + " " + state_.currentImageType + " 0 " + "Continuous");
            host_.DisplayImage("Continuous");
            if (!HistogramOfActive()) break;
            if (autoRefresh_.checked) RefreshClicked();
            // Lets waiting events in, among them the click that calls StopContinuousClicked;
            // without it the stop flag could not change during the loop.
            host_.ProcessMessages();
        }
    } catch (const EServerInterface& e) {
        errorAnswer = e.what();
    } catch (...) {
        failure = std::current_exception();
    }
    host_.UnlockMenus();
    host_.SetImageCreation(imageCreation);
    // Also needed when the loop ended by itself, through an error or a missing image, because the
    // flag is then still zero.
    StopContinuousClicked();
    if (failure) std::rethrow_exception(failure);
    if (!errorAnswer.empty()) GetShell().ShowError(errorAnswer);
    RefreshKeepingTime();
}

void CameraSetup::StopContinuousClicked() {
    // The loop notices this at its next test, so a round in progress is finished first. A second
    // call from ContinuousClicked sets the same values again.
    state_.continuousStop = -1;
    host_.EnableAllMenus();
    SetRunning(false);
}

}  // namespace Korvane
