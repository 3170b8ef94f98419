#pragma once
// Menu items disabled for a reason tell it in the status bar while the pointer rests on them
// (Qt shows the status tips of enabled items only).

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QStatusBar;

namespace KorvaneQt {

class DisabledItemTips : public QObject {
public:
    DisabledItemTips(QStatusBar& bar, QObject* parent) : QObject(parent), bar_(bar) {}
    void Watch(QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(QAction* action);

    QStatusBar& bar_;
    QPointer<QAction> shown_;
};

}  // namespace KorvaneQt
