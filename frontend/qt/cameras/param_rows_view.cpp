/*
 * Shows a camera set-up dialog's parameters as rows of Qt controls and passes what the user does
 * in them back to the dialog. Sync is the way in: it rebuilds the rows when the dialog's
 * ParamsBuilt value has changed, writes the current values into the controls and lays out the
 * scrolled box. In the other direction, signals and filtered events call the dialog with a row
 * index, mostly inside step_, so rows_ must keep the order of the dialog's Params. quiet_ and the
 * signal blockers keep changes made by the program from being sent back as the user's.
 */
#include "frontend/qt/cameras/param_rows_view.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

using Korvane::CameraParamKind;

namespace {

// Left and width of the row's controls, as the dialog lays them out.
constexpr int kNameLeft = 10, kNameWidth = 100;
// The columns fit together: the edit spans 120 to 190, where the slider starts, and the slider
// ends at 290, as do the combo box and the push button (120 + 170). Range labels follow at 310.
constexpr int kEditLeft = 120, kEditWidth = 70;
constexpr int kWideLeft = 120, kWideWidth = 170;
constexpr int kSliderLeft = 190, kSliderWidth = 100;
constexpr int kRangeLeft = 310, kRangeWidth = 170;
constexpr int kControlHeight = 21;

}  // namespace

ParamRowsView::ParamRowsView(Korvane::CameraSetup& dialog, std::function<void(const std::function<void()>&)> step,
                             QWidget* parent)
    : QWidget(parent), dialog_(dialog), step_(std::move(step)) {
    setObjectName("ParamPanel");
    setFixedHeight(kPanelHeight);
    setMinimumWidth(kRangeLeft + kRangeWidth + 30);
    box_ = new QGroupBox("Parameters", this);
    box_->setObjectName("SettingsBox");
    QFont arial("Arial");
    arial.setPointSize(8);
    box_->setFont(arial);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName("ParamSB");
    scroll_->setSingleStep(10);
    scroll_->setPageStep(50);
    scroll_->setEnabled(false);
    // The box is in no layout, so it can slide behind the panel's edge: at position 50 its top
    // lies at -50.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) { box_->move(0, -position); });
    Layout();
}

void ParamRowsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// With 4 rows the box is 200 + 4 * 25 = 300 high, 100 more than the panel's 200, so the bar runs
// from 0 to 100. With no rows nothing is hidden and the bar is disabled.
void ParamRowsView::Layout() {
    const int bar = scroll_->sizeHint().width();
    scroll_->setGeometry(width() - bar, 0, bar, height());
    // The box grows by a row's height for each row; the window keeps its height.
    const int boxHeight = kPanelHeight + kRowHeight * RowCount();
    box_->setGeometry(0, -scroll_->value(), width() - bar, boxHeight);
    const int hidden = boxHeight - height();
    // When the new range cuts off the current position, Qt lowers the value and valueChanged moves
    // the box along with it.
    scroll_->setRange(0, std::max(0, hidden));
    scroll_->setEnabled(hidden > 0 && dialog_.Controls().paramBox);
}

// Compares only the controls that take input, not the two labels. The result is -1 for an object
// of no current row, such as a control replaced by Build.
int ParamRowsView::IndexOf(QObject* control) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        if (control == r.edit || control == r.combo || control == r.slider || control == r.push) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ParamRowsView::Build() {
    // Hiding a control that has the focus ends its editing: nothing is sent for it.
    const bool wasQuiet = quiet_;
    quiet_ = true;
    for (const Row& row : rows_) {
        for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.range, row.edit, row.slider, row.combo, row.push}) {
            if (w == nullptr) continue;
            w->hide();
            // Deletion waits for the event loop, so a control whose own signal led to this rebuild
            // still exists when its handler returns.
            w->deleteLater();
        }
    }
    rows_.clear();
    scroll_->setValue(0);
    const auto& params = dialog_.Params();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Korvane::CameraParamRow& param = params[i];
        const int index = static_cast<int>(i);
        // Row 0 starts at 25, which leaves the group box's title free; row 3 starts at 100.
        const int top = kRowHeight * (index + 1);
        Row row;
        row.name = new QLabel(Q(param.name), box_);
        row.name->setGeometry(kNameLeft, top, kNameWidth, kControlHeight);
        if (param.IsSlider()) {
            row.edit = new QLineEdit(box_);
            row.edit->setGeometry(kEditLeft, top, kEditWidth, kControlHeight);
            row.slider = new QScrollBar(Qt::Horizontal, box_);
            row.slider->setGeometry(kSliderLeft, top + 2, kSliderWidth, 17);
            // The handlers keep the row's index and look the parameter up when they run, so no
            // reference into Params has to outlive a change of the list.
            connect(row.edit, &QLineEdit::editingFinished, this, [this, index, edit = row.edit] {
                if (quiet_) return;
                const std::string text = edit->text().toStdString();
                const bool integer = dialog_.Params().at(static_cast<std::size_t>(index)).kind == CameraParamKind::Int;
                step_([&] { integer ? dialog_.IntEditExit(index, text) : dialog_.FloatEditExit(index, text); });
            });
            // During a drag each new position goes out as SliderMoved, and SliderReleased follows
            // once from the signal connected below. ShowValues blocks the slider's signals, so
            // values it sets don't arrive here.
            connect(row.slider, &QScrollBar::valueChanged, this, [this, index, slider = row.slider](int position) {
                step_([&] {
                    dialog_.SliderMoved(index, position);
                    // A click on an arrow or the track ends its scrolling at once.
                    if (!slider->isSliderDown()) dialog_.SliderReleased(index);
                });
            });
            connect(row.slider, &QScrollBar::sliderReleased, this,
                    [this, index] { step_([&] { dialog_.SliderReleased(index); }); });
        } else if (param.kind == CameraParamKind::String) {
            row.combo = new QComboBox(box_);
            row.combo->setGeometry(kWideLeft, top, kWideWidth, kControlHeight);
            // Must come before the filters and the connection below: a combo box has a line edit
            // only while it is editable.
            row.combo->setEditable(param.freeEntry);
            if (param.freeEntry) {
                row.combo->installEventFilter(this);
                row.combo->lineEdit()->installEventFilter(this);
                // Typing goes to the dialog without step_, so no refresh rewrites the text between
                // two keystrokes.
                connect(row.combo->lineEdit(), &QLineEdit::textEdited, this,
                        [this, index](const QString& t) { dialog_.FreeEntryTyped(index, t.toStdString()); });
            } else {
                // activated comes only from a choice by the user, not from the index ShowValues
                // sets.
                connect(row.combo, &QComboBox::activated, this, [this, index, combo = row.combo](int) {
                    const std::string text = combo->currentText().toStdString();
                    step_([&] { dialog_.ComboChanged(index, text); });
                });
            }
        } else {
            row.push = new QPushButton("one push", box_);
            row.push->setGeometry(kWideLeft, top, kWideWidth, kControlHeight);
            connect(row.push, &QPushButton::pressed, this, [this, index] { step_([&] { dialog_.OnePushPressed(index); }); });
        }
        if (!param.rangeLabel.empty()) {
            row.range = new QLabel(Q(param.rangeLabel), box_);
            row.range->setGeometry(kRangeLeft, top, kRangeWidth, kControlHeight);
        }
        // Qt doesn't show children added to a parent that is already visible, so each new control
        // is shown explicitly.
        for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.range, row.edit, row.slider, row.combo, row.push}) {
            if (w != nullptr) w->show();
        }
        rows_.push_back(row);
    }
    quiet_ = wasQuiet;
    Layout();
}

void ParamRowsView::ShowValues() {
    const auto& params = dialog_.Params();
    for (std::size_t i = 0; i < rows_.size() && i < params.size(); ++i) {
        const Korvane::CameraParamRow& param = params[i];
        const Row& row = rows_[i];
        if (row.edit != nullptr) {
            const QSignalBlocker quiet(row.edit);
            // Setting equal text would still move the cursor to the end, so the edit is left alone
            // unless the text differs.
            if (row.edit->text() != Q(param.editText)) row.edit->setText(Q(param.editText));
        }
        if (row.slider != nullptr) {
            const QSignalBlocker quiet(row.slider);
            // The range goes first because setValue limits the position to it. A maximum below the
            // minimum gives a single position: 10 and 4 become 10 to 10.
            row.slider->setRange(param.sliderMin, std::max(param.sliderMin, param.sliderMax));
            row.slider->setValue(param.position);
        }
        if (row.combo != nullptr) {
            const QSignalBlocker quiet(row.combo);
            if (row.combo->count() != static_cast<int>(param.items.size())) {
                row.combo->clear();
                for (const auto& item : param.items) row.combo->addItem(Q(item));
            }
            if (param.freeEntry) {
                row.combo->setCurrentText(Q(param.comboText));
            } else {
                // findText gives -1 for a text that isn't in the list, and the box then shows no
                // choice.
                row.combo->setCurrentIndex(row.combo->findText(Q(param.comboText)));
            }
        }
        for (QWidget* w : std::initializer_list<QWidget*>{row.edit, row.slider, row.combo, row.push}) {
            if (w != nullptr) w->setEnabled(param.showable);
        }
    }
}

void ParamRowsView::Sync() {
    // built_ is compared for inequality only. The rows must be rebuilt before ShowValues, which
    // pairs rows_ and Params by index.
    if (built_ != dialog_.ParamsBuilt()) {
        built_ = dialog_.ParamsBuilt();
        Build();
    }
    box_->setEnabled(dialog_.Controls().paramBox);
    ShowValues();
    Layout();
}

bool ParamRowsView::eventFilter(QObject* watched, QEvent* event) {
    if (quiet_) return QWidget::eventFilter(watched, event);
    QObject* control = watched;
    // The filter sits on both the combo box and its inner edit; an event from the edit is traced
    // to its parent, since rows_ knows only the combo box.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && qobject_cast<QComboBox*>(edit->parent())) {
        control = edit->parent();
    }
    const int index = IndexOf(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (index >= 0 && combo != nullptr) {
        const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
        if (key == Qt::Key_Space) {
            // Values hold no blanks: the key is swallowed.
            step_([&] { dialog_.FreeEntryBlank(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Confirmed here and swallowed: the combo box would hand the key to its edit again
            // (a second confirmation) and add the text to its list.
            const std::string text = combo->currentText().toStdString();
            step_([&] { dialog_.ComboChanged(index, text); });
            return true;
        }
        // Leaving the edit confirms its text, but opening the drop-down list doesn't, as the user
        // is still choosing. The event isn't swallowed, so the edit also handles its loss of
        // focus.
        if (event->type() == QEvent::FocusOut && watched == combo->lineEdit() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            const std::string text = combo->currentText().toStdString();
            step_([&] { dialog_.ComboChanged(index, text); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace KorvaneQt
