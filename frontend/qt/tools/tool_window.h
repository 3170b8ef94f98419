#pragma once
// A tool window of the main window: a child window of its MDI area, or a window of its own
// that stays on top of the others, switched by its "stay on top" box. Switching keeps its size
// and moves it by the caption height, the frame width and 15 pixels down (and, for most tools,
// by the tool bar's width to the right while the tool bar shows), so it does not cover where it
// was. On activation it tells the main window, which turns the image menus off.

#include <QCheckBox>
#include <QWidget>
#include <functional>

class QMdiArea;

namespace KorvaneQt {

struct ToolPlacement {
    QMdiArea* mdi = nullptr;
    // The main tool bar's width while it shows, else 0.
    std::function<int()> toolBarShift;
    std::function<void()> activated;
};

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    enum class Shift { Vertical, ToolBar, Fixed };

    explicit ToolWindow(ToolPlacement placement, QWidget* parent = nullptr);

    // Puts the window into the area at (left, top) of the area, staying on top when asked.
    void ShowAt(int left, int top, bool stayOnTop);
    void SetStayOnTop(bool on);
    bool StaysOnTop() const { return isWindow(); }
    // How switching moves the window sideways: not at all, by the tool bar, or by `pixels`.
    void SetShift(Shift shift, int pixels = 0) {
        shift_ = shift;
        fixedShift_ = pixels;
    }
    QCheckBox* StayOnTopBox() const { return stayOnTop_; }

protected:
    bool event(QEvent* event) override;
    // The frame that moves: the MDI frame while the window lives in the area.
    QWidget* Frame();

private:
    QPoint SwitchOffset() const;

    ToolPlacement placement_;
    QCheckBox* stayOnTop_;
    Shift shift_ = Shift::ToolBar;
    int fixedShift_ = 0;
};

}  // namespace KorvaneQt
