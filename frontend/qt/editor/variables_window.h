#pragma once
// The variables window ("Variables"): the server's script variables in a list, one entry
// shown as a value or as an index/value table, and Update, Remove, RemoveAll, Synchronise.
// The core's VarsWindow decides; this view shows it and forwards the buttons.

#include <QPointer>
#include <QWidget>

#include "frontend/core/editor/vars_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QPushButton;
class QTableWidget;

namespace KorvaneQt {

class VariablesWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the model: the window exists and its list is loaded. `home` is the main window's
    // MDI area the window lives in unless it stays on top, which it does from the start when
    // the options say so.
    VariablesWindow(Korvane::Shell& shell, Korvane::ScriptServer& server, Korvane::EditorState& state, QMdiArea* home,
                    bool stayOnTop);
    ~VariablesWindow() override;

    // Reloads the list (the scripts' synchronisation calls it).
    void Refresh();
    void UpdateClicked();
    void RemoveClicked();
    void RemoveAllClicked();
    void ShowSelected();

    Korvane::VarsWindow& Model() { return model_; }
    QListWidget* List() const { return list_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* ValueEdit() const { return value_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* UpdateButton() const { return update_; }
    QCheckBox* StayOnTopBox() const { return stayOnTop_; }
    // The widget that is moved on the screen: the MDI frame, or the window itself.
    QWidget* Frame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the model; the view's edits are read back into it before each action.
    void ShowModel();
    void ShowEntryPart();
    void ReadEdits();
    // Between a child of the main window and a window of its own that stays on top, at the
    // same place on the screen.
    void StayOnTop(bool on);

    Korvane::Shell& shell_;
    Korvane::VarsWindow model_;
    QListWidget* list_;
    QLineEdit* name_;
    QLabel* valueLabel_;
    QLineEdit* value_;
    QTableWidget* grid_;
    QPushButton* update_;
    QCheckBox* stayOnTop_;
    QPointer<QMdiArea> home_;
};

}  // namespace KorvaneQt
