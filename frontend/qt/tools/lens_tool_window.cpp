/*
 * Runs a lens correction tool of a given kind from a window with one group of value, maximum and
 * slider per model parameter. Typing stores the text in the model, and leaving the edit triggers
 * the model's exit step, so a half-typed number is not acted on as an exit. Moving a slider runs a
 * step at once. Steps go through Do, which ends in Refresh and rewrites the widgets from the model
 * with their signals blocked. The vectors of values, maxima and sliders share the parameter index.
 */
#include "frontend/qt/tools/lens_tool_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

LensToolWindow::LensToolWindow(Korvane::ToolDesktop& desktop, Korvane::LensKind kind, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), desktop_(desktop), tool_(desktop, kind), kind_(kind) {
    setObjectName(kind == Korvane::LensKind::FishEye ? "FishEyeForm" : "OpticalCorToolForm");
    setWindowTitle(tool_.Caption());
    source_ = new QLineEdit;
    source_->setReadOnly(true);
    dest_ = new QLineEdit;
    dest_->setReadOnly(true);
    interpolation_ = new QComboBox;
    auto* names = NamesLayout(source_, dest_);
    names->addWidget(interpolation_, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    // The controls are made once, from the parameters the model has at construction. Refresh later
    // reads the parameters by the same index, so their number and order must not change.
    for (std::size_t i = 0; i < tool_.Parameters().size(); ++i) {
        auto* group = new QGroupBox(Q(tool_.Parameters()[i].caption));
        auto* value = new QLineEdit;
        auto* maximum = new QLineEdit;
        auto* slider = new QScrollBar(Qt::Horizontal);
        slider->setRange(0, Korvane::LensTool::kSliderSteps);
        auto* groupLayout = new QGridLayout(group);
        groupLayout->addWidget(new QLabel("value"), 0, 0);
        groupLayout->addWidget(value, 0, 1);
        groupLayout->addWidget(new QLabel("max"), 0, 2);
        groupLayout->addWidget(maximum, 0, 3);
        groupLayout->addWidget(slider, 1, 0, 1, 4);
        layout->addWidget(group);
        values_.push_back(value);
        maxima_.push_back(maximum);
        sliders_.push_back(slider);
        // Captured by value below, so the handlers of a group keep their own index after the loop
        // has ended.
        const int p = static_cast<int>(i);
        connect(value, &QLineEdit::textEdited, this, [this, p](const QString& t) { tool_.ValueEdited(p, t.toStdString()); });
        connect(maximum, &QLineEdit::textEdited, this, [this, p](const QString& t) { tool_.MaxEdited(p, t.toStdString()); });
        value->installEventFilter(this);
        maximum->installEventFilter(this);
        // Every scroll event, thumb tracking included, applies the correction.
        connect(slider, &QScrollBar::valueChanged, this, [this, p](int position) { Do([&] { tool_.Scrolled(p, position); }); });
    }
    stayOnTop_ = new QCheckBox("stay on top");
    stayOnTop_->setChecked(true);
    done_ = new QPushButton("Done");
    auto* bottom = EndsLayout(stayOnTop_, done_);
    layout->addLayout(bottom);
    connect(interpolation_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { tool_.InterpolationChosen(t.toStdString()); });
    connect(done_, &QPushButton::clicked, this, [this] {
        tool_.DoneClicked();
        // The fish-eye window is made once and kept; an optical correction window goes.
        kind_ == Korvane::LensKind::FishEye ? hide() : static_cast<void>(close());
    });
    if (kind_ == Korvane::LensKind::FishEye) {
        resize(290, 380);
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        adjustSize();
    }
}

// Refreshes after the step, since a change to one control can alter what the model reports for the
// others.
template <class Step>
void LensToolWindow::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool LensToolWindow::eventFilter(QObject* watched, QEvent* event) {
    // Tells the model which kind of edit was left, without an index. The event still goes on to
    // the base class, so the edit handles its own loss of focus as usual.
    if (event->type() == QEvent::FocusOut) {
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (watched == values_[i]) Do([&] { tool_.ValueEditExit(); });
            if (watched == maxima_[i]) Do([&] { tool_.MaxEditExit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LensToolWindow::Start(const Korvane::ImageWindowModel& window) {
    move(600, 60);
    // Started through Do so that the widgets are filled before the window appears.
    Do([&] { tool_.Start(window); });
    show();
    raise();
}

void LensToolWindow::Refresh() {
    source_->setText(Q(tool_.Source()));
    dest_->setText(Q(tool_.Dest()));
    ShowCombo(interpolation_, tool_.Interpolation());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Korvane::LensParameter& p = tool_.Parameters()[i];
        // Without the blocker on the slider, setValue would emit valueChanged, which runs Scrolled
        // and another Refresh from inside this one.
        const QSignalBlocker b1(values_[i]), b2(maxima_[i]), b3(sliders_[i]);
        // Unchanged text is left alone because setText would move the cursor to the end.
        if (values_[i]->text() != Q(p.valueText)) values_[i]->setText(Q(p.valueText));
        if (maxima_[i]->text() != Q(p.maxText)) maxima_[i]->setText(Q(p.maxText));
        sliders_[i]->setValue(p.position);
        sliders_[i]->setEnabled(p.sliderEnabled);
    }
}


LensToolWindow::~LensToolWindow() {
    // The edits are children that the QWidget destructor deletes after the vectors are gone, so
    // the filter is taken off while the pointers can still be reached.
    for (QLineEdit* edit : values_) edit->removeEventFilter(this);
    for (QLineEdit* edit : maxima_) edit->removeEventFilter(this);
}

}  // namespace KorvaneQt
