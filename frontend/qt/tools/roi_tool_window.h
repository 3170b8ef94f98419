#pragma once
// The ROI tool's window: a view of Korvane::RoiTool, always on top of the other windows, with
// the source and destination, the origin and the size of the region.

#include <QWidget>

#include "frontend/core/tools/roi_tool.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace KorvaneQt {

class RoiToolWindow : public QWidget {
    Q_OBJECT
public:
    RoiToolWindow(Korvane::ToolDesktop& desktop, QWidget* parent = nullptr);

    // Takes the active image window and shows the tool; false when it is held by another.
    bool Start();

    Korvane::RoiTool& Model() { return tool_; }
    QSpinBox* XEdit() const { return x_; }
    QSpinBox* YEdit() const { return y_; }
    QSpinBox* HeightEdit() const { return height_; }
    QSpinBox* WidthEdit() const { return width_; }
    QLineEdit* SourceEdit() const { return source_; }
    QLineEdit* DestEdit() const { return dest_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::RoiTool tool_;
    QLineEdit* source_;
    QLineEdit* dest_;
    QSpinBox* x_;
    QSpinBox* y_;
    QSpinBox* height_;
    QSpinBox* width_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace KorvaneQt
