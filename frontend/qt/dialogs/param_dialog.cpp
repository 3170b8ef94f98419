/*
 * Shows a parameter form as a modal dialog, using one dialog object for form after form. ShowModal
 * builds a label and a control for each row, runs the dialog, and copies the entries back only if
 * it was accepted. The widgets in rows_ stand in the same order as the rows of the form, and
 * ReadRows pairs them by index. The form supplies the positions and sizes, so no layout object is
 * involved. OK and Cancel are made once and only moved, while the row widgets live for a single
 * showing.
 */
#include "frontend/qt/dialogs/param_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>

#include "frontend/qt/dialogs/clamping_spin_box.h"
#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

using Korvane::ParamForm;
using Korvane::ParamKind;

namespace {
constexpr int kLocatorWidth = 24;
}  // namespace

ParamDialog::ParamDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont("Arial", 8));
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("OKButton");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("CancelButton");
    for (auto* button : {ok_, cancel_}) button->resize(ParamForm::kButtonWidth, ParamForm::kButtonHeight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// F1 is answered with the help context of the form being shown and goes no further. Other keys
// must reach QDialog, which handles Enter and Escape.
void ParamDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(helpContext_);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The form is changed only after OK; on Cancel its rows keep the values they came with. It must
// stay alive and keep its rows in place until the dialog closes, because ReadRows goes through
// them again by index.
bool ParamDialog::ShowModal(ParamForm& form) {
    ClearRows();
    setWindowTitle(Q(form.caption));
    helpContext_ = form.helpContext;
    for (std::size_t r = 0; r < form.rows.size(); ++r) AddRow(form.rows[r], form.RowTop(r));
    ok_->move(form.OkLeft(), form.ButtonsTop());
    cancel_->move(form.CancelLeft(), form.ButtonsTop());
    setFixedSize(ParamForm::kClientWidth, form.ClientHeight());
    // Focus goes to the first row so that typing can start there. A form without rows has no front
    // element, hence the test.
    if (!rows_.empty()) rows_.front().control->setFocus();
    const bool confirmed = exec() == QDialog::Accepted;
    if (confirmed) ReadRows(form);
    ClearRows();
    return confirmed;
}

// Creates the widgets for one row at the given top. The row's kind picks the control's class, and
// ReadRows relies on that same kind for its casts, so a new kind needs a case in both methods.
void ParamDialog::AddRow(Korvane::ParamRow& row, int top) {
    RowWidgets widgets;
    widgets.label = new QLabel(Q(row.label), this);
    widgets.label->setGeometry(ParamForm::kLabelLeft, top, ParamForm::kLabelWidth, ParamForm::kRowPixels - 4);
    int width = ParamForm::kControlWidth;
    int height = ParamForm::kRowPixels - 4;
    switch (row.kind) {
        case ParamKind::SpinEdit:
            widgets.control = new ClampingSpinBox(row, this);
            break;
        case ParamKind::EditBox: {
            widgets.control = new QLineEdit(Q(row.text), this);
            // The button appears only if the row names a locator and a locate callback has been
            // set; otherwise the edit keeps its full width.
            if (!row.locator.empty() && locate_) {
                auto* button = new QToolButton(this);
                button->setText("...");
                button->setToolTip(Q(row.locator));
                // The edit gives up 24 pixels and the button starts where it now ends, so the
                // right edge still lines up with the other rows.
                width -= kLocatorWidth;
                button->setGeometry(ParamForm::kControlLeft + width, top, kLocatorWidth, height);
                auto* edit = static_cast<QLineEdit*>(widgets.control);
                // The locator text is copied into the handler, which therefore does not depend on
                // the row. The edit is the context object, so the connection ends when ClearRows
                // deletes it. An empty answer leaves the text as it was.
                connect(button, &QToolButton::clicked, edit, [this, edit, locator = row.locator] {
                    const std::string value = locate_(locator);
                    if (!value.empty()) edit->setText(Q(value));
                });
                widgets.locator = button;
            }
            break;
        }
        case ParamKind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const auto& item : row.items) combo->addItem(Q(item));
            combo->setCurrentText(Q(row.text));
            widgets.control = combo;
            break;
        }
        case ParamKind::CheckListBox: {
            auto* list = new QListWidget(this);
            for (std::size_t i = 0; i < row.items.size(); ++i) {
                auto* item = new QListWidgetItem(Q(row.items[i]), list);
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // There must be a checked entry for every item, since this index is not tested
                // against the size of checked.
                item->setCheckState(row.checked[i] ? Qt::Checked : Qt::Unchecked);
            }
            height = ParamForm::kRowPixels * row.Height();
            widgets.control = list;
            break;
        }
    }
    // Width and height may have been changed by the cases above, so the geometry is set only here,
    // once for all kinds.
    widgets.control->setGeometry(ParamForm::kControlLeft, top, width, height);
    for (QWidget* w : {static_cast<QWidget*>(widgets.label), widgets.control, widgets.locator}) {
        if (w) w->show();
    }
    rows_.push_back(widgets);
}

// The loop stops at the shorter of the two lists, so a row without widgets keeps its old content.
void ParamDialog::ReadRows(ParamForm& form) const {
    for (std::size_t r = 0; r < form.rows.size() && r < rows_.size(); ++r) {
        auto& row = form.rows[r];
        QWidget* control = rows_[r].control;
        switch (row.kind) {
            case ParamKind::SpinEdit: {
                auto* spin = static_cast<QSpinBox*>(control);
                // Takes in text that is still being edited before the value is read. A lone minus
                // sign is no finished number, so the box falls back to its last valid value.
                spin->interpretText();
                row.SetValue(spin->value());
                break;
            }
            case ParamKind::EditBox:
                row.text = static_cast<QLineEdit*>(control)->text().toStdString();
                break;
            case ParamKind::ComboBox:
                row.text = static_cast<QComboBox*>(control)->currentText().toStdString();
                break;
            case ParamKind::CheckListBox: {
                auto* list = static_cast<QListWidget*>(control);
                for (int i = 0; i < list->count() && static_cast<std::size_t>(i) < row.checked.size(); ++i) {
                    row.checked[static_cast<std::size_t>(i)] = list->item(i)->checkState() == Qt::Checked;
                }
                break;
            }
        }
    }
}

// Deleting a child also takes it out of the dialog's child list, so Qt will not delete it a second
// time. Deleting a null locator does nothing. Clearing rows_ afterwards leaves no dangling
// pointers for the next form.
void ParamDialog::ClearRows() {
    for (auto& widgets : rows_) {
        delete widgets.label;
        delete widgets.control;
        delete widgets.locator;
    }
    rows_.clear();
}

}  // namespace KorvaneQt
