#pragma once
// What the mask dialogs share: the spin edits and name boxes shown from the core's models, the
// place at the main window's top right, and the steps whose failures go to the error panel.

#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QStyle>

#include "frontend/core/masks/mask_library.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// The names of a library in an editable box, the typed text kept.
inline void ShowNames(QComboBox* box, const Korvane::NameBox& names) {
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

}  // namespace KorvaneQt
