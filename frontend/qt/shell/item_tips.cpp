/*
 * Filters the events of the menus given to Watch and puts the status tip of a disabled item in the
 * status bar, clearing it when the pointer moves on or the menu hides.
 */
#include "frontend/qt/shell/item_tips.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>

namespace KorvaneQt {

void DisabledItemTips::Watch(QMenu& menu) {
    menu.installEventFilter(this);
    menu.setMouseTracking(true);
}

void DisabledItemTips::Show(QAction* action) {
    // Further moves over the same item, or over none, leave a message written there meanwhile
    // alone.
    if (action == shown_) return;
    shown_ = action;
    if (action == nullptr) {
        bar_.clearMessage();
    } else {
        bar_.showMessage(action->statusTip());
    }
}

bool DisabledItemTips::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr) return false;
    switch (event->type()) {
        case QEvent::MouseMove: {
            QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            const bool tells = action != nullptr && !action->isEnabled() && !action->statusTip().isEmpty();
            Show(tells ? action : nullptr);
            break;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            Show(nullptr);
            break;
        default:
            break;
    }
    // The event is not consumed, so the menu still handles it.
    return false;
}

}  // namespace KorvaneQt
