#pragma once
// The camera set-up dialog's parameter rows, made at run time from the model's rows: in the
// group box "Parameters", row r at top 25 r with its name label, and a slider with an edit, a
// combo box or a "one push" button, and its range or info label. The box grows by 25 a row
// inside a panel of fixed height whose vertical scroll bar moves it. Changes go to the model;
// a row the model cannot show is disabled.

#include <QWidget>
#include <functional>
#include <vector>

#include "frontend/core/cameras/camera_setup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace KorvaneQt {

class ParamRowsView : public QWidget {
    Q_OBJECT
public:
    // `step` runs a step of the dialog's rules (its failures shown), then refreshes the dialog.
    ParamRowsView(Korvane::CameraSetup& dialog, std::function<void(const std::function<void()>&)> step,
                  QWidget* parent = nullptr);

    // Makes the controls anew when the model's rows were built or cleared since, then shows
    // every row's values.
    void Sync();

    QGroupBox* SettingsBox() const { return box_; }
    QScrollBar* ScrollBar() const { return scroll_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The controls of row `row` (from 0); the ones the row's kind has not are null.
    struct Row {
        QLabel* name = nullptr;
        QLabel* range = nullptr;
        QLineEdit* edit = nullptr;
        QScrollBar* slider = nullptr;
        QComboBox* combo = nullptr;
        QPushButton* push = nullptr;
    };
    const Row& RowControls(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    static constexpr int kRowHeight = 25;
    static constexpr int kPanelHeight = 200;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void ShowValues();
    void Layout();
    int IndexOf(QObject* control) const;

    Korvane::CameraSetup& dialog_;
    std::function<void(const std::function<void()>&)> step_;
    QGroupBox* box_;
    QScrollBar* scroll_;
    std::vector<Row> rows_;
    int built_ = -1;
    bool quiet_ = false;
};

}  // namespace KorvaneQt
