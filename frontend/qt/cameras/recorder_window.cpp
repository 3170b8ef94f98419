/*
 * Shows a Korvane::RecorderDialog as a small form and keeps no settings of its own. Edits in the
 * boxes go straight into the dialog's fields, while the buttons run a dialog step through Do,
 * after which Refresh copies the dialog's state back into the widgets. ShowRecorder lets the
 * dialog prepare before the window appears, and closing asks the dialog first and then hides the
 * window.
 */
#include "frontend/qt/cameras/recorder_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// Qt::Window makes this a window of its own even when it has a parent.
RecorderWindow::RecorderWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                               const Korvane::CameraState& camera, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      shell_(shell),
      dialog_(shell, ini, requests, camera) {
    setObjectName("RecorderForm");
    setWindowTitle(Korvane::RecorderDialog::kCaption);
    base_ = new QLineEdit;
    base_->setObjectName("FileNamebaseEdit");
    first_ = new QSpinBox;
    first_->setObjectName("FirstShotNrSpinEdit");
    shots_ = new QSpinBox;
    shots_->setObjectName("NrShotsSpinEdit");
    memo_ = new QPlainTextEdit;
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    initialise_ = new QPushButton("Initialise");
    record_ = new QPushButton("Record");
    close_ = new QPushButton("Close");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("File  name base"), 0, 0);
    layout->addWidget(base_, 0, 1, 1, 2);
    layout->addWidget(new QLabel("First shot number"), 1, 0);
    layout->addWidget(first_, 1, 1);
    layout->addWidget(new QLabel("Number of shots"), 2, 0);
    layout->addWidget(shots_, 2, 1);
    layout->addWidget(memo_, 3, 0, 1, 3);
    layout->addWidget(initialise_, 4, 0);
    layout->addWidget(record_, 4, 1);
    layout->addWidget(close_, 4, 2);
    // The boxes store their values without Do: no dialog step runs and no refresh is needed.
    connect(base_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.fileNameBase.text = t.toStdString(); });
    connect(first_, &QSpinBox::valueChanged, this, [this](int v) { dialog_.firstShot.value = v; });
    connect(shots_, &QSpinBox::valueChanged, this, [this](int v) { dialog_.nrShots.value = v; });
    connect(initialise_, &QPushButton::clicked, this, [this] { Do([&] { dialog_.InitialiseClicked(); }); });
    connect(record_, &QPushButton::clicked, this, [this] { Do([&] { dialog_.RecordClicked(); }); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    resize(330, 300);
}

// Every dialog step ends in a refresh, since it may change the memo, the boxes or which buttons
// are enabled.
template <class Step>
void RecorderWindow::Do(Step&& step) {
    ToolStep(shell_, step);
    Refresh();
}

void RecorderWindow::ShowRecorder() {
    Do([&] { dialog_.Show(); });
    show();
    raise();
    activateWindow();
}

void RecorderWindow::Refresh() {
    // The text is set only if it differs, because setText would put the cursor at the end.
    const QSignalBlocker quiet(base_);
    if (base_->text() != Q(dialog_.fileNameBase.text)) base_->setText(Q(dialog_.fileNameBase.text));
    ShowSpin(first_, dialog_.firstShot);
    ShowSpin(shots_, dialog_.nrShots);
    QString memo;
    for (const auto& line : dialog_.memo) memo += Q(line) + "\n";
    memo_->setPlainText(memo);
    record_->setEnabled(dialog_.RecordEnabled());
    for (QWidget* box : std::initializer_list<QWidget*>{base_, first_, shots_}) box->setEnabled(dialog_.BoxesEnabled());
}

void RecorderWindow::closeEvent(QCloseEvent* event) {
    // A failed closecamrecorder keeps the window open and the settings unwritten.
    bool closed = false;
    // closed starts as false, so it becomes true only when CloseClicked returns true.
    ToolStep(shell_, [&] { closed = dialog_.CloseClicked(); });
    Refresh();
    if (closed) hide();
    // The event is refused in both cases: hide alone takes the window off the screen, and the
    // object stays ready for the next ShowRecorder.
    event->ignore();
}

}  // namespace KorvaneQt
