/*
 * Lets the user edit a region's names, origin and size and confirm or cancel it, with the tool
 * holding the values. Spin box changes and button clicks go through Do, which runs the tool's step
 * and then copies the tool's state back into the controls. The tool can also ask for that copy
 * itself, or for the window to close, through its callbacks.
 */
#include "frontend/qt/tools/roi_tool_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

RoiToolWindow::RoiToolWindow(Korvane::ToolDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      desktop_(desktop),
      tool_(desktop, [this] { close(); }) {
    setObjectName("ROIForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Korvane::RoiTool::kCaption);
    tool_.OnChanged([this] { Refresh(); });
    source_ = new QLineEdit;
    dest_ = new QLineEdit;
    x_ = new QSpinBox;
    y_ = new QSpinBox;
    height_ = new QSpinBox;
    width_ = new QSpinBox;
    ok_ = new QPushButton("Ok");
    cancel_ = new QPushButton("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NamesLayout(source_, dest_));
    layout->addLayout(RegionLayout(x_, y_, height_, width_));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(source_, &QLineEdit::textEdited, this, [this](const QString& t) { tool_.SetSource(t.toStdString()); });
    connect(dest_, &QLineEdit::textEdited, this, [this](const QString& t) { tool_.SetDest(t.toStdString()); });
    connect(x_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { tool_.XEdited(v); }); });
    connect(y_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { tool_.YEdited(v); }); });
    connect(height_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { tool_.HeightEdited(v); }); });
    connect(width_, &QSpinBox::valueChanged, this, [this](int v) { Do([&] { tool_.WidthEdited(v); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { Do([&] { tool_.OkClicked(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Do([&] { tool_.CancelClicked(); }); });
}

template <class Step>
void RoiToolWindow::Do(Step&& step) {
    // Refresh follows a failed step too, so the controls return to what the tool holds. If the
    // step closed the window, Qt deletes it later from the event loop, and Refresh still has its
    // controls.
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool RoiToolWindow::Start() {
    if (!tool_.Start()) return false;
    tool_.Show();
    Refresh();
    show();
    return true;
}

void RoiToolWindow::Refresh() {
    // ShowSpin blocks the spin boxes itself. The names are set only when they differ, because
    // setText moves the cursor to the end while the user types.
    const QSignalBlocker b1(source_), b2(dest_);
    if (source_->text() != Q(tool_.Source())) source_->setText(Q(tool_.Source()));
    if (dest_->text() != Q(tool_.Dest())) dest_->setText(Q(tool_.Dest()));
    ShowSpin(x_, tool_.X());
    ShowSpin(y_, tool_.Y());
    ShowSpin(height_, tool_.Height());
    ShowSpin(width_, tool_.Width());
}

// The tool's close callback calls close() and so also comes here, possibly from inside one of the
// tool's own calls.
void RoiToolWindow::closeEvent(QCloseEvent* event) {
    tool_.Close();
    QWidget::closeEvent(event);
}

}  // namespace KorvaneQt
