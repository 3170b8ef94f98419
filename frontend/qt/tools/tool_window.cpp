/*
 * Moves one widget between two homes: an MDI frame inside the area, and a top-level window above
 * the others. The check box, SetStayOnTop and the parent widget describe the same state; the
 * parent is what the code tests. Both directions use SwitchOffset, added on leaving the area and
 * subtracted on return.
 */
#include "frontend/qt/tools/tool_window.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QStyle>

#include "frontend/core/util/child_placement.h"

namespace KorvaneQt {

ToolWindow::ToolWindow(ToolPlacement placement, QWidget* parent)
    : QWidget(parent), placement_(std::move(placement)), stayOnTop_(new QCheckBox("stay on top")) {
    setAttribute(Qt::WA_DeleteOnClose);
    stayOnTop_->setObjectName("StayOnTopCB");
    connect(stayOnTop_, &QCheckBox::toggled, this, &ToolWindow::SetStayOnTop);
}

// While the window floats its parent is no MDI frame, so the cast gives null and the widget itself
// is what moves.
QWidget* ToolWindow::Frame() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub != nullptr ? static_cast<QWidget*>(sub) : this;
}

// With a caption of 20 and a frame width of 4 the window moves 20 + 4 + 15 = 39 pixels down.
QPoint ToolWindow::SwitchOffset() const {
    const int down = style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                     style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + 15;
    int right = 0;
    if (shift_ == Shift::ToolBar && placement_.toolBarShift) right = placement_.toolBarShift();
    if (shift_ == Shift::Fixed) right = fixedShift_;
    return {right, down};
}

void ToolWindow::ShowAt(int left, int top, bool stayOnTop) {
    QMdiArea* mdi = placement_.mdi;
    if (mdi != nullptr) {
        // The frame around the window's own size (at least what its layout needs).
        const QSize wanted = size();
        QMdiSubWindow* frame = mdi->addSubWindow(this);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // Without this an empty frame would stay behind once the window is deleted.
        connect(this, &QObject::destroyed, frame, [frame] { frame->close(); });
        frame->adjustSize();
        // Grows the frame by what the window lost and never shrinks it: wanted 300x200 and got
        // 250x220 adds 50x0.
        frame->resize(frame->size() + (wanted - size()).expandedTo(QSize(0, 0)));
        // Inside the part of the area the user sees, as little moved as needed.
        const QSize area = mdi->viewport()->size();
        const Korvane::ChildRect placed =
            Korvane::FitInArea({left, top, frame->width(), frame->height()}, area.width(), area.height());
        frame->setGeometry(placed.x, placed.y, placed.width, placed.height);
        frame->show();
    } else {
        move(left, top);
        show();
    }
    // Comes last because SetStayOnTop takes the floating position from the MDI frame.
    if (stayOnTop) SetStayOnTop(true);
}

void ToolWindow::SetStayOnTop(bool on) {
    {
        // An unblocked setChecked would emit toggled and enter this method again.
        const QSignalBlocker quiet(stayOnTop_);
        stayOnTop_->setChecked(on);
    }
    QMdiArea* mdi = placement_.mdi;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QSize kept = size();
    if (on && sub != nullptr) {
        const QPoint at = sub->mapToGlobal(QPoint(0, 0)) + SwitchOffset();
        // Taken out of the frame first, so that deleting the frame does not delete the window with
        // it.
        sub->setWidget(nullptr);
        // A window of the main window's own, so it goes with it.
        setParent(mdi != nullptr ? mdi->window() : nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        sub->deleteLater();
        resize(kept);
        move(at);
        show();
    } else if (!on && isWindow() && mdi != nullptr) {
        // Read before the flags change, while pos() still means screen coordinates.
        const QPoint at = mdi->viewport()->mapFromGlobal(pos()) - SwitchOffset();
        setWindowFlags(Qt::Widget);
        QMdiSubWindow* frame = mdi->addSubWindow(this);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        connect(this, &QObject::destroyed, frame, [frame] { frame->close(); });
        frame->adjustSize();
        frame->move(at);
        show();
        frame->show();
    }
}

bool ToolWindow::event(QEvent* event) {
    // Inside the area the main window follows the active child itself.
    if (event->type() == QEvent::WindowActivate && isWindow() && placement_.activated) placement_.activated();
    return QWidget::event(event);
}

}  // namespace KorvaneQt
