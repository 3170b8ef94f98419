#pragma once
// The ROI dialog for scripts: a modal view of Korvane::RoiScriptDialog with the source and
// destination, the origin and the size of the region.

#include <QDialog>

#include "frontend/core/masks/roi_script_dialog.h"

class QLineEdit;
class QPushButton;

namespace KorvaneQt {

class RoiScriptDialogView : public QDialog {
    Q_OBJECT
public:
    RoiScriptDialogView(Korvane::TInitFile& ini, QWidget* parent = nullptr);
    Korvane::RoiScriptDialog& Model() { return dialog_; }
    bool ShowModal();

    QLineEdit* SourceEdit() const { return source_; }
    QLineEdit* DestEdit() const { return dest_; }
    QLineEdit* XEdit() const { return x_; }
    QLineEdit* YEdit() const { return y_; }
    QLineEdit* HeightEdit() const { return height_; }
    QLineEdit* WidthEdit() const { return width_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    Korvane::RoiScriptDialog dialog_;
    QLineEdit* source_;
    QLineEdit* dest_;
    QLineEdit* x_;
    QLineEdit* y_;
    QLineEdit* height_;
    QLineEdit* width_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace KorvaneQt
