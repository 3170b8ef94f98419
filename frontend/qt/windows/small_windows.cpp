/*
 * Holds four small windows, each a thin view over a model that supplies its text, list, flag or
 * layout. The about window plays a timed series of logos before it hides. The server list copies
 * its selection into the model before acting on it, then redraws from the model. The continuous
 * window lets a running loop ask whether Stop was pressed, and the result window shows lines of
 * text and places its controls by hand.
 */
#include "frontend/qt/windows/small_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {
namespace {

// The two logo pictures: an open and a closed eye over the product name.
QPixmap DrawLogo(bool open) {
    QPixmap logo(300, 150);
    logo.fill(QColor(20, 40, 80));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(240, 200, 60), 6));
    if (open) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(90, 20, 120, 70));
        painter.setBrush(QColor(40, 120, 200));
        painter.drawEllipse(QRect(130, 35, 40, 40));
    } else {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 degrees and spanning 180 more draws the lower half of the ellipse, the
        // closed lid.
        painter.drawArc(QRect(90, 20, 120, 70), 180 * 16, 180 * 16);
    }
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 100, 300, 45), Qt::AlignCenter, "Korvane");
    return logo;
}

}  // namespace

// The timer has the window as its context object, so a step still waiting when the window is
// destroyed is dropped and not run on a dead object.
AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent), scheduler_([this](int ms, std::function<void()> step) {
          QTimer::singleShot(ms, this, std::move(step));
      }) {
    setWindowTitle("About Korvane");
    openLogo_ = DrawLogo(true);
    closeLogo_ = DrawLogo(false);
    logo_ = new QLabel;
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setMaximumSize(300, 150);
    logo_->setPixmap(openLogo_);
    memo_ = new QPlainTextEdit;
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    QFont bold = memo_->font();
    bold.setBold(true);
    memo_->setFont(bold);
    ok_ = new QPushButton("OK");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo_, 0, Qt::AlignHCenter);
    layout->addWidget(memo_);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    ShowServerInfo({});
}

// Empty text leaves the model as it is and just shows its lines, which is how the constructor
// fills the memo.
void AboutWindow::ShowServerInfo(const std::string& text) {
    if (!text.empty()) text_.ShowServerInfo(text);
    QStringList lines;
    for (const std::string& line : text_.Lines()) lines << Q(line);
    memo_->setPlainText(lines.join('\n'));
}

// The order matters: showEvent shows the OK button again, so hiding it before show() would have no
// effect.
void AboutWindow::ShowSplash() {
    show();
    ok_->hide();
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Makes close steps that are still waiting out of date. If the window is shown again while a
    // closing of generation 3 runs, the number becomes 4, and the next step, which carries 3,
    // returns at once.
    ++generation_;
    closingStep_ = -1;
    logo_->setPixmap(openLogo_);
    ok_->show();
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// The window stays while the closing shows its logos, then hides (it is not freed: it lives as
// long as the front end).
void AboutWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    // A second close request during the closing does not start another chain of steps.
    if (Closing()) return;
    RunCloseStep(0, generation_);
}

// Shows one logo and schedules the next step after that logo's time. With three steps, calls 0 to
// 2 draw and call 3 ends the closing, so the last logo also gets its full time.
void AboutWindow::RunCloseStep(int step, int generation) {
    if (generation != generation_) return;
    const auto& steps = Korvane::AboutCloseSteps();
    if (step >= static_cast<int>(steps.size())) {
        closingStep_ = -1;
        // A modal show ends here; a modeless one is hidden.
        done(QDialog::Accepted);
        hide();
        return;
    }
    closingStep_ = step;
    logo_->setPixmap(steps[static_cast<std::size_t>(step)].openLogo ? openLogo_ : closeLogo_);
    // Draws at once and does not wait for the event loop to come round to it.
    logo_->repaint();
    scheduler_(steps[static_cast<std::size_t>(step)].milliseconds,
               [this, step, generation] { RunCloseStep(step + 1, generation); });
}

ServerListWindow::ServerListWindow(Kind kind, Korvane::ServerList& list, QWidget* parent)
    : QDialog(parent), list_(list) {
    setWindowTitle(kind == Kind::Images ? "List of images on server" : "List of internal scripts on server");
    listBox_ = new QListWidget;
    open_ = new QPushButton(kind == Kind::Images ? "Display" : "Edit");
    delete_ = new QPushButton("Delete");
    deleteAll_ = new QPushButton("DeleteAll");
    close_ = new QPushButton("Close");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {open_, delete_, deleteAll_}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listBox_);
    layout->addLayout(buttons);

    // The model acts on its own selection, so the row marked in the view must be handed over
    // first. Double click and Delete do the same.
    connect(open_, &QPushButton::clicked, this, [this] {
        SelectFromView();
        list_.Open();
    });
    connect(listBox_, &QListWidget::itemDoubleClicked, this, [this] {
        SelectFromView();
        list_.Open();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        SelectFromView();
        list_.Delete();
        Refresh();
    });
    connect(deleteAll_, &QPushButton::clicked, this, [this] {
        list_.DeleteAll();
        Refresh();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void ServerListWindow::Fill() {
    list_.Fill();
    Refresh();
}

// Fills the list before exec(), which does not return until the dialog is finished.
int ServerListWindow::ShowList() {
    Fill();
    return exec();
}

// currentRow is -1 when no row is current, and that value is passed on as it is.
void ServerListWindow::SelectFromView() { list_.Select(listBox_->currentRow()); }

// Rebuilds the rows from the model, so that a row number means the same line in both. The
// selection comes last, since clear() has dropped the old one and the row must exist.
void ServerListWindow::Refresh() {
    listBox_->clear();
    for (const std::string& line : list_.Lines()) listBox_->addItem(Q(line));
    listBox_->setCurrentRow(list_.Selected());
}

// For a visible dialog QDialog::closeEvent goes on to reject() and so to done(). The model's Close
// can thus run twice for one closing and must bear that.
void ServerListWindow::closeEvent(QCloseEvent* event) {
    list_.Close();
    listBox_->clear();
    QDialog::closeEvent(event);
}

void ServerListWindow::done(int result) {
    // Every way out of the dialog empties the list: the next opening fills it anew.
    list_.Close();
    listBox_->clear();
    QDialog::done(result);
}

ContinuousWindow::ContinuousWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Continuous");
    stop_ = new QPushButton;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stop_);
    connect(stop_, &QPushButton::clicked, this, &ContinuousWindow::StopButtonClick);
    Refresh();
}

// The flag is told of the showing first, because Refresh reads the button's caption from it.
void ContinuousWindow::showEvent(QShowEvent* event) {
    stopFlag_.Show();
    Refresh();
    QDialog::showEvent(event);
}

void ContinuousWindow::StopButtonClick() {
    stopFlag_.Stop();
    Refresh();
}

// Meant to be polled from a long loop that does not return to the event loop: handling the waiting
// events here is what lets a click on Stop arrive. Other events are handled as well, so the caller
// must expect other handlers to run during this call.
int ContinuousWindow::StopRequested() {
    QApplication::processEvents();
    return stopFlag_.StopFlag();
}

void ContinuousWindow::Refresh() { stop_->setText(Q(stopFlag_.Caption())); }

ResultWindow::ResultWindow(const std::string& caption, const std::vector<std::string>& lines, QWidget* parent)
    : QWidget(parent), lines_(lines) {
    setWindowTitle(Q(caption));
    setAttribute(Qt::WA_DeleteOnClose);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList text;
    for (const std::string& line : lines_) text << Q(line);
    memo_->setPlainText(text.join('\n'));
    done_ = new QPushButton("Done", this);
    save_ = new QPushButton("Save", this);
    // No layout manages these buttons, so they must take their proper size before it is measured
    // below.
    done_->adjustSize();
    save_->adjustSize();
    connect(done_, &QPushButton::clicked, this, &QWidget::close);
    connect(save_, &QPushButton::clicked, this, [this] {
        QString selected = "All files (*.*)";
        const QString name = QFileDialog::getSaveFileName(
            this, {}, {}, "script files (*.qzs);;text files (*.txt);;All files (*.*)", &selected);
        // An empty name means that the dialog was cancelled, and then nothing is written.
        if (!name.isEmpty()) SaveTo(name.toStdString());
    });
    // At least the two buttons side by side and a few lines of text.
    const int h = done_->height();
    // With buttons 80 wide and 24 high the sum is 184, so the width is 400 and the height 12 * 24
    // = 288.
    resize(std::max(400, done_->width() + save_->width() + h), 12 * h);
    // Called directly because a hidden widget gets its resize event only when it is shown.
    Arrange();
}

// Writes the stored lines, not the text of the memo.
void ResultWindow::SaveTo(const std::string& fileName) const { Korvane::WriteLinesToFile(fileName, lines_); }

void ResultWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

// Places memo and buttons for the present size. With a caption of 20 and a frame of 4, a client
// area of 400x288 is passed on as 408 wide and 288 + 20 + 8 = 316 high.
void ResultWindow::Arrange() {
    // The rule counts from the window's outer size; this widget is its client area.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const Korvane::ResultLayout layout = Korvane::LayoutResultWindow(
        height() + caption + 2 * frame, width() + 2 * frame, caption, frame, done_->height());
    // In a very small window the computed sizes could fall below zero, so they are held at 0.
    memo_->setGeometry(0, 0, std::max(layout.memoWidth, 0), std::max(layout.memoHeight, 0));
    // Control positions are client coordinates; the buttons end 15 pixels above the outer edge.
    done_->move(8, layout.buttonTop);
    // Leaves a gap of half a button height: Done at 8, 80 wide and 24 high, puts Save at 8 + 80 +
    // 12 = 100.
    save_->move(8 + done_->width() + done_->height() / 2, layout.buttonTop);
}

}  // namespace KorvaneQt
