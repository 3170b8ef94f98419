/*
 * Edits the limits and options of a thresholding tool and shows the state the tool makes of them.
 * Limits, coordinates, most switches and the buttons go through Do: the tool takes the step, a
 * failure goes to the error panel, and Refresh copies the tool's state back. The result's name and
 * type and the auto update switch go to the tool directly. Refresh is also the tool's change
 * callback, so it must keep the controls' signals quiet or its own writing would come back as
 * edits.
 */
#include "frontend/qt/tools/threshold_tool_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

ThresholdToolWindow::ThresholdToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent), desktop_(desktop), tool_(desktop, [this] { close(); }) {
    setObjectName("ThresToolForm");
    setWindowTitle(Korvane::ThresholdTool::kCaption);
    SetShift(Shift::Fixed, 120);
    // Refresh writes to every control made below, so the tool must not report a change before the
    // constructor has finished.
    tool_.OnChanged([this] { Refresh(); });

    auto* resultGroup = new QGroupBox("Thresholded image");
    resultName_ = new QLineEdit;
    resultType_ = new QComboBox;
    auto* resultLayout = new QHBoxLayout(resultGroup);
    resultLayout->addWidget(resultName_);
    resultLayout->addWidget(resultType_);

    auto* coordinates = new QGroupBox("Coordinate");
    x_ = new QSpinBox;
    y_ = new QSpinBox;
    auto* coordinateLayout = new QHBoxLayout(coordinates);
    coordinateLayout->addWidget(new QLabel("X"));
    coordinateLayout->addWidget(x_);
    coordinateLayout->addWidget(new QLabel("Y"));
    coordinateLayout->addWidget(y_);

    auto* pixelGroup = new QGroupBox("Pixel value");
    pixel_ = new QLineEdit;
    pixel_->setReadOnly(true);
    (new QHBoxLayout(pixelGroup))->addWidget(pixel_);

    auto* channels = new QHBoxLayout;
    // Made before the loop because the group of channel 0 takes it in, below its two limits and
    // across both columns.
    wrapRed_ = new QCheckBox("Wrap around Red");
    for (int c = 0; c < 3; ++c) {
        auto* group = new QGroupBox;
        auto* layout = new QGridLayout(group);
        QSpinBox* low = new QSpinBox;
        QSpinBox* high = new QSpinBox;
        layout->addWidget(new QLabel("low"), 0, 0);
        layout->addWidget(low, 0, 1);
        layout->addWidget(new QLabel("high"), 1, 0);
        layout->addWidget(high, 1, 1);
        if (c == 0) layout->addWidget(wrapRed_, 2, 0, 1, 2);
        groups_[static_cast<std::size_t>(c)] = group;
        low_[static_cast<std::size_t>(c)] = low;
        high_[static_cast<std::size_t>(c)] = high;
        channels->addWidget(group);
        // The channel is captured by value, since the loop variable is gone when the signal
        // arrives.
        connect(low, &QSpinBox::valueChanged, this, [this, c](int v) { Do([&] { tool_.LowEdited(c, v); }); });
        connect(high, &QSpinBox::valueChanged, this, [this, c](int v) { Do([&] { tool_.HighEdited(c, v); }); });
    }

    autoUpdate_ = new QCheckBox("auto update");
    invert_ = new QCheckBox("Invert");
    auto* switches = new QHBoxLayout;
    switches->addWidget(autoUpdate_);
    switches->addWidget(invert_);
    switches->addWidget(StayOnTopBox());
    reset_ = new QPushButton("Reset");
    update_ = new QPushButton("Update");
    cancel_ = new QPushButton("Cancel");
    accept_ = new QPushButton("Accept");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {reset_, update_, cancel_, accept_}) buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addWidget(coordinates);
    top->addWidget(pixelGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(resultGroup);
    layout->addLayout(top);
    layout->addLayout(channels);
    layout->addLayout(switches);
    layout->addLayout(buttons);

    connect(resultName_, &QLineEdit::textEdited, this, [this](const QString& t) { tool_.ResultNameEdited(t.toStdString()); });
    // This signal also follows changes made by code; ShowCombo blocks it while it refills the
    // list.
    connect(resultType_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { tool_.ResultTypeChosen(t.toStdString()); });
    // Either box sends both coordinates, so the tool gets a whole position whichever one changed.
    const auto coordinate = [this] { Do([&] { tool_.CoordinatesEdited(x_->value(), y_->value()); }); };
    connect(x_, &QSpinBox::valueChanged, this, coordinate);
    connect(y_, &QSpinBox::valueChanged, this, coordinate);
    // clicked is not emitted by setChecked, so only the user's own clicks on the switches arrive.
    connect(invert_, &QCheckBox::clicked, this, [this](bool on) { Do([&] { tool_.InvertClicked(on); }); });
    connect(wrapRed_, &QCheckBox::clicked, this, [this](bool on) { Do([&] { tool_.WrapRedClicked(on); }); });
    connect(autoUpdate_, &QCheckBox::clicked, this, [this](bool on) { tool_.AutoUpdateClicked(on); });
    connect(reset_, &QPushButton::clicked, this, [this] { Do([&] { tool_.ResetClicked(); }); });
    connect(update_, &QPushButton::clicked, this, [this] { Do([&] { tool_.UpdateClicked(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Do([&] { tool_.CancelClicked(); }); });
    connect(accept_, &QPushButton::clicked, this, [this] { Do([&] { tool_.AcceptClicked(); }); });
    // The height is taken last, when the layouts hold all their controls and the size hint covers
    // them.
    resize(325, sizeHint().height());
}

template <class Step>
void ThresholdToolWindow::Do(Step&& step) {
    // Refresh runs even after a failure: if a step throws while the tool's low limit is still 40,
    // a box changed to 50 goes back to 40.
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

// The tool must accept the window before anything is shown; on a refusal this window is not shown
// here. Refresh precedes ShowAt so that the controls appear already filled.
bool ThresholdToolWindow::Start(Korvane::ImageWindowModel& window, bool stayOnTop) {
    {
        // The box is ticked without its signal, as ShowAt receives the same choice directly.
        const QSignalBlocker quiet(StayOnTopBox());
        StayOnTopBox()->setChecked(stayOnTop);
    }
    if (!tool_.Start(window)) return false;
    Refresh();
    ShowAt(470, stayOnTop ? 45 : 15, stayOnTop);
    return true;
}

void ThresholdToolWindow::Refresh() {
    setWindowTitle(Q(tool_.Caption()));
    for (int c = 0; c < 3; ++c) {
        groups_[static_cast<std::size_t>(c)]->setTitle(Q(tool_.ChannelCaption(c)));
        groups_[static_cast<std::size_t>(c)]->setEnabled(tool_.ChannelEnabled(c));
        ShowSpin(low_[static_cast<std::size_t>(c)], tool_.Low(c));
        ShowSpin(high_[static_cast<std::size_t>(c)], tool_.High(c));
    }
    ShowSpin(x_, tool_.X());
    ShowSpin(y_, tool_.Y());
    // A maximum of 0 leaves no coordinate to choose, so the box is disabled; a maximum of 511
    // enables it.
    x_->setEnabled(tool_.X().maxValue != 0);
    y_->setEnabled(tool_.Y().maxValue != 0);
    pixel_->setText(Q(tool_.PixelText()));
    {
        const QSignalBlocker quiet(resultName_);
        // Setting an equal text would still move the cursor to the end while the user types.
        if (resultName_->text() != Q(tool_.ResultName())) resultName_->setText(Q(tool_.ResultName()));
    }
    ShowCombo(resultType_, tool_.ResultType());
    // ShowCombo has just applied the model's visibility; this line overrides it and keeps the box
    // in view.
    resultType_->setVisible(true);
    resultName_->setEnabled(!tool_.ResultFixed());
    // A fixed result locks both name and type. Otherwise the name is free, and the type can be
    // chosen only for a colour image.
    resultType_->setEnabled(!tool_.ResultFixed() && tool_.ColourImage());
    // These blockers last until the function returns and so cover all the switch changes below.
    const QSignalBlocker b1(invert_), b2(wrapRed_), b3(autoUpdate_);
    invert_->setChecked(tool_.Invert());
    invert_->setEnabled(tool_.InvertEnabled());
    wrapRed_->setChecked(tool_.WrapRed());
    wrapRed_->setEnabled(tool_.WrapRedEnabled());
    autoUpdate_->setChecked(tool_.AutoUpdate());
}

// The zero timer puts the step off until the event loop runs again, after this event has been
// handled. The coordinates are read at that moment, and the call is dropped if the window is
// destroyed first. Each further showing repeats it.
void ThresholdToolWindow::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    // The pixel and its cross-hair show from the first showing on.
    QTimer::singleShot(0, this, [this] { Do([&] { tool_.ShowPixelAt(tool_.X().value, tool_.Y().value); }); });
}

// The tool closes before the base class handles the event. An error is shown and does not stop the
// closing. The tool's close callback leads here too, so Close can be entered during another of its
// calls.
void ThresholdToolWindow::closeEvent(QCloseEvent* event) {
    ToolStep(desktop_.GetShell(), [&] { tool_.Close(); });
    ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
