/*
 * Ties Qt widgets to functions that read and write a model. Each factory method creates a widget,
 * connects the user's input to a setter and stores a closure that copies the model's value back.
 * Refresh runs those closures in the order the widgets were made. They hold plain pointers, so the
 * widgets must exist whenever Refresh runs, and the connected handlers hold this, so the bindings
 * object must stay at its address.
 */
#include "frontend/qt/classify/class_view_support.h"

#include <QHeaderView>
#include <QPixmap>
#include <QSignalBlocker>

#include "frontend/qt/image/picture_image.h"
#include "frontend/qt/support/qt_text.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// textEdited fires for typing but not for setText, so a refresh never calls the setter.
QLineEdit* ModelBindings::Edit(const char* name, Get get, Set set) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (set) {
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, set](const QString& text) {
            set(text.toStdString());
            if (afterEdit_) afterEdit_();
        });
    } else {
        edit->setReadOnly(true);
    }
    refreshers_.push_back([edit, get] {
        const QString text = Q(get());
        // The refresh after each keystroke finds the same text and leaves the edit alone. Setting
        // it again would move the cursor to the end while the user types in the middle.
        if (edit->text() != text) {
            const QSignalBlocker quiet(edit);
            edit->setText(text);
        }
    });
    return edit;
}

QLineEdit* ModelBindings::Edit(const char* name, std::string& field) {
    // Both closures refer to the field itself, so it must outlive the edit and stay at the same
    // address.
    return Edit(name, [&field] { return field; }, [&field](const std::string& text) { field = text; });
}

QComboBox* ModelBindings::Combo(const char* name, std::function<const Korvane::ComboBoxModel&()> get, Set set) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    // This must come before the connection to lineEdit(), which is null for a combo box that is
    // not editable.
    combo->setEditable(true);
    QObject::connect(combo, &QComboBox::textActivated, combo, [this, set](const QString& text) {
        set(text.toStdString());
        if (afterEdit_) afterEdit_();
    });
    // Typed characters reach the model at once but do not run afterEdit_; only choosing an item
    // does.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [set](const QString& text) {
        set(text.toStdString());
    });
    refreshers_.push_back([combo, get] {
        const Korvane::ComboBoxModel& model = get();
        // The list is rebuilt only when the item count, the shown text or an item differs, so an
        // unchanged refresh leaves the box undisturbed.
        bool same = combo->count() == static_cast<int>(model.items.size()) && combo->currentText() == Q(model.text);
        for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == Q(model.items[i]);
        if (!same) ShowCombo(combo, model);
        combo->setVisible(model.visible);
    });
    return combo;
}

QTableWidget* ModelBindings::Grid(const char* name, std::function<const Korvane::TextGrid&()> get,
                                  std::function<void(int)> clicked) {
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (clicked) {
        QObject::connect(grid, &QTableWidget::cellClicked, grid, [this, clicked](int row, int) {
            // Qt counts rows from 0 and the model from 1, so a click on the top row reports 1.
            clicked(row + 1);
            if (afterEdit_) afterEdit_();
        });
    }
    refreshers_.push_back([grid, get] { ShowGrid(grid, get()); });
    return grid;
}

void ModelBindings::Refresh() {
    for (const auto& refresh : refreshers_) refresh();
}

void ShowGrid(QTableWidget* grid, const Korvane::TextGrid& model) {
    const QSignalBlocker quiet(grid);
    QStringList heading;
    for (const auto& text : model.Heading()) heading << Q(text);
    if (grid->columnCount() != model.ColumnCount()) grid->setColumnCount(model.ColumnCount());
    grid->setHorizontalHeaderLabels(heading);
    grid->setRowCount(model.RowCount());
    for (int row = 1; row <= model.RowCount(); ++row) {
        for (int column = 0; column < model.ColumnCount(); ++column) {
            const QString text = Q(model.Cell(row, column));
            QTableWidgetItem* item = grid->item(row - 1, column);
            // Rows or columns just added have no items yet. Existing items are reused and changed
            // only where the text differs.
            if (item == nullptr) {
                grid->setItem(row - 1, column, new QTableWidgetItem(text));
            } else if (item->text() != text) {
                item->setText(text);
            }
        }
    }
    // Selected 3 selects widget row 2. A value of 0 or one past the last row leaves the widget's
    // selection as it is.
    if (model.Selected() >= 1 && model.Selected() <= model.RowCount()) grid->selectRow(model.Selected() - 1);
}

void ShowPicture(QLabel* label, const Korvane::Picture& picture, Korvane::BoxSize box) {
    // A box of 0 by 0 still gives a label of 1 by 1.
    label->setFixedSize(std::max(box.width, 1), std::max(box.height, 1));
    if (picture.pixels.empty()) {
        label->clear();
    } else {
        label->setPixmap(QPixmap::fromImage(ToQImage(picture)));
    }
}

void AddRow(QFormLayout* form, const char* label, QWidget* widget) { form->addRow(label, widget); }

}  // namespace KorvaneQt
