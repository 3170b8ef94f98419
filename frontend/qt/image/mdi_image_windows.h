#pragma once
// The image windows of a QMdiArea as the core's window list: new windows become sub-windows of
// the area, the active sub-window is the active image window.

#include <string>
#include <vector>

#include "frontend/core/image/image_windows.h"
#include "frontend/qt/image/image_window.h"

class QMdiArea;

namespace KorvaneQt {

class MdiImageWindows : public Korvane::ImageWindowList {
public:
    // New windows are made with `options` (their reduce factor comes from the display block).
    MdiImageWindows(QMdiArea& area, Korvane::TServerInterface& link, ImageWindowOptions options = {});

    std::vector<Korvane::ImageWindowModel*> ImageWindows() override;
    Korvane::ImageWindowModel* ActiveImageWindow() override;
    Korvane::ImageWindowModel& NewImageWindow() override;
    void CloseImageWindow(Korvane::ImageWindowModel& window) override;

    // The widget of a window of this area.
    ImageWindow* WidgetOf(const Korvane::ImageWindowModel& window) const;

private:
    QMdiArea& area_;
    Korvane::TServerInterface& link_;
    ImageWindowOptions options_;
};

}  // namespace KorvaneQt
