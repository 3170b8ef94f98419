#pragma once
// The six widget tools of one image window: made at the window's first fill on its picture,
// fed with its picture's mouse events in front of the window's own handling, and kept across
// every later fill at the window's new scale. The Widget Tools menu shows one of them.

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "frontend/core/menus/menu_state.h"
#include "frontend/core/overlay/widget_tools.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/qimage_canvas.h"

class QMenu;

namespace KorvaneQt {

class WindowTools : public QObject, private PictureMouseListener {
    Q_OBJECT
public:
    // A child of the window; the tools come with the window's first fill (at once when it was
    // filled already).
    explicit WindowTools(ImageWindow& window);
    ~WindowTools() override;

    // None before the first fill.
    Korvane::TAvailableTools* Tools() { return tools_.get(); }
    // The menu's choice: every tool back to its default, then the chosen one shown.
    void Choose(int index);

private:
    void Filled(bool first);
    bool PictureMousePress(QMouseEvent* event) override;
    bool PictureMouseMove(QMouseEvent* event) override;
    bool PictureMouseRelease(QMouseEvent* event) override;
    // An overlay error goes to the status bar's error panel, never through Qt's event loop.
    template <class Step>
    void Guard(Step&& step);

    ImageWindow* window_;
    QImageCanvas canvas_;
    Korvane::ImageMouseDispatcher mouse_;
    std::unique_ptr<Korvane::TAvailableTools> tools_;  // after the dispatcher it hooks into
};

// The tools of an image window, made when it has none yet.
WindowTools& WidgetToolsOf(ImageWindow& window);

// One item per tool of [widgettools]; choosing one shows that tool on the window `active` gives
// (none: nothing happens).
void FillWidgetToolsMenu(QMenu& menu, const std::vector<Korvane::WidgetToolItem>& items,
                         std::function<ImageWindow*()> active);

}  // namespace KorvaneQt
