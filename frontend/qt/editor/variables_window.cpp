/*
 * Puts a Korvane::VarsWindow model on the screen as a list with an edit area below it. The model
 * holds the state: a button handler calls it and then copies the result back into the widgets with
 * ShowModel(), and Update first hands it the typed name and value through ReadEdits(). The window
 * is either the inner widget of an MDI frame or a top-level window, and StayOnTop() moves it
 * between the two, so closing and placing go through Frame(). The model is opened in the
 * constructor before the first ShowModel().
 */
#include "frontend/qt/editor/variables_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <exception>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

VariablesWindow::VariablesWindow(Korvane::Shell& shell, Korvane::ScriptServer& server, Korvane::EditorState& state,
                                 QMdiArea* home, bool stayOnTop)
    : QWidget(nullptr), shell_(shell), model_(shell, server, state), list_(new QListWidget(this)),
      name_(new QLineEdit(this)), valueLabel_(new QLabel("Value", this)), value_(new QLineEdit(this)),
      grid_(new QTableWidget(this)), update_(new QPushButton("Update", this)),
      stayOnTop_(new QCheckBox("stay on top", this)), home_(home) {
    setWindowTitle("Variables");
    list_->setObjectName("variables");
    name_->setObjectName("name");
    value_->setObjectName("value");
    grid_->setObjectName("grid");
    grid_->setColumnCount(2);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    // This size applies to both columns, so column 0 is narrowed after it and column 1 keeps the
    // 800 pixels.
    grid_->horizontalHeader()->setDefaultSectionSize(800);
    grid_->setColumnWidth(0, 40);
    auto* remove = new QPushButton("Remove", this);
    auto* removeAll = new QPushButton("RemoveAll", this);
    auto* sync = new QPushButton("Synchronise", this);
    auto* close = new QPushButton("Close", this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0, 1, 6);
    layout->addWidget(new QLabel("Name", this), 1, 0);
    layout->addWidget(name_, 1, 1, 1, 5);
    layout->addWidget(valueLabel_, 2, 0);
    layout->addWidget(value_, 2, 1, 1, 5);
    layout->addWidget(grid_, 3, 0, 1, 6);
    layout->addWidget(update_, 4, 0);
    layout->addWidget(remove, 4, 1);
    layout->addWidget(removeAll, 4, 2);
    layout->addWidget(sync, 4, 3);
    layout->addWidget(stayOnTop_, 4, 4);
    layout->addWidget(close, 4, 5);
    connect(update_, &QPushButton::clicked, this, &VariablesWindow::UpdateClicked);
    connect(remove, &QPushButton::clicked, this, &VariablesWindow::RemoveClicked);
    connect(removeAll, &QPushButton::clicked, this, &VariablesWindow::RemoveAllClicked);
    connect(sync, &QPushButton::clicked, this, &VariablesWindow::Refresh);
    connect(close, &QPushButton::clicked, this, [this] { Frame()->close(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &VariablesWindow::ShowSelected);
    connect(stayOnTop_, &QCheckBox::toggled, this, &VariablesWindow::StayOnTop);
    model_.Open();
    ShowModel();
    // The area wraps this widget in a QMdiSubWindow, which StayOnTop() looks for. The box is
    // therefore set only afterwards; setting it to false emits no signal and leaves the window in
    // the area.
    if (home_ != nullptr) home_->addSubWindow(this);
    stayOnTop_->setChecked(stayOnTop);
}

QWidget* VariablesWindow::Frame() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame != nullptr ? static_cast<QWidget*>(frame) : this;
}

// Acts only when the wanted state differs from the present one, which it reads from the parent:
// with a frame the window is in the area, without one it stands alone.
void VariablesWindow::StayOnTop(bool on) {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (on && frame != nullptr) {
        // The frame's position counts from the area's viewport: (30, 20) in a viewport at (100,
        // 200) on the screen gives (130, 220).
        const QRect place(frame->mdiArea()->viewport()->mapToGlobal(frame->pos()), frame->size());
        // Takes this widget out of the frame first, or the frame's deletion would destroy it too.
        frame->setWidget(nullptr);
        frame->deleteLater();
        // Changing the parent hides the widget, so show() has to follow.
        setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        setGeometry(place);
        show();
    } else if (!on && frame == nullptr && home_ != nullptr) {
        // The frame's corner goes where the window's client area was, as it came.
        const QPoint place = home_->viewport()->mapFromGlobal(geometry().topLeft());
        const QSize size = geometry().size();
        // Position and size are read before this, because the flag change hides the window and the
        // new frame gives it another geometry.
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        QMdiSubWindow* child = home_->addSubWindow(this);
        child->move(place);
        child->resize(size);
        child->show();
    }
}

// Runs after closeEvent() too, so the model's Close() can be called twice.
VariablesWindow::~VariablesWindow() { model_.Close(); }

void VariablesWindow::closeEvent(QCloseEvent* event) {
    model_.Close();
    event->accept();
}

void VariablesWindow::ReadEdits() {
    model_.name = name_->text().toStdString();
    model_.value = value_->text().toStdString();
}

void VariablesWindow::ShowModel() {
    list_->clear();
    for (const auto& item : model_.items) list_->addItem(Q(item));
    ShowEntryPart();
}

// Fills both the value field and the table, then shows the one that model_.isArray selects. The
// table owns the new items, and setItem() deletes those they replace.
void VariablesWindow::ShowEntryPart() {
    name_->setText(Q(model_.name));
    value_->setText(Q(model_.value));
    update_->setEnabled(model_.updateEnabled);
    grid_->setVisible(model_.isArray);
    valueLabel_->setVisible(!model_.isArray);
    value_->setVisible(!model_.isArray);
    grid_->setRowCount(static_cast<int>(model_.grid.size()));
    for (int row = 0; row < static_cast<int>(model_.grid.size()); ++row) {
        grid_->setItem(row, 0, new QTableWidgetItem(Q(model_.grid[row].first)));
        grid_->setItem(row, 1, new QTableWidgetItem(Q(model_.grid[row].second)));
    }
}

void VariablesWindow::Refresh() {
    model_.Refresh();
    ShowModel();
}

void VariablesWindow::UpdateClicked() {
    ReadEdits();
    model_.Update();
    ShowModel();
}

void VariablesWindow::RemoveClicked() {
    // The row is -1 when nothing is selected, and it reaches the model like that.
    model_.Remove(list_->currentRow());
    ShowModel();
}

void VariablesWindow::RemoveAllClicked() {
    model_.RemoveAll();
    ShowModel();
}

void VariablesWindow::ShowSelected() {
    const int row = list_->currentRow();
    try {
        model_.ShowEntry(row);
    } catch (const std::exception& e) {
        shell_.MessageBox(e.what(), "Korvane");
    }
    // The list keeps its items; only the entry's part changes.
    ShowEntryPart();
    list_->setCurrentRow(row);
}

}  // namespace KorvaneQt
