#pragma once
// The convolution dialog: a modal view of Korvane::ConvolutionDialog with the source and
// destination, the named masks, the mask's size, origin, divisor and edge, and its grid of
// values.

#include <QDialog>

#include "frontend/core/masks/convolution_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace KorvaneQt {

class MaskGrid;

class ConvolutionDialogView : public QDialog {
    Q_OBJECT
public:
    ConvolutionDialogView(Korvane::ToolDesktop& desktop, QWidget* parent = nullptr);

    Korvane::ConvolutionDialog& Model() { return dialog_; }
    // Shows the dialog modally: its settings (and the line set) are read first. True after Ok.
    bool ShowModal();

    QLineEdit* SourceEdit() const { return source_; }
    QLineEdit* DestEdit() const { return dest_; }
    QComboBox* NameBox() const { return names_; }
    QSpinBox* HeightEdit() const { return height_; }
    QSpinBox* WidthEdit() const { return width_; }
    QSpinBox* OrgXEdit() const { return orgX_; }
    QSpinBox* OrgYEdit() const { return orgY_; }
    QLineEdit* DivisorEdit() const { return divisor_; }
    QComboBox* EdgeBox() const { return edge_; }
    MaskGrid* Grid() const { return grid_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::ConvolutionDialog dialog_;
    QLineEdit* source_;
    QLineEdit* dest_;
    QComboBox* names_;
    QPushButton* add_;
    QPushButton* remove_;
    QSpinBox* height_;
    QSpinBox* width_;
    QSpinBox* orgX_;
    QSpinBox* orgY_;
    QLineEdit* divisor_;
    QComboBox* edge_;
    MaskGrid* grid_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace KorvaneQt
