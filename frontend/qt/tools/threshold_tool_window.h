#pragma once
// The threshold tool's window: a view of Korvane::ThresholdTool with its result name and type,
// coordinates, pixel value, three channel groups of low and high limits, its switches and its
// buttons.

#include <array>

#include "frontend/core/tools/threshold_tool.h"
#include "frontend/qt/tools/tool_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace KorvaneQt {

class ThresholdToolWindow : public ToolWindow {
    Q_OBJECT
public:
    ThresholdToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);

    // Takes the image window and shows the tool (staying on top when `stayOnTop`); false when
    // the window is held by another tool (the tool has closed).
    bool Start(Korvane::ImageWindowModel& window, bool stayOnTop);

    Korvane::ThresholdTool& Model() { return tool_; }
    QSpinBox* LowEdit(int channel) const { return low_[static_cast<std::size_t>(channel)]; }
    QSpinBox* HighEdit(int channel) const { return high_[static_cast<std::size_t>(channel)]; }
    QGroupBox* ChannelGroup(int channel) const { return groups_[static_cast<std::size_t>(channel)]; }
    QLineEdit* PixelEdit() const { return pixel_; }
    QLineEdit* ResultNameEdit() const { return resultName_; }
    QComboBox* ResultTypeBox() const { return resultType_; }
    QCheckBox* InvertBox() const { return invert_; }
    QCheckBox* WrapRedBox() const { return wrapRed_; }
    QCheckBox* AutoUpdateBox() const { return autoUpdate_; }
    QPushButton* UpdateButton() const { return update_; }
    QPushButton* AcceptButton() const { return accept_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ResetButton() const { return reset_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows the model; the controls' own signals stay quiet meanwhile.
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::ThresholdTool tool_;
    std::array<QGroupBox*, 3> groups_{};
    std::array<QSpinBox*, 3> low_{}, high_{};
    QLineEdit* resultName_;
    QComboBox* resultType_;
    QSpinBox* x_;
    QSpinBox* y_;
    QLineEdit* pixel_;
    QCheckBox* wrapRed_;
    QCheckBox* autoUpdate_;
    QCheckBox* invert_;
    QPushButton* reset_;
    QPushButton* update_;
    QPushButton* cancel_;
    QPushButton* accept_;
};

}  // namespace KorvaneQt
