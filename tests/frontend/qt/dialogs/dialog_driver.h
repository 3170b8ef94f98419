#pragma once
// Helpers of the dialog tests. WhenShown drives a modal dialog from inside its exec(): once the
// dialog is the active modal window, it runs the test's actions (type, click OK). The timer
// dies with the test, so an action never outlives the objects it captured, also when the
// dialog is never shown.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "tests/support/run_folders.h"

namespace qt_dialog_test {

class WhenShown {
public:
    WhenShown(QDialog& dialog, std::function<void()> act) : dialog_(dialog), act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QApplication::activeModalWidget() != &dialog_ && !dialog_.isVisible()) return;
            timer_.stop();
            ++runs;
            act_();
            if (dialog_.isVisible()) dialog_.reject();  // an action that stopped early must not block the test
        });
        timer_.start();
    }
    int runs = 0;

private:
    QDialog& dialog_;
    std::function<void()> act_;
    QTimer timer_;
};

// Saves what the widget shows into the build's artefacts folder.
inline void SaveScreenshot(QWidget& widget, const char* fileName) {
    QDir().mkpath(QString::fromStdString(korv_test::ArtifactsFolder()));
    widget.grab().save(QString::fromStdString(korv_test::ArtifactsFolder()) + fileName);
}

}  // namespace qt_dialog_test
