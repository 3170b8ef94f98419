#pragma once
// Hands the mouse events of the widget that shows an image to the image's overlay dispatcher,
// in the pixels of the displayed picture. The overlay's errors stop at this boundary: they are
// reported, never thrown through Qt's event loop.

#include <QObject>
#include <QPoint>
#include <functional>
#include <string>

#include "frontend/core/overlay/mouse_dispatch.h"

class QWidget;

namespace KorvaneQt {

class MouseRouter : public QObject {
    Q_OBJECT
public:
    // `toPicture` maps a point of the widget to a pixel of the picture (identity when unset);
    // `onError` receives the text of an overlay error.
    MouseRouter(QWidget& widget, Korvane::ImageMouseDispatcher& dispatcher,
                std::function<QPoint(QPoint)> toPicture = {},
                std::function<void(const std::string&)> onError = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Korvane::ImageMouseDispatcher& dispatcher_;
    std::function<QPoint(QPoint)> toPicture_;
    std::function<void(const std::string&)> onError_;
};

}  // namespace KorvaneQt
