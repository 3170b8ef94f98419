#pragma once
// What the mask dialogs share: the spin edits and name boxes shown from the core's models, the
// place at the main window's top right, the library's name box, the Ok step, and the steps whose
// failures go to the error panel.

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "frontend/core/masks/mask_library.h"
#include "frontend/core/tools/tool_desktop.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// The names of a library in an editable box, the typed text kept; left alone while it shows them.
inline void ShowNames(QComboBox* box, const Korvane::NameBox& names) {
    if (box->currentText() == Q(names.text) && box->count() == static_cast<int>(names.items.size())) return;
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& name : names.items) box->addItem(Q(name));
    box->setCurrentIndex(-1);
    box->setEditText(Q(names.text));
}

// The dialog at the top right of the main window, `margin` pixels in from its right edge.
inline void PlaceTopRight(QDialog& dialog, int margin) {
    const QWidget* main = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    if (main == nullptr) return;
    const int frame = dialog.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int caption = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect area = main->geometry();
    const int menu = 22;
    dialog.move(area.left() + area.width() - (frame + dialog.width()) - margin, area.top() + caption + menu + frame + 5);
}

// The editable box of a library's names.
inline QComboBox* MakeNameBox() {
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The user's typing and choice of a name, Add and Remove go to the dialog's model; `run` runs a
// step and refreshes after.
template <class Dialog, class Run>
void ConnectLibrary(QDialog& view, QComboBox* names, QPushButton* add, QPushButton* remove, Dialog& d, Run run) {
    QObject::connect(names, &QComboBox::editTextChanged, &view, [&d](const QString& t) { d.NameTyped(t.toStdString()); });
    QObject::connect(names, &QComboBox::textActivated, &view,
                     [&d, run](const QString& t) { run([&] { d.NameChosen(t.toStdString()); }); });
    QObject::connect(add, &QPushButton::clicked, &view, [&d, run] { run([&] { d.AddClicked(); }); });
    QObject::connect(remove, &QPushButton::clicked, &view, [&d, run] { run([&] { d.RemoveClicked(); }); });
}

// Ok runs the dialog's last step, a failure shown in the error panel, and closes it accepted.
template <class Step>
void ConnectOk(QDialog& dialog, QPushButton* ok, Korvane::ToolDesktop& desktop, Step step) {
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, &desktop, step] {
        ToolStep(desktop.GetShell(), step);
        dialog.accept();
    });
}

}  // namespace KorvaneQt
