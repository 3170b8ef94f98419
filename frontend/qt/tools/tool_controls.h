#pragma once
// Showing the core's control models in widgets without their change signals firing, and
// running a step of a tool's rules with its failures shown in the error panel, never thrown
// into Qt's event loop.

#include <QCloseEvent>
#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>

#include "frontend/core/config/controls.h"
#include "frontend/core/shell/shell.h"
#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

inline void ShowSpin(QSpinBox* spin, const Korvane::SpinEditModel& model) {
    const QSignalBlocker quiet(spin);
    spin->setRange(std::min(model.minValue, model.maxValue), std::max(model.minValue, model.maxValue));
    spin->setValue(model.value);
}

inline void ShowCombo(QComboBox* combo, const Korvane::ComboBoxModel& model) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto& item : model.items) combo->addItem(Q(item));
    if (combo->isEditable()) {
        combo->setCurrentText(Q(model.text));
    } else {
        combo->setCurrentIndex(model.itemIndex);
    }
    combo->setVisible(model.visible);
}

inline void ShowCheckList(QListWidget* list, const Korvane::CheckListBoxModel& model) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        auto* item = new QListWidgetItem(Q(model.items[i]), list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(i < model.checked.size() && model.checked[i] ? Qt::Checked : Qt::Unchecked);
    }
}

// Runs a step; a failure (the link's errors have been shown already) goes to the error panel.
template <class Step>
void ToolStep(Korvane::Shell& shell, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        shell.ShowError(e.what());
    }
}

// A window's close asks its model's close question as a step; a refusal (or a failed question)
// ignores the event. True when the window may close.
template <class Model>
bool ModelAllowsClose(Korvane::Shell& shell, Model& model, QCloseEvent* event) {
    bool closing = true;
    ToolStep(shell, [&] { closing = model.CloseQuery(); });
    if (!closing) event->ignore();
    return closing;
}

}  // namespace KorvaneQt
