/*
 * Mirrors a ServerLog in a text box and in the window's caption and minimised state. Changes go to
 * the log first and then to a refresh: ShowLines for the text, ShowState for the switch. ShowLines
 * works by difference, using shown_ and shownRemoved_ as its record of what the memo holds, so
 * nothing else may add or remove memo text.
 */
#include "frontend/qt/server/server_log_window.h"

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace KorvaneQt {

namespace {
constexpr int kWidth = 500;
constexpr int kHeight = 200;
constexpr int kMargin = 15;
}  // namespace

ServerLogWindow::ServerLogWindow(const Korvane::TInitFile& iniFile, QWidget* parent)
    : QWidget(parent), log_(iniFile), memo_(new QPlainTextEdit(this)) {
    setObjectName("ServerLogForm");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFrameShape(QFrame::NoFrame);
    QFont courier("Courier");
    // The hint makes Qt look for another typewriter face where Courier is not installed.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSize(font().pointSize() + 2);
    memo_->setFont(courier);
    auto* layout = new QVBoxLayout(this);  // the memo always fills the window
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    resize(kWidth, kHeight);
    ShowState();
}

void ServerLogWindow::AddLine(const std::string& text) {
    log_.AddLine(text);
    ShowLines();
}

void ServerLogWindow::Disable() {
    log_.Disable();
    ShowState();
}

void ServerLogWindow::Enable() {
    log_.Enable();
    ShowState();
}

void ServerLogWindow::EnableLogging() {
    log_.EnableLogging();
    ShowState();
}

void ServerLogWindow::DisableLogging() {
    log_.DisableLogging();
    ShowState();
}

void ServerLogWindow::Clear() {
    log_.Clear();
    ShowLines();
}

void ServerLogWindow::ApplyOption(const Korvane::TInitFile& iniFile) {
    log_.ApplyOption(iniFile);
    ShowState();
}

void ServerLogWindow::ShowLog(const Korvane::TInitFile& iniFile) {
    QWidget* frame = Frame();
    frame->resize(kWidth, kHeight);
    frame->show();
    // Applied last, so the log's switch decides whether the newly shown frame ends up minimised.
    ApplyOption(iniFile);
}

QWidget* ServerLogWindow::Frame() {
    // Looked up at each call because the window can be put into an MDI frame after it was
    // constructed.
    auto* mdiFrame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return mdiFrame ? static_cast<QWidget*>(mdiFrame) : this;
}

void ServerLogWindow::ShowState() {
    setWindowTitle(QString::fromStdString(log_.Caption()));
    QWidget* frame = Frame();
    frame->setWindowTitle(windowTitle());
    // Only the minimised bit is changed; others, such as maximised, survive.
    const Qt::WindowStates state = frame->windowState() & ~Qt::WindowMinimized;
    frame->setWindowState(log_.Minimised() ? state | Qt::WindowMinimized : state);
}

void ServerLogWindow::ShowLines() {
    const auto& lines = log_.Lines();
    // With shownRemoved_ at 10, Removed() at 13 and shown_ at 50, three lines leave the memo and
    // shown_ becomes 47, the index of the first log line still to append.
    if (log_.Removed() != shownRemoved_) {
        // Lines went from the front: they go from the memo's front too.
        const std::uint64_t gone = log_.Removed() - shownRemoved_;
        shownRemoved_ = log_.Removed();
        // Nothing the memo shows is left in the log, so it is emptied and refilled from index 0.
        if (gone >= shown_) {
            memo_->clear();
            shown_ = 0;
        } else {
            QTextCursor cursor(memo_->document());
            cursor.movePosition(QTextCursor::Start);
            // Selects up to the start of the first surviving line, line breaks included. This
            // counts text blocks, so each log line must be a single block.
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(gone));
            cursor.removeSelectedText();
            shown_ -= static_cast<std::size_t>(gone);
        }
    }
    for (; shown_ < lines.size(); ++shown_) memo_->appendPlainText(QString::fromStdString(lines[shown_]));
}

void ServerLogWindow::Reposition(const QWidget& area) {
    QWidget* frame = Frame();
    const bool minimised = log_.Minimised();
    // A minimised frame has a different size, so it is restored first to measure the normal one
    // and minimised again afterwards.
    if (minimised) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    // An area of 1200 x 800 and a frame of 500 x 200 give the position 685, 585.
    frame->move(area.width() - frame->width() - kMargin, area.height() - frame->height() - kMargin);
    if (minimised) frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
}

}  // namespace KorvaneQt
