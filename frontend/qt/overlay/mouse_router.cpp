/*
 * Filters the press, move and release events of one widget and passes them to dispatcher_ with the
 * position mapped to picture pixels. Other events go through untouched. After each mouse event the
 * widget is repainted and still receives the event itself.
 */
#include "frontend/qt/overlay/mouse_router.h"

#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <exception>

namespace KorvaneQt {

namespace {

// Buttons other than right and middle, such as the extra ones on the side of a mouse, count as
// left.
Korvane::MouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return Korvane::MouseButton::Right;
        case Qt::MiddleButton: return Korvane::MouseButton::Middle;
        default: return Korvane::MouseButton::Left;
    }
}

// Merges the modifier keys and held buttons into one set. Qt's bit values are kept as they are, so
// ShiftState must use the same ones. On a release, buttons() no longer contains the button just
// let go.
Korvane::ShiftState ShiftOf(const QMouseEvent& event) {
    return static_cast<Korvane::ShiftState>(event.modifiers().toInt()) |
           static_cast<Korvane::ShiftState>(event.buttons().toInt());
}

}  // namespace

MouseRouter::MouseRouter(QWidget& widget, Korvane::ImageMouseDispatcher& dispatcher,
                         std::function<QPoint(QPoint)> toPicture, std::function<void(const std::string&)> onError)
    : QObject(&widget), dispatcher_(dispatcher), toPicture_(std::move(toPicture)), onError_(std::move(onError)) {
    widget.setMouseTracking(true);  // moves without a button highlight the handles
    widget.installEventFilter(this);
}

bool MouseRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    const QPoint local = mouse.position().toPoint();
    const QPoint p = toPicture_ ? toPicture_(local) : local;
    try {
        if (type == QEvent::MouseButtonPress)
            dispatcher_.MouseDown(ButtonOf(mouse.button()), ShiftOf(mouse), p.x(), p.y());
        else if (type == QEvent::MouseMove)
            dispatcher_.MouseMove(ShiftOf(mouse), p.x(), p.y());
        else
            dispatcher_.MouseUp(ButtonOf(mouse.button()), ShiftOf(mouse), p.x(), p.y());
    } catch (const std::exception& error) {
        if (onError_) onError_(error.what());
        else std::fprintf(stderr, "%s\n", error.what());
    }
    // The repaint follows a failed call too, as the overlay may have drawn part of its work before
    // throwing.
    if (QWidget* widget = qobject_cast<QWidget*>(watched)) widget->update();
    return false;
}

}  // namespace KorvaneQt
