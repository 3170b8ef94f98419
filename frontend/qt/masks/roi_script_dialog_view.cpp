/*
 * Carries six texts between a modal form's edits and dialog_. ShowModal loads the edits from
 * dialog_ and blocks in exec; the Ok handler writes them back before accepting, while Cancel
 * discards what was typed.
 */
#include "frontend/qt/masks/roi_script_dialog_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

RoiScriptDialogView::RoiScriptDialogView(Korvane::TInitFile& ini, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), dialog_(ini) {
    setObjectName("ROIScriptForm");
    setWindowTitle("ROI");
    source_ = new QLineEdit;
    dest_ = new QLineEdit;
    x_ = new QLineEdit;
    y_ = new QLineEdit;
    height_ = new QLineEdit;
    width_ = new QLineEdit;
    ok_ = new QPushButton("Ok");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NamesLayout(source_, dest_));
    layout->addLayout(RegionLayout(x_, y_, height_, width_));
    layout->addLayout(EndsLayout(ok_, cancel_));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // All six texts must be in dialog_ before OkClicked acts on them. accept() comes last: it ends
    // the exec() in ShowModal, which then returns true.
    connect(ok_, &QPushButton::clicked, this, [this] {
        dialog_.SetSource(source_->text().toStdString());
        dialog_.SetDest(dest_->text().toStdString());
        dialog_.SetX(x_->text().toStdString());
        dialog_.SetY(y_->text().toStdString());
        dialog_.SetHeight(height_->text().toStdString());
        dialog_.SetWidth(width_->text().toStdString());
        dialog_.OkClicked();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool RoiScriptDialogView::ShowModal() {
    // Show must precede the reads, so the edits present the values it leaves in dialog_. Text left
    // over from an earlier, cancelled call is overwritten here.
    dialog_.Show();
    source_->setText(Q(dialog_.Source()));
    dest_->setText(Q(dialog_.Dest()));
    x_->setText(Q(dialog_.X()));
    y_->setText(Q(dialog_.Y()));
    height_->setText(Q(dialog_.Height()));
    width_->setText(Q(dialog_.Width()));
    return exec() == QDialog::Accepted;
}

}  // namespace KorvaneQt
