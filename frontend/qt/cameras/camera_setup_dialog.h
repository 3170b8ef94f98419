#pragma once
// The camera set-up dialog: a view of Korvane::CameraSetup in a tool window of the main
// window's area (or staying on top): the camera list and its boxes, the camera's information
// or its parameter rows, the ROI table, the histogram of the last snapshot and the buttons of
// snapshots and continuous mode. It refuses to close while continuous mode runs.

#include <QPointer>

#include "frontend/core/cameras/camera_setup.h"
#include "frontend/qt/tools/tool_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace KorvaneQt {

class ParamRowsView;
class PlotBox;

class CameraSetupDialog : public ToolWindow, private Korvane::CameraSetupHost {
    Q_OBJECT
public:
    // `host` is the main window's side of the dialog; the camera state outlives the dialog.
    CameraSetupDialog(Korvane::CameraSetupHost& host, Korvane::CameraState& state, ToolPlacement placement,
                      QWidget* parent = nullptr);

    // Created, placed at (left, 0) and shown: the cameras listed, the default one installed
    // again when this run installed it.
    void Open(int left);

    Korvane::CameraSetup& Model() { return dialog_; }
    QComboBox* CameraBox() const { return cameras_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* TypeEdit() const { return type_; }
    QLineEdit* InitStringEdit() const { return initString_; }
    QComboBox* ImageTypeBox() const { return imageTypes_; }
    QPushButton* Button(const QString& caption) const;
    QTableWidget* RoiGrid() const { return rois_; }
    ParamRowsView* CameraParamRows() const { return params_; }
    QPlainTextEdit* CamInfo() const { return camInfo_; }
    QGroupBox* CamInfoBox() const { return camInfoBox_; }
    PlotBox* HistogramBox() const { return histogram_; }
    QLineEdit* AverageEdit() const { return average_; }
    QCheckBox* AutoRefreshBox() const { return autoRefresh_; }
    // Shows the model's state in every control.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    void ShowRois();

    // --- Korvane::CameraSetupHost: the main window's, with the dialog shown before each pump
    Korvane::Shell& GetShell() override { return host_.GetShell(); }
    Korvane::TInitFile& Ini() override { return host_.Ini(); }
    Korvane::RequestLink& Requests() override { return host_.Requests(); }
    Korvane::Prompt& Questions() override { return host_.Questions(); }
    Korvane::HistogramData Histogram(const std::string& image) override { return host_.Histogram(image); }
    void SetupItemEnabled(bool enabled) override { host_.SetupItemEnabled(enabled); }
    void CameraItemsEnabled(bool enabled) override { host_.CameraItemsEnabled(enabled); }
    void SnapshotRois() override { host_.SnapshotRois(); }
    bool ActiveImage(std::string& name, std::string& type) override { return host_.ActiveImage(name, type); }
    void DisplayImage(const std::string& name) override { host_.DisplayImage(name); }
    void LockMenus() override { host_.LockMenus(); }
    void UnlockMenus() override { host_.UnlockMenus(); }
    void EnableAllMenus() override { host_.EnableAllMenus(); }
    void DisableImageMenus() override { host_.DisableImageMenus(); }
    int SetImageCreation(int index) override { return host_.SetImageCreation(index); }
    std::string ExecTimeText() override { return host_.ExecTimeText(); }
    void ProcessMessages() override;
    bool ToolsStayOnTop() override { return host_.ToolsStayOnTop(); }

    Korvane::CameraSetupHost& host_;
    Korvane::CameraSetup dialog_;
    QComboBox* cameras_;
    QLineEdit *name_, *type_, *initString_;
    QComboBox* imageTypes_;
    QGroupBox* imageTypeGroup_;
    QStackedWidget* middle_;
    QGroupBox* camInfoBox_;
    QPlainTextEdit* camInfo_;
    ParamRowsView* params_;
    QGroupBox* roiGroup_;
    QTableWidget* rois_;
    QGroupBox* histogramGroup_;
    PlotBox* histogram_;
    QLineEdit* average_;
    QCheckBox* autoRefresh_;
    std::vector<QPushButton*> buttons_;
    bool showing_ = false;
};

}  // namespace KorvaneQt
