#pragma once
// The parameter dialog: one modal window filled with a row per parameter of a ParamForm
// (spin edit, edit box with an optional locator button, combo box, check list box), emptied
// again after every showing. On OK the rows take what the user entered.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/dialogs/param_form.h"

class QLabel;
class QPushButton;

namespace KorvaneQt {

class ParamDialog : public QDialog, public Korvane::ParamViews {
    Q_OBJECT
public:
    // The value of a widget tool element of the active image window, "" when it has none.
    using Locate = std::function<std::string(const std::string&)>;

    explicit ParamDialog(QWidget* parent = nullptr);

    bool ShowModal(Korvane::ParamForm& form) override;
    // Where the locator buttons of edit boxes fetch their value; without it they are hidden.
    void SetLocate(Locate locate) { locate_ = std::move(locate); }

    // While shown: row r's input (QSpinBox, QLineEdit, QComboBox or QListWidget) and label.
    QWidget* RowControl(std::size_t r) const { return r < rows_.size() ? rows_[r].control : nullptr; }
    QLabel* RowLabel(std::size_t r) const { return r < rows_.size() ? rows_[r].label : nullptr; }
    QWidget* RowLocator(std::size_t r) const { return r < rows_.size() ? rows_[r].locator : nullptr; }
    std::size_t RowCount() const { return rows_.size(); }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    int HelpContext() const { return helpContext_; }

signals:
    // F1 while shown: the help topic of the form's section.
    void helpRequested(int helpContext);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct RowWidgets {
        QLabel* label = nullptr;
        QWidget* control = nullptr;
        QWidget* locator = nullptr;
    };
    void AddRow(Korvane::ParamRow& row, int top);
    void ReadRows(Korvane::ParamForm& form) const;
    void ClearRows();

    QPushButton* ok_;
    QPushButton* cancel_;
    std::vector<RowWidgets> rows_;
    Locate locate_;
    int helpContext_ = 0;
};

}  // namespace KorvaneQt
