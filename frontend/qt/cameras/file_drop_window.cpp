/*
 * Shows the settings of the file drop camera in a window and drives its model, camera_, with a
 * timer. Input is written straight into the model's fields, while buttons and timer ticks run as
 * steps through Do, which ends in Refresh. Refresh also starts or stops the timer from the model's
 * state. A tick can pump messages, so a close may arrive while one runs; it is then put off until
 * the tick returns.
 */
#include "frontend/qt/cameras/file_drop_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

FileDropWindow::FileDropWindow(Korvane::FileDropHost& host, QWidget* parent)
    : QWidget(parent), host_(host), camera_(*this) {
    setObjectName("FileDropForm");
    setWindowTitle(Korvane::FileDropCamera::kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Adds a labelled line on the next grid row, so the order of the calls is the order on screen.
    // The pair kept in edits_ lets Refresh write the model's text back. The handler refers to the
    // model field itself, a member of camera_, and stays valid after this helper returns.
    const auto edit = [&](const char* label, const char* name, Korvane::EditModel& model, bool readOnly = false) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        edits_.emplace_back(e, &model);
        connect(e, &QLineEdit::textEdited, this, [&model](const QString& t) { model.text = t.toStdString(); });
        layout->addWidget(new QLabel(label), row, 0);
        layout->addWidget(e, row++, 1, 1, 2);
        return e;
    };
    edit("File  name base", "FileNamebaseEdit", camera_.fileNameBase);
    edit("Sequence nr", "SequenceNrEdit", camera_.sequenceNr);
    digits_ = new QSpinBox;
    digits_->setObjectName("DigitsSE");
    // A QSpinBox starts with the range 0 to 99, which would turn a value of 120 into 99.
    digits_->setRange(INT_MIN, INT_MAX);
    layout->addWidget(new QLabel("Nr of digits"), row, 0);
    layout->addWidget(digits_, row++, 1);
    extension_ = new QComboBox;
    extension_->setObjectName("FileExtCB");
    extension_->setEditable(true);
    layout->addWidget(new QLabel("File Extension"), row, 0);
    layout->addWidget(extension_, row++, 1);
    edit("Script name", "ScriptNameEdit", camera_.scriptName);
    edit("Password", "PasswordEdit", camera_.password)->setEchoMode(QLineEdit::Password);
    edit("Parameters", "ParamsEdit", camera_.parameters);
    edit("Result ($)", "ResultEdit", camera_.result);
    edit("Searching for", "SearchEdit", camera_.searching, true);
    start_ = new QPushButton("Start");
    stop_ = new QPushButton("Stop  Cntr+Y");
    close_ = new QPushButton("Close");
    layout->addWidget(start_, row, 0);
    layout->addWidget(stop_, row, 1);
    layout->addWidget(close_, row, 2);
    connect(digits_, &QSpinBox::valueChanged, this, [this](int v) { camera_.digits.value = v; });
    connect(extension_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { camera_.fileExtension.text = t.toStdString(); });
    connect(start_, &QPushButton::clicked, this, [this] { Do([&] { camera_.StartClicked(); }); });
    connect(stop_, &QPushButton::clicked, this, [this] { Do([&] { camera_.StopClicked(); }); });
    connect(close_, &QPushButton::clicked, this, [this] {
        Do([&] { camera_.CloseClicked(); });
        close();
    });
    timer_ = new QTimer(this);
    timer_->setInterval(Korvane::FileDropCamera::kTimerInterval);
    connect(timer_, &QTimer::timeout, this, &FileDropWindow::TimerTimer);
    setGeometry(500, 10, 445, 310);
    Refresh();
}

QLineEdit* FileDropWindow::Edit(const QString& objectName) const { return findChild<QLineEdit*>(objectName); }

template <class Step>
void FileDropWindow::Do(Step&& step) {
    ToolStep(host_.GetShell(), step);
    Refresh();
}

void FileDropWindow::ShowSettings() { Do([&] { camera_.Show(); }); }

void FileDropWindow::TimerTimer() {
    // Ticks never overlap: the timer is off while one runs.
    timer_->stop();
    // The refresh at the end of Do starts the timer again if the model still wants it. A close
    // asked for during the tick is carried out after that.
    Do([&] { camera_.Tick(); });
    if (closeAsked_) close();
}

// The events handled here can include a click on Stop or a close of the window while a tick is
// running.
void FileDropWindow::ProcessMessages() {
    Refresh();
    QCoreApplication::processEvents();
}

void FileDropWindow::Refresh() {
    for (const auto& [edit, model] : edits_) {
        if (edit->text() != Q(model->text)) edit->setText(Q(model->text));
    }
    ShowSpin(digits_, camera_.digits);
    ShowCombo(extension_, camera_.fileExtension);
    start_->setEnabled(camera_.StartEnabled());
    stop_->setEnabled(camera_.StopEnabled());
    if (camera_.TimerEnabled() && !camera_.TickRunning()) {
        // Calling start on a running timer begins its interval anew, so frequent refreshes would
        // keep putting off the next tick.
        if (!timer_->isActive()) timer_->start();
    } else {
        timer_->stop();
    }
}

// Closing is called before the test, so the model hears of the close even while a tick runs, and
// hears it again when TimerTimer repeats the close. Accepting the event deletes the window because
// of WA_DeleteOnClose, which must not happen under a running tick.
void FileDropWindow::closeEvent(QCloseEvent* event) {
    camera_.Closing();
    Refresh();
    if (camera_.TickRunning()) {
        // The tick in hand finishes first; the window goes after it.
        closeAsked_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace KorvaneQt
