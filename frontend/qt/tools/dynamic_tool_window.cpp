/*
 * Shows a form whose parameter rows are created at run time from the rows of the model. Choosing a
 * tool or pressing Start runs a step through Do, after which Build deletes the old controls and
 * makes new ones. When a control loses the focus, the event filter copies the control values into
 * the model with ReadRows and runs the tool, leaving the controls in place. Row i of the model and
 * entry i of controls_ belong together, and reading back depends on that. Positions are computed
 * by hand on a grid, since the form has no layout.
 */
#include "frontend/qt/tools/dynamic_tool_window.h"

#include <QComboBox>
#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "frontend/qt/dialogs/clamping_spin_box.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

namespace {
// Grid row n starts at y = 25 * n. Ordinary controls are 4 pixels lower than a step, which leaves
// a gap between rows.
constexpr int kRowPixels = 25;
}  // namespace

DynamicToolWindow::DynamicToolWindow(Korvane::ToolDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), desktop_(desktop), tool_(desktop) {
    setObjectName("DynamicToolForm");
    // close() also deletes the window, so it must be created with new and not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Korvane::DynamicTool::kCaption);
    toolLabel_ = new QLabel("tool", this);
    toolBox_ = new QComboBox(this);
    start_ = new QPushButton("Start", this);
    done_ = new QPushButton("Done", this);
    toolLabel_->setGeometry(10, 0, 100, 21);
    toolBox_->setGeometry(120, 0, 150, 21);
    connect(toolBox_, &QComboBox::textActivated, this, [this](const QString& tool) {
        Do([&] { tool_.ToolChosen(tool.toStdString()); });
    });
    connect(start_, &QPushButton::clicked, this, [this] { Do([&] { tool_.StartClicked(); }); });
    connect(done_, &QPushButton::clicked, this, [this] {
        // Does not go through Do, which would rebuild the rows of a window about to close.
        tool_.DoneClicked();
        close();
    });
    // Places the buttons and sets the window size before a tool has been chosen.
    Rows();
}

void DynamicToolWindow::Start(const Korvane::ImageWindowModel& window) {
    tool_.Start(window);
    ShowCombo(toolBox_, tool_.Tools());
    show();
    raise();
}

template <class Step>
void DynamicToolWindow::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Build();
}

// The rows as the model holds them now, made afresh.
void DynamicToolWindow::Build() {
    // Forgotten first: a control that loses the focus as it goes runs nothing.
    std::vector<QWidget*> oldControls;
    std::vector<QLabel*> oldLabels;
    oldControls.swap(controls_);
    oldLabels.swap(labels_);
    // Deleting the focused control can send FocusOut to the filter, which then finds controls_
    // empty and neither reads the rows nor runs the tool.
    for (QWidget* w : oldControls) delete w;
    for (QLabel* l : oldLabels) delete l;
    // Row 0 is taken by the tool choice.
    int gridRow = 1;
    for (Korvane::ParamRow& row : tool_.Rows()) {
        auto* label = new QLabel(Q(row.label), this);
        label->setGeometry(10, kRowPixels * gridRow, 150, kRowPixels - 4);
        QWidget* control = nullptr;
        int height = kRowPixels - 4;
        switch (row.kind) {
            case Korvane::ParamKind::SpinEdit:
                control = new ClampingSpinBox(row, this);
                break;
            case Korvane::ParamKind::EditBox:
                control = new QLineEdit(Q(row.text), this);
                break;
            case Korvane::ParamKind::ComboBox: {
                auto* combo = new QComboBox(this);
                combo->setEditable(true);
                for (const auto& item : row.items) combo->addItem(Q(item));
                combo->setCurrentText(Q(row.text));
                control = combo;
                break;
            }
            case Korvane::ParamKind::CheckListBox: {
                auto* list = new QListWidget(this);
                Korvane::CheckListBoxModel model;
                model.items = row.items;
                model.checked = row.checked;
                ShowCheckList(list, model);
                // Four grid steps less the gap, 25 * 4 - 4 = 96 pixels.
                height = kRowPixels * 4 - 4;
                control = list;
                break;
            }
        }
        control->setGeometry(120, kRowPixels * gridRow, 150, height);
        control->installEventFilter(this);
        // Child widgets added to a window already on screen stay hidden until they are shown
        // explicitly.
        label->show();
        control->show();
        labels_.push_back(label);
        controls_.push_back(control);
        gridRow += row.Height();
    }
    Rows();
}

// The buttons below the last row, the window as high as the rows need.
void DynamicToolWindow::Rows() {
    start_->setEnabled(tool_.StartEnabled());
    // Example: with RowCount() 3 the buttons go to 25 * 4 + 10 = 110 and the window is 140 high;
    // with no rows it is 35 and 65.
    const int top = kRowPixels * (tool_.RowCount() + 1) + 10;
    done_->setGeometry(190, top, 75, 25);
    start_->setGeometry(100, top, 75, 25);
    setFixedSize(290, top + 30);
}

void DynamicToolWindow::ReadRows() {
    auto& rows = tool_.Rows();
    for (std::size_t i = 0; i < rows.size() && i < controls_.size(); ++i) {
        Korvane::ParamRow& row = rows[i];
        switch (row.kind) {
            case Korvane::ParamKind::SpinEdit: {
                // The casts here rely on Build having picked the widget class by the same
                // row.kind, so a new kind must be added to both switches.
                auto* spin = static_cast<QSpinBox*>(controls_[i]);
                // The filter sees FocusOut before the spin box does, so typed text may not be its
                // value yet; this makes it so.
                spin->interpretText();
                tool_.SpinEdited(i, spin->value());
                break;
            }
            case Korvane::ParamKind::EditBox:
                row.text = static_cast<QLineEdit*>(controls_[i])->text().toStdString();
                break;
            case Korvane::ParamKind::ComboBox:
                row.text = static_cast<QComboBox*>(controls_[i])->currentText().toStdString();
                break;
            case Korvane::ParamKind::CheckListBox: {
                auto* list = static_cast<QListWidget*>(controls_[i]);
                for (int k = 0; k < list->count() && static_cast<std::size_t>(k) < row.checked.size(); ++k) {
                    row.checked[static_cast<std::size_t>(k)] = list->item(k)->checkState() == Qt::Checked;
                }
                break;
            }
        }
    }
}

// Leaving a parameter's control runs the tool with the values shown.
bool DynamicToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut &&
        std::find(controls_.begin(), controls_.end(), watched) != controls_.end()) {
        ReadRows();
        // Calls ToolStep and not Do: Build would delete the control whose event is still being
        // delivered.
        ToolStep(desktop_.GetShell(), [&] { tool_.Run(); });
    }
    return QWidget::eventFilter(watched, event);
}


DynamicToolWindow::~DynamicToolWindow() {
    // The child controls are deleted later, by the QWidget destructor, so they are still valid
    // here.
    for (QWidget* control : controls_) control->removeEventFilter(this);
    controls_.clear();
}

}  // namespace KorvaneQt
