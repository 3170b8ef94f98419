/*
 * Shows the core's messages in the main window and shuts the user out of it during long work.
 * Nested busy brackets are counted; the outermost pair sets the wait cursor and installs an
 * application-wide event filter, and its end removes both and runs the idle hook. Full texts are
 * stored beside the labels, which show one line, so callers can save them and put them back.
 */
#include "frontend/qt/shell/qt_shell.h"

#include <QAction>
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

namespace {

// Paint, timer and close events are not in the list, so the window goes on drawing while input is
// refused.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The filter sits on the application and sees events for other windows too, so both the kind of
// event and the owner of its receiver are tested.
bool BusyInputFilter::Refused(QObject* receiver, const QEvent& event) const {
    // The window system's close button is the user's; a close by code goes ahead.
    const bool userClose = event.type() == QEvent::Close && event.spontaneous();
    if (!IsUserInput(event.type()) && !userClose) return false;
    // The shortcuts of the window's actions (menus and tool bar) fire only while it is active.
    if (qobject_cast<QAction*>(receiver) != nullptr) return event.type() == QEvent::Shortcut;
    // Input can reach an object that is not a widget, so the search climbs to the nearest widget
    // above it. With none, the event passes.
    QObject* object = receiver;
    while (object != nullptr && !object->isWidgetType()) object = object->parent();
    auto* widget = static_cast<QWidget*>(object);
    if (widget == nullptr) return false;
    // A window of its own (a dialog, a message box, a popup menu) keeps its input.
    return widget == &window_ || window_.isAncestorOf(widget);
}

bool BusyInputFilter::eventFilter(QObject* receiver, QEvent* event) {
    if (!Refused(receiver, *event)) return false;
    // Returning true stops delivery but leaves the accepted flag as it was. An accepted Close
    // would let the window close, and an accepted ShortcutOverride would claim the key for the
    // widget.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::Close) event->ignore();
    return true;
}

QtShell::QtShell(QMainWindow& window, QLabel& execTime, QLabel& status, QLabel& error, Korvane::Prompt& prompt)
    : window_(window), execTime_(execTime), status_(status), error_(error), prompt_(prompt), inputFilter_(window),
      beep_([] { QApplication::beep(); }) {
    // Without this the bar might not paint its palette's window colour, which ShowError changes.
    window_.statusBar()->setAutoFillBackground(true);
}

void QtShell::ShowOneLine(QLabel& panel, const std::string& text) {
    // Cuts at the first CR or LF: "Ready\nmore" gives "Ready". Without a break find_first_of
    // returns npos and the whole text is taken.
    const QString line = QString::fromStdString(text.substr(0, text.find_first_of("\r\n")));
    if (panel.text() == line) return;
    panel.setText(line);
    // Painted at once, because the caller may keep the thread busy long before the event loop runs
    // again.
    panel.repaint();
}

void QtShell::ShowExecTime(const std::string& text) {
    execTimeText_ = text;
    ShowOneLine(execTime_, text);
}

void QtShell::ShowStatus(const std::string& text) {
    statusText_ = text;
    ShowOneLine(status_, text);
}

std::string QtShell::StatusText() const { return statusText_; }

void QtShell::ShowError(const std::string& text) {
    errorText_ = text;
    ShowOneLine(error_, text);
    QStatusBar* bar = window_.statusBar();
    // The palette is touched only when the state flips. Two errors in a row colour the bar once
    // but beep twice.
    if (errorColour_ != !text.empty()) {
        errorColour_ = !text.empty();
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, errorColour_ ? ErrorColour() : window_.palette().color(QPalette::Window));
        bar->setPalette(palette);
        bar->repaint();
    }
    if (!text.empty() && beep_) beep_();
}

void QtShell::PutBackError(const std::string& text) {
    errorText_ = text;
    ShowOneLine(error_, text);
}

void QtShell::SetInputEnabled(bool enabled) {
    if (enabled) {
        qApp->removeEventFilter(&inputFilter_);
    } else {
        // Installed on the application because a filter on the window alone would not see events
        // sent to its children.
        qApp->installEventFilter(&inputFilter_);
    }
}

void QtShell::BeginBusy(bool clear) {
    // Only the outermost call acts, so clear has no effect in a nested one. Two begins and two
    // ends take the depth through 1, 2, 1, 0.
    if (++busy_ != 1) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetInputEnabled(false);
    if (clear) {
        ShowStatus("");
        ShowError("");
    }
}

void QtShell::EndBusy() {
    // An end without a begin is ignored, which keeps the depth from going negative.
    if (busy_ == 0) return;
    if (--busy_ != 0) return;
    QApplication::restoreOverrideCursor();
    SetInputEnabled(true);
    // Runs last, with the depth at 0 and input restored, so the hook may open a busy bracket of
    // its own.
    if (idle_) idle_();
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
    // Thrown before the outputs are written, so the caller's values are unchanged on failure.
    if (!image.load(QString::fromStdString(fileName))) throw std::runtime_error("can not read picture " + fileName);
    // Fixes the layout at 32 bits per pixel, which the cast to QRgb below depends on.
    image = image.convertToFormat(QImage::Format_RGB32);
    height = image.height();
    width = image.width();
    pixels.clear();
    pixels.reserve(static_cast<std::size_t>(height) * static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Pixels go row by row from the top, so (x, y) lands at y * width + x. The mask drops the
        // top byte, which RGB32 sets to FF: pure red is stored as 0xFF0000, or 16711680, and not
        // as a negative number.
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::int32_t>(row[x] & 0xFFFFFFu));
    }
}

void QtShell::Sleep(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // Events are handled during the wait, so other slots can run before this returns. The time is
    // checked between rounds, so the wait can overrun a little; zero or less returns at once.
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

}  // namespace KorvaneQt
