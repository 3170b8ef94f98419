#include "frontend/qt/shell/qt_shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <stdexcept>

namespace KorvaneQt {

QtShell::QtShell(QMainWindow& window, QLabel& execTime, QLabel& status, QLabel& error, Korvane::Prompt& prompt)
    : window_(window), execTime_(execTime), status_(status), error_(error), prompt_(prompt),
      beep_([] { QApplication::beep(); }) {
    window_.statusBar()->setAutoFillBackground(true);
}

void QtShell::ShowExecTime(const std::string& text) {
    execTime_.setText(QString::fromStdString(text));
    execTime_.repaint();
}

void QtShell::ShowStatus(const std::string& text) {
    status_.setText(QString::fromStdString(text));
    status_.repaint();
}

std::string QtShell::StatusText() const { return status_.text().toStdString(); }

void QtShell::ShowError(const std::string& text) {
    error_.setText(QString::fromStdString(text));
    QStatusBar* bar = window_.statusBar();
    QPalette palette = bar->palette();
    if (text.empty()) {
        palette.setColor(QPalette::Window, window_.palette().color(QPalette::Window));
    } else {
        palette.setColor(QPalette::Window, ErrorColour());
    }
    bar->setPalette(palette);
    if (!text.empty() && beep_) beep_();
    bar->repaint();
}

// The frame's own input goes away; dialogs and message boxes are windows of their own and stay
// usable, as the modal dialogs of a busy operation must.
void QtShell::SetInputEnabled(bool enabled) {
    if (window_.menuBar() != nullptr) window_.menuBar()->setEnabled(enabled);
    if (window_.centralWidget() != nullptr) window_.centralWidget()->setEnabled(enabled);
    for (auto* bar : window_.findChildren<QToolBar*>()) bar->setEnabled(enabled);
}

void QtShell::BeginBusy(bool clear) {
    if (++busy_ != 1) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetInputEnabled(false);
    if (clear) {
        ShowStatus("");
        ShowError("");
    }
}

void QtShell::EndBusy() {
    if (busy_ == 0) return;
    if (--busy_ != 0) return;
    QApplication::restoreOverrideCursor();
    SetInputEnabled(true);
}

void QtShell::MessageBox(const std::string& text, const std::string& caption) { prompt_.Tell(text, caption); }

void QtShell::LogServerLine(const std::string& line) {
    if (logSink_) logSink_(line);
}

void QtShell::BringMainWindowForward() {
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void QtShell::ReadPictureFile(const std::string& fileName, int& height, int& width,
                              std::vector<std::int32_t>& pixels) {
    QImage image;
    if (!image.load(QString::fromStdString(fileName))) throw std::runtime_error("can not read picture " + fileName);
    image = image.convertToFormat(QImage::Format_RGB32);
    height = image.height();
    width = image.width();
    pixels.clear();
    pixels.reserve(static_cast<std::size_t>(height) * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::int32_t>(row[x] & 0xFFFFFFu));
    }
}

void QtShell::Sleep(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

}  // namespace KorvaneQt
