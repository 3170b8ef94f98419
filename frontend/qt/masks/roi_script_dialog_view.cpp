#include "frontend/qt/masks/roi_script_dialog_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"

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
    auto* names = new QGridLayout;
    names->addWidget(new QLabel("source"), 0, 0);
    names->addWidget(source_, 0, 1);
    names->addWidget(new QLabel("destination"), 1, 0);
    names->addWidget(dest_, 1, 1);
    auto* origin = new QGroupBox("Origin");
    auto* originLayout = new QGridLayout(origin);
    originLayout->addWidget(new QLabel("X"), 0, 0);
    originLayout->addWidget(x_, 0, 1);
    originLayout->addWidget(new QLabel("Y"), 1, 0);
    originLayout->addWidget(y_, 1, 1);
    auto* size = new QGroupBox("Size");
    auto* sizeLayout = new QGridLayout(size);
    sizeLayout->addWidget(new QLabel("Height"), 0, 0);
    sizeLayout->addWidget(height_, 0, 1);
    sizeLayout->addWidget(new QLabel("Width"), 1, 0);
    sizeLayout->addWidget(width_, 1, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(origin);
    groups->addWidget(size);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
