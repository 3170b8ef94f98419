/*
 * Builds the convolution dialog and ties its widgets to the core object dialog_, which holds the
 * state. A change of size, origin, divisor, edge or cell goes through Do, which runs the step and
 * then refreshes the widgets from the model, as one edit may affect others. Source and destination
 * names are only stored. Ok runs its step outside Do, because the dialog closes straight after and
 * needs no refresh.
 */
#include "frontend/qt/masks/convolution_dialog_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/qt/masks/mask_dialog_parts.h"
#include "frontend/qt/masks/mask_grid.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

ConvolutionDialogView::ConvolutionDialogView(Korvane::ToolDesktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), desktop_(desktop), dialog_(desktop) {
    setObjectName("ConvolutionForm");
    setWindowTitle(Korvane::ConvolutionDialog::kCaption);
    source_ = new QLineEdit;
    dest_ = new QLineEdit;
    names_ = MakeNameBox();
    add_ = new QPushButton("Add");
    remove_ = new QPushButton("Remove");
    height_ = new QSpinBox;
    width_ = new QSpinBox;
    orgX_ = new QSpinBox;
    orgY_ = new QSpinBox;
    divisor_ = new QLineEdit;
    edge_ = new QComboBox;
    MaskGridSource source;
    // Leaving set empty puts the grid in text mode: headers and cells both come from Cell, with
    // row 0 and column 0 as the headers, and a typed value returns through edited. A commit in the
    // top left cell arrives as (1, 1).
    source.columns = [this] { return dialog_.GridColumns(); };
    source.rows = [this] { return dialog_.GridRows(); };
    source.text = [this](int c, int r) { return dialog_.Cell(c, r); };
    source.edited = [this](int c, int r, const std::string& text) { Do([&] { dialog_.CellEdited(c, r, text); }); };
    // The source is moved from and must not be used below. The width of 40 lasts only until the
    // first Refresh, which sets the model's ColumnWidth.
    grid_ = new MaskGrid(std::move(source), 40);
    ok_ = new QPushButton("Ok");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel");

    auto* mask = new QGroupBox("Mask");
    auto* maskLayout = new QGridLayout(mask);
    maskLayout->addWidget(names_, 0, 0, 1, 2);
    maskLayout->addWidget(add_, 0, 2);
    maskLayout->addWidget(remove_, 0, 3);
    maskLayout->addWidget(new QLabel("Height"), 1, 0);
    maskLayout->addWidget(height_, 1, 1);
    maskLayout->addWidget(new QLabel("Width"), 1, 2);
    maskLayout->addWidget(width_, 1, 3);
    maskLayout->addWidget(new QLabel("OrgX"), 2, 0);
    maskLayout->addWidget(orgX_, 2, 1);
    maskLayout->addWidget(new QLabel("OrgY"), 2, 2);
    maskLayout->addWidget(orgY_, 2, 3);
    maskLayout->addWidget(new QLabel(" Divisor"), 3, 0);
    maskLayout->addWidget(divisor_, 3, 1);
    maskLayout->addWidget(new QLabel("Edge"), 3, 2);
    maskLayout->addWidget(edge_, 3, 3);
    maskLayout->addWidget(grid_, 4, 0, 1, 4);
    // Only the grid's row stretches, so the rows of controls keep their height when the dialog
    // grows.
    maskLayout->setRowStretch(4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NamesLayout(source_, dest_));
    layout->addWidget(mask, 1);
    layout->addLayout(EndsLayout(ok_, cancel_));
    resize(380, 420);

    connect(source_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.SetSource(t.toStdString()); });
    connect(dest_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.SetDest(t.toStdString()); });
    ConnectLibrary(*this, names_, add_, remove_, dialog_, [this](auto step) { Do(step); });
    connect(height_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { dialog_.HeightEdited(v); }); });
    connect(width_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { dialog_.WidthEdited(v); }); });
    connect(orgX_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { dialog_.OrgXEdited(v); }); });
    connect(orgY_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { dialog_.OrgYEdited(v); }); });
    // Unlike the two names above, the divisor runs a full step for each keystroke, so Refresh
    // happens while the user is still typing in this field.
    connect(divisor_, &QLineEdit::textEdited, this, [this](const QString& t) { Do([&] { dialog_.DivisorEdited(t.toStdString()); }); });
    connect(edge_, &QComboBox::activated, this, [this](int index) { Do([&] { dialog_.EdgeSelected(index); }); });
    ConnectOk(*this, ok_, desktop_, [this] { dialog_.OkClicked(); });
    // Cancel skips OkClicked and makes ShowModal return false; it does not take back edits that
    // dialog_ has already received.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

template <class Step>
void ConvolutionDialogView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool ConvolutionDialogView::ShowModal() {
    Do([&] { dialog_.Show(); });
    PlaceTopRight(*this, 10);
    return exec() == QDialog::Accepted;
}

void ConvolutionDialogView::Refresh() {
    const QSignalBlocker b1(source_), b2(dest_), b3(divisor_);
    if (source_->text() != Q(dialog_.Source())) source_->setText(Q(dialog_.Source()));
    if (dest_->text() != Q(dialog_.Dest())) dest_->setText(Q(dialog_.Dest()));
    // While the model holds just what was typed, nothing is set and the cursor stays in place. An
    // unconditional setText would throw it to the end after each keystroke.
    if (divisor_->text() != Q(dialog_.Divisor())) divisor_->setText(Q(dialog_.Divisor()));
    ShowNames(names_, dialog_.Names());
    ShowSpin(height_, dialog_.Height());
    ShowSpin(width_, dialog_.Width());
    ShowSpin(orgX_, dialog_.OrgX());
    ShowSpin(orgY_, dialog_.OrgY());
    ShowCombo(edge_, dialog_.Edge());
    grid_->SetColumnWidth(dialog_.ColumnWidth());
    grid_->Refresh();
}

}  // namespace KorvaneQt
