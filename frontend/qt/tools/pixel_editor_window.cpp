/*
 * Shows an editor's pixel values in a table and passes the user's scrolls, edits and clicks back
 * to it. Each action runs through ToolStep on editor_, and the editor calls Refresh to have its
 * state copied into the controls. While that copy runs, refreshing_ keeps the controls' own
 * signals from being taken for user input. The editor counts its header row and column as index 0
 * and the table does not count them, so indexes shift by one at each crossing.
 */
#include "frontend/qt/tools/pixel_editor_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// The editor receives its close and refresh callbacks before the controls exist, so neither may be
// called until this constructor has made them.
PixelEditorWindow::PixelEditorWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      editor_(desktop, [this] { close(); }, [this] { Refresh(); }) {
    setObjectName("EditImageForm");
    setWindowTitle(Korvane::PixelEditor::kCaption);
    grid_ = new QTableWidget;
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->verticalHeader()->setDefaultSectionSize(Korvane::PixelEditor::kRowHeight);
    grid_->verticalHeader()->setMinimumWidth(Korvane::PixelEditor::kHeaderColumnWidth);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    hBar_ = new QScrollBar(Qt::Horizontal);
    vBar_ = new QScrollBar(Qt::Vertical);
    widthEdit_ = new QLineEdit;
    widthEdit_->setMaximumWidth(60);
    done_ = new QPushButton("Done");
    auto* gridArea = new QGridLayout;
    gridArea->addWidget(grid_, 0, 0);
    gridArea->addWidget(vBar_, 0, 1);
    gridArea->addWidget(hBar_, 1, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("field width"));
    bottom->addWidget(widthEdit_);
    bottom->addWidget(done_);
    bottom->addWidget(StayOnTopBox());
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(gridArea, 1);
    layout->addLayout(bottom);
    resize(400, 400);

    // Refresh moves the bars one after the other; without the guard the first move would send the
    // editor a new position paired with the other bar's old one.
    const auto scrolled = [this] {
        if (!refreshing_) ToolStep(desktop_.GetShell(), [&] { editor_.ScrollTo(hBar_->value(), vBar_->value()); });
    };
    connect(hBar_, &QScrollBar::valueChanged, this, scrolled);
    connect(vBar_, &QScrollBar::valueChanged, this, scrolled);
    // textEdited comes from typing only, so the text Refresh writes does not return here. A new
    // column width changes the fit, hence FitArea.
    connect(widthEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        ToolStep(desktop_.GetShell(), [&] { editor_.ColumnWidthEdited(text.toStdString()); });
        FitArea();
    });
    // One "setpixel" per finished edit, with the text the edit ended with.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (refreshing_) return;
        // Table cell (0, 0) is the editor's cell (1, 1). Position and text are copied first
        // because a Refresh during the step can rewrite or delete the item.
        const int column = item->column() + 1, row = item->row() + 1;
        const std::string text = item->text().toStdString();
        ToolStep(desktop_.GetShell(), [&] { editor_.CellEdited(column, row, text); });
    });
    // The signal gives the row first, the editor takes the column first.
    connect(grid_, &QTableWidget::cellPressed, this,
            [this](int row, int column) { ToolStep(desktop_.GetShell(), [&] { editor_.GridPressed(column + 1, row + 1); }); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int column) { ToolStep(desktop_.GetShell(), [&] { editor_.GridPressed(column + 1, 0); }); });
    connect(grid_->verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int row) { ToolStep(desktop_.GetShell(), [&] { editor_.GridPressed(0, row + 1); }); });
    connect(done_, &QPushButton::clicked, this, [this] { ToolStep(desktop_.GetShell(), [&] { editor_.DoneClicked(); }); });
}

// The editor needs the size of the grid area before it starts, so the window is shown and measured
// first. It is measured again afterwards because filling the grid can change the size of its
// headers.
bool PixelEditorWindow::Start(Korvane::ImageWindowModel& window, bool stayOnTop) {
    {
        const QSignalBlocker quiet(StayOnTopBox());
        StayOnTopBox()->setChecked(stayOnTop);
    }
    grid_->hide();
    ShowAt(470, stayOnTop ? 45 : 15, stayOnTop);
    FitArea();
    if (!editor_.Start(window)) return false;
    FitArea();
    return true;
}

// The viewport leaves out the headers, but the editor's area includes them: a viewport of 340 by
// 300 with headers 50 wide and 20 high is reported as 390 by 320.
void PixelEditorWindow::FitArea() {
    grid_->horizontalHeader()->setDefaultSectionSize(editor_.ColumnWidth());
    editor_.SetGridArea(grid_->viewport()->width() + grid_->verticalHeader()->width(),
                        grid_->viewport()->height() + grid_->horizontalHeader()->height());
}

void PixelEditorWindow::resizeEvent(QResizeEvent* event) {
    ToolWindow::resizeEvent(event);
    FitArea();
}

void PixelEditorWindow::Refresh() {
    refreshing_ = true;
    setWindowTitle(Q(editor_.Caption()));
    grid_->setVisible(editor_.GridShown());
    grid_->setEnabled(!editor_.ReadOnly());
    // The counts include the header: 5 editor columns make 4 table columns, c running from 1 to 4
    // and stored at 0 to 3. A count of 0 gives -1, which is raised to 0 for the table and skips
    // the loops.
    const int columns = editor_.ColumnCount() - 1, rows = editor_.RowCount() - 1;
    grid_->setColumnCount(std::max(columns, 0));
    grid_->setRowCount(std::max(rows, 0));
    grid_->horizontalHeader()->setDefaultSectionSize(editor_.ColumnWidth());
    for (int c = 1; c <= columns; ++c) {
        grid_->setHorizontalHeaderItem(c - 1, new QTableWidgetItem(Q(editor_.CellText(c, 0))));
        grid_->setColumnWidth(c - 1, editor_.ColumnWidth());
    }
    for (int r = 1; r <= rows; ++r) {
        grid_->setVerticalHeaderItem(r - 1, new QTableWidgetItem(Q(editor_.CellText(0, r))));
        for (int c = 1; c <= columns; ++c) {
            // Existing items are reused; only cells that appeared when the table grew still lack
            // one.
            QTableWidgetItem* item = grid_->item(r - 1, c - 1);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                grid_->setItem(r - 1, c - 1, item);
            }
            item->setText(Q(editor_.CellText(c, r)));
        }
    }
    // A selection in the header, index 0, becomes -1, which leaves the table without a current
    // cell.
    grid_->setCurrentCell(editor_.SelectedRow() - 1, editor_.SelectedColumn() - 1);
    // Ranges go before values, since a bar clamps its value: with an old maximum of 99, a position
    // of 200 set first would end at 99.
    hBar_->setRange(0, editor_.MaxX());
    vBar_->setRange(0, editor_.MaxY());
    hBar_->setValue(editor_.ScrollX());
    vBar_->setValue(editor_.ScrollY());
    // A width still being typed is not overwritten.
    if (!widthEdit_->hasFocus()) widthEdit_->setText(Q(editor_.ColumnWidthText()));
    refreshing_ = false;
}

// The editor's close callback also arrives here through close(), so Close can run inside another
// editor call. If it throws, the error is shown and the window's closing goes on.
void PixelEditorWindow::closeEvent(QCloseEvent* event) {
    ToolStep(desktop_.GetShell(), [&] { editor_.Close(); });
    ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
