#pragma once
// Drives a modal dialog from inside its exec(): once the dialog is the active modal window,
// runs the test's actions (type, click OK). The timer dies with the test, so an action never
// outlives the objects it captured, also when the dialog is never shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qt_dialog_test {

class WhenShown {
public:
    WhenShown(QWidget& dialog, std::function<void()> act) : dialog_(dialog), act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() != &dialog_ && !dialog_.isVisible()) return;
            timer_.stop();
            ++runs;
            act_();
        });
        timer_.start();
    }
    int runs = 0;

private:
    QWidget& dialog_;
    std::function<void()> act_;
    QTimer timer_;
};

}  // namespace qt_dialog_test
