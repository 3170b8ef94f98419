/*
 * Mirrors the option model in widgets and turns the user's edits into requests. The constructor
 * makes one widget per model control and files it and its label under the control's key, by which
 * the other methods find them again. An edit runs from the widget's signal into the model and on
 * to Changed, which asks the model for the request and passes it to send_. Load and
 * SetImageCreation go the other way, from model to widget, with signals blocked so that nothing is
 * sent. The model and the ini file are held by reference and must outlive the dialog.
 */
#include "frontend/qt/dialogs/options_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

using Korvane::OptionControl;
using Korvane::OptionKind;

namespace {
// The request text decides which group a control goes into, so no list of LUT keys has to be kept.
// The request must not be null, since strstr cannot take that.
bool IsLut(const OptionControl& control) { return std::strstr(control.request, "setdefaultlut") != nullptr; }

// The boxes the user may type into; the others are drop-down lists.
bool IsEditableCombo(const std::string& key) { return key == "stayontop" || key == "serverlog" || key == "toolbox"; }
}  // namespace

OptionsDialog::OptionsDialog(Korvane::OptionsModel& model, Korvane::TInitFile& ini, Send send, QWidget* parent)
    : QDialog(parent), model_(model), ini_(ini), send_(std::move(send)) {
    setWindowTitle("Options");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* general = new QFormLayout;
    auto* luts = new QFormLayout;
    for (auto& control : model_.Controls()) {
        QWidget* widget = MakeControl(control);
        auto* label = new QLabel(control.label, this);
        (IsLut(control) ? luts : general)->addRow(label, widget);
        controls_[control.key] = widget;
        labels_[control.key] = label;
    }
    auto* lutGroup = new QGroupBox("Default LUTs", this);
    lutGroup->setLayout(luts);
    done_ = new QPushButton("Done", this);
    connect(done_, &QPushButton::clicked, this, &OptionsDialog::Done);
    auto* columns = new QHBoxLayout;
    columns->addLayout(general);
    columns->addWidget(lutGroup, 0, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns);
    outer->addWidget(done_, 0, Qt::AlignRight);
}

// Widgets start empty and get their content in ShowModel. Each handler keeps its own copy of the
// key, looks the control up when it runs, and writes the model before calling Changed, because
// Changed builds the request from the model.
QWidget* OptionsDialog::MakeControl(const OptionControl& control) {
    const std::string key = control.key;
    switch (control.kind) {
        case OptionKind::Combo: {
            auto* combo = new QComboBox(this);
            combo->setEditable(IsEditableCombo(key));
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::currentTextChanged, this, [this, combo, key](const QString& text) {
                auto& model = model_.Control(key).combo;
                model.text = text.toStdString();
                // Text that matches no entry gives index -1. In an editable box the signal comes
                // with each keystroke, so half-typed words pass through here too.
                model.itemIndex = combo->findText(text, Qt::MatchExactly);
                Changed(key);
            });
            return combo;
        }
        case OptionKind::Spin: {
            auto* spin = new QSpinBox(this);
            // Keyboard tracking is left at its default, so typing 25 into an emptied field reports
            // 2 and then 25 if the range admits both, and Changed runs for each.
            connect(spin, &QSpinBox::valueChanged, this, [this, key](int value) {
                model_.Control(key).spin.value = value;
                Changed(key);
            });
            return spin;
        }
        case OptionKind::Edit: {
            auto* edit = new QLineEdit(this);
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& text) {
                model_.Control(key).edit.text = text.toStdString();
                Changed(key);
            });
            return edit;
        }
    }
    return nullptr;
}

void OptionsDialog::Load() {
    model_.Load(ini_);
    ShowModel();
}

void OptionsDialog::ShowModel() {
    for (const auto& control : model_.Controls()) {
        QWidget* widget = controls_.at(control.key);
        const QSignalBlocker quiet(widget);  // filling a control is no change by the user
        switch (control.kind) {
            case OptionKind::Combo: {
                auto* combo = static_cast<QComboBox*>(widget);
                combo->clear();
                for (const auto& item : control.combo.items) combo->addItem(Q(item));
                combo->setCurrentIndex(control.combo.itemIndex);
                // An editable box may hold text that is not in its list, so the text is set after
                // the index and wins. In a plain list with index -1, this selects the entry equal
                // to the text, if there is one.
                if (combo->isEditable() || control.combo.itemIndex < 0) combo->setCurrentText(Q(control.combo.text));
                widget->setVisible(control.combo.visible);
                labels_.at(control.key)->setVisible(control.combo.visible);
                break;
            }
            case OptionKind::Spin: {
                auto* spin = static_cast<QSpinBox*>(widget);
                // The range must be set before the value, because QSpinBox clamps to its current
                // range: under the default 0 to 99, a value of 200 would become 99. If the minimum
                // exceeds the maximum, as with 10 and 5, the range shrinks to 5 to 5.
                spin->setRange(std::min(control.spin.minValue, control.spin.maxValue), control.spin.maxValue);
                spin->setValue(control.spin.value);
                break;
            }
            case OptionKind::Edit:
                static_cast<QLineEdit*>(widget)->setText(Q(control.edit.text));
                break;
        }
    }
}

// An empty request means there is nothing to send, yet the two special keys below still act. For
// the tool box, the signal goes out before Done, so directly connected slots run before the
// options are saved and the dialog hides.
void OptionsDialog::Changed(const std::string& key) {
    const std::string request = model_.ChangeRequest(key);
    if (!request.empty()) send_({request});
    if (key == "serverlog") {
        emit serverLogSwitched(model_.ServerLogOn());
        show();
        raise();
    } else if (key == "toolbox") {
        emit toolBoxSwitched(model_.ToolBarVisible());
        Done();
    }
}

void OptionsDialog::ApplyToServer() { send_(model_.ApplyToServerRequests()); }

// The box is set from the model after the change, so it shows the index the model holds. With
// signals blocked, this path does not call Changed. A caller can pass the returned index back in
// later to restore the earlier choice.
int OptionsDialog::SetImageCreation(int index) {
    const int previous = model_.SetImageCreation(index);
    auto* combo = static_cast<QComboBox*>(controls_.at("imagecreation"));
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(model_.Control("imagecreation").combo.itemIndex);
    return previous;
}

// Save comes before the signal, so slots of saved() run after the model has been written to ini_.
// Escape and the title bar's close button take QDialog's own path and do not come through here.
void OptionsDialog::Done() {
    model_.Save(ini_);
    emit saved();
    hide();
}

}  // namespace KorvaneQt
