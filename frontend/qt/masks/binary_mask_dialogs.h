/*
 * Each view holds its core dialog by value, and its private Do and Refresh keep the widgets in
 * line with it. A caller constructs a view, calls ShowModal, and can still read the outcome
 * through Model for as long as the view lives. The widget pointers are not owned by these classes
 * directly but by Qt's parent chain.
 */
#pragma once
// The binary morphology and rank operator dialogs: modal views of Korvane::BinMorphDialog and
// Korvane::RankDialog, each with a grid of set and clear cells.

#include <QDialog>

#include "frontend/core/masks/binmorph_dialog.h"
#include "frontend/core/masks/rank_dialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace KorvaneQt {

class MaskGrid;

// The source, destination, size and origin controls both dialogs have.
struct MaskControls {
    // The pointers are null until MakeControls fills them. Copying the struct copies no widgets,
    // since both copies point to the same ones.
    QLineEdit* source = nullptr;
    QLineEdit* dest = nullptr;
    QSpinBox* height = nullptr;
    QSpinBox* width = nullptr;
    QSpinBox* orgX = nullptr;
    QSpinBox* orgY = nullptr;
    QPushButton* clearAll = nullptr;
    QPushButton* setAll = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

class BinMorphDialogView : public QDialog {
    Q_OBJECT
public:
    BinMorphDialogView(Korvane::ToolDesktop& desktop, QWidget* parent = nullptr);
    Korvane::BinMorphDialog& Model() { return dialog_; }
    // True means that Ok closed the dialog, not that its step succeeded: after a reported failure
    // the dialog is accepted too.
    bool ShowModal();

    const MaskControls& Controls() const { return controls_; }
    QRadioButton* HitButton() const { return hit_; }
    QRadioButton* MissButton() const { return miss_; }
    QGroupBox* MaskBox() const { return maskBox_; }
    MaskGrid* Grid() const { return grid_; }

private:
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    // Exists before the constructor body runs, which the grid and the connections made there need,
    // as they take references to it.
    Korvane::BinMorphDialog dialog_;
    MaskControls controls_;
    QGroupBox* maskBox_;
    QGroupBox* groupBox_;
    QRadioButton* hit_;
    QRadioButton* miss_;
    MaskGrid* grid_;
};

class RankDialogView : public QDialog {
    Q_OBJECT
public:
    RankDialogView(Korvane::ToolDesktop& desktop, QWidget* parent = nullptr);
    Korvane::RankDialog& Model() { return dialog_; }
    bool ShowModal();

    const MaskControls& Controls() const { return controls_; }
    QComboBox* NameBox() const { return names_; }
    QComboBox* EdgeBox() const { return edge_; }
    QLabel* ExtraLabel() const { return extraLabel_; }
    QLineEdit* ExtraEdit() const { return extra_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    MaskGrid* Grid() const { return grid_; }

private:
    void Refresh();
    // The body is in the .cpp, which is enough because only code there calls this private
    // template.
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::RankDialog dialog_;
    MaskControls controls_;
    QComboBox* names_;
    QPushButton* add_;
    QPushButton* remove_;
    QComboBox* edge_;
    QLabel* extraLabel_;
    QLineEdit* extra_;
    MaskGrid* grid_;
};

}  // namespace KorvaneQt
