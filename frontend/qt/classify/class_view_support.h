#pragma once
// What the class windows' views share: widgets bound to a model's texts (shown again on every
// refresh, without their change signals firing, and written back as the user types), grids
// shown from a TextGrid, pictures in a box of the model's size, and a labelled form.

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/classify/class_rules.h"
#include "frontend/core/classify/text_grid.h"
#include "frontend/core/config/controls.h"
#include "frontend/core/image/display_picture.h"

namespace KorvaneQt {

class ModelBindings {
public:
    using Get = std::function<std::string()>;
    using Set = std::function<void(const std::string&)>;

    // `afterEdit` runs after every text written back (the view refreshes there).
    explicit ModelBindings(std::function<void()> afterEdit) : afterEdit_(std::move(afterEdit)) {}

    // An edit named `name` showing `get`; typed text goes to `set`; none: read-only.
    QLineEdit* Edit(const char* name, Get get, Set set = {});
    // An edit over a text field the model lets the view write.
    QLineEdit* Edit(const char* name, std::string& field);
    // A combo box showing the model's items and selection; a chosen or typed text goes to `set`.
    QComboBox* Combo(const char* name, std::function<const Korvane::ComboBoxModel&()> get, Set set);
    // A grid of whole rows showing the model's grid; a clicked row (from 1) goes to `clicked`.
    QTableWidget* Grid(const char* name, std::function<const Korvane::TextGrid&()> get,
                       std::function<void(int)> clicked = {});
    // Shows every bound widget from the model.
    void Refresh();

private:
    std::function<void()> afterEdit_;
    std::vector<std::function<void()>> refreshers_;
};

// The grid's heading, rows and selection.
void ShowGrid(QTableWidget* grid, const Korvane::TextGrid& model);
// The picture drawn into the label, sized to the box; an empty picture leaves the label empty.
void ShowPicture(QLabel* label, const Korvane::Picture& picture, Korvane::BoxSize box);
// A form row: the label's text and the widget.
void AddRow(QFormLayout* form, const char* label, QWidget* widget);

}  // namespace KorvaneQt
