#pragma once
// The pixel editor's window: a view of Korvane::PixelEditor with its value grid (the header
// row and column in the grid's own headers), the scroll bars that choose the current pixel,
// the column width, Done and the stay-on-top switch.

#include "frontend/core/tools/pixel_editor.h"
#include "frontend/qt/tools/tool_window.h"

class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTableWidgetItem;

namespace KorvaneQt {

class PixelEditorWindow : public ToolWindow {
    Q_OBJECT
public:
    PixelEditorWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    // Shows the window and starts the editor; a failure of the transfer leaves it open with
    // its grid hidden (and rises); false when the image window is held by another tool.
    bool Start(Korvane::ImageWindowModel& window, bool stayOnTop);

    Korvane::PixelEditor& Model() { return editor_; }
    QTableWidget* Grid() const { return grid_; }
    QScrollBar* HorizontalBar() const { return hBar_; }
    QScrollBar* VerticalBar() const { return vBar_; }
    QLineEdit* WidthEdit() const { return widthEdit_; }
    QPushButton* DoneButton() const { return done_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Refresh();
    void FitArea();

    Korvane::ToolDesktop& desktop_;
    Korvane::PixelEditor editor_;
    QTableWidget* grid_;
    QScrollBar* hBar_;
    QScrollBar* vBar_;
    QLineEdit* widthEdit_;
    QPushButton* done_;
    bool refreshing_ = false;
};

}  // namespace KorvaneQt
