/*
 * Presents a blob analysis model as a form with its input settings on the left and its results on
 * the right. Most actions go through Do, which runs a model step and then redraws the whole form
 * from the model. Ticking a feature and typing a modifier go straight to the model with no redraw.
 * Filling the form can itself raise change signals, so Refresh sets a flag that keeps the feature
 * list from writing back. Arrow keys in the label grid are caught by an event filter and become
 * model steps too.
 */
#include "frontend/qt/tools/blob_analysis_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

BlobAnalysisToolWindow::BlobAnalysisToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement,
                                               QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      blobs_(desktop, [this] { close(); }, [this] { Refresh(); }) {
    setObjectName("BlobAnalysis2Form");
    grayGroup_ = new QGroupBox("Gray scale Image (2nd selected)");
    grayImage_ = new QLineEdit;
    grayImage_->setReadOnly(true);
    (new QHBoxLayout(grayGroup_))->addWidget(grayImage_);

    auto* tools = new QGroupBox("Analyse tools");
    features_ = new QListWidget;
    features_->setFixedWidth(170);
    auto* setAll = new QPushButton("SetAll");
    auto* clearAll = new QPushButton("ClearAll");
    // In a group box title a single ampersand marks a shortcut key, so the doubled one is shown as
    // one: the title ends in "(&$tab)".
    auto* modifierGroup = new QGroupBox("Optional modfier (&&$tab)");
    modifier_ = new QLineEdit;
    (new QHBoxLayout(modifierGroup))->addWidget(modifier_);
    auto* toolsLayout = new QGridLayout(tools);
    toolsLayout->addWidget(features_, 0, 0, 1, 2);
    toolsLayout->addWidget(setAll, 1, 0);
    toolsLayout->addWidget(clearAll, 1, 1);
    toolsLayout->addWidget(modifierGroup, 2, 0, 1, 2);

    auto* sortGroup = new QGroupBox("Sort results");
    sort_ = new QComboBox;
    sortOn_ = new QComboBox;
    xory_ = new QComboBox;
    auto* sortLayout = new QGridLayout(sortGroup);
    sortLayout->addWidget(new QLabel("sort"), 0, 0);
    sortLayout->addWidget(sort_, 0, 1);
    sortLayout->addWidget(new QLabel("on"), 1, 0);
    sortLayout->addWidget(sortOn_, 1, 1);
    sortLayout->addWidget(new QLabel("XorY"), 2, 0);
    sortLayout->addWidget(xory_, 2, 1);
    analyse_ = new QPushButton("Analyse");

    results_ = new QGroupBox("Results");
    labels_ = new QTableWidget(0, 1);
    labels_->setHorizontalHeaderLabels({"Label"});
    labels_->setColumnWidth(0, 44);
    labels_->setFixedWidth(44 + 30);
    labels_->verticalHeader()->hide();
    labels_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    labels_->setSelectionBehavior(QAbstractItemView::SelectRows);
    labels_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table handles the arrow keys itself, so the filter has to see them before the table
    // does.
    labels_->installEventFilter(this);
    details_ = new QTableWidget(0, 2);
    details_->setHorizontalHeaderLabels({"Analyse tool", "Result"});
    details_->setColumnWidth(0, 100);
    details_->setColumnWidth(1, 138);
    details_->setFixedWidth(100 + 138 + 4);
    details_->verticalHeader()->hide();
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nrOfBlobs_ = new QLineEdit;
    nrOfBlobs_->setReadOnly(true);
    toFile_ = new QPushButton("To csv file");
    auto* resultsLayout = new QGridLayout(results_);
    resultsLayout->addWidget(labels_, 0, 0, 3, 1);
    resultsLayout->addWidget(details_, 0, 1, 1, 2);
    resultsLayout->addWidget(new QLabel("Nr of blobs"), 1, 1);
    resultsLayout->addWidget(nrOfBlobs_, 1, 2);
    resultsLayout->addWidget(toFile_, 2, 1, 1, 2);

    done_ = new QPushButton("Done");
    auto* left = new QVBoxLayout;
    left->addWidget(grayGroup_);
    left->addWidget(tools);
    left->addWidget(sortGroup);
    left->addWidget(analyse_);
    auto* right = new QVBoxLayout;
    right->addWidget(results_, 1);
    auto* bottom = EndsLayout(StayOnTopBox(), done_);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    resize(560, 420);

    // itemChanged fires for changes made by code as well, so refreshing_ keeps the filling of the
    // list out of the model. The list row is used as the feature's index, so both must keep the
    // same order.
    connect(features_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing_) blobs_.FeatureChecked(static_cast<std::size_t>(features_->row(item)), item->checkState() == Qt::Checked);
    });
    connect(setAll, &QPushButton::clicked, this, [this] { Do([&] { blobs_.SetAllClicked(); }); });
    connect(clearAll, &QPushButton::clicked, this, [this] { Do([&] { blobs_.ClearAllClicked(); }); });
    // textEdited reports typing and not setText, so the text written by Refresh does not come back
    // here.
    connect(modifier_, &QLineEdit::textEdited, this, [this](const QString& t) { blobs_.ModifierEdited(t.toStdString()); });
    // textActivated reports a choice by the user and not a change by code, so the combo boxes can
    // be filled in Refresh without starting another step.
    connect(sort_, &QComboBox::textActivated, this, [this](const QString& t) { Do([&] { blobs_.SortChosen(t.toStdString()); }); });
    connect(sortOn_, &QComboBox::textActivated, this,
            [this](const QString& t) { Do([&] { blobs_.SortOnChosen(t.toStdString()); }); });
    connect(xory_, &QComboBox::textActivated, this, [this](const QString& t) { Do([&] { blobs_.XOrYChosen(t.toStdString()); }); });
    connect(analyse_, &QPushButton::clicked, this, [this] { Do([&] { blobs_.AnalyseClicked(); }); });
    connect(toFile_, &QPushButton::clicked, this, [this] { Do([&] { blobs_.ToFileClicked(); }); });
    connect(labels_, &QTableWidget::cellPressed, this,
            [this](int row, int) { Do([&] { blobs_.LabelRowClicked(row + 1); }); });
    connect(done_, &QPushButton::clicked, this, [this] { Do([&] { blobs_.DoneClicked(); }); });
}

// Redraws the whole form after a step, so a handler need not know which fields the step changed.
// The template can be defined here because it is private and its callers are in this file.
template <class Step>
void BlobAnalysisToolWindow::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool BlobAnalysisToolWindow::Start(Korvane::ImageWindowModel& window, bool grayScale, bool stayOnTop) {
    {
        const QSignalBlocker quiet(StayOnTopBox());
        StayOnTopBox()->setChecked(stayOnTop);
    }
    // A refusal by the model leaves the form unrefreshed and unshown.
    if (!blobs_.Start(window, grayScale)) return false;
    grayGroup_->setEnabled(grayScale);
    grayImage_->setEnabled(grayScale);
    // Comes before Refresh so that what it changes in the model is part of the first display.
    blobs_.SortChanged();
    Refresh();
    ShowAt(400, stayOnTop ? 45 : 15, stayOnTop);
    return true;
}

void BlobAnalysisToolWindow::Refresh() {
    // Set for the whole refill and cleared as the last step. An early return added in between
    // would leave the feature list deaf to the user's ticks.
    refreshing_ = true;
    setWindowTitle(Q(blobs_.Caption()));
    grayImage_->setText(Q(blobs_.GrayImageName()));
    ShowCheckList(features_, blobs_.Features());
    ShowCombo(sort_, blobs_.Sort());
    ShowCombo(sortOn_, blobs_.SortOn());
    ShowCombo(xory_, blobs_.XOrY());
    // setText moves the cursor to the end, so the text is replaced only when it differs from the
    // model's. Otherwise a refresh would disturb an edit in progress.
    if (modifier_->text() != Q(blobs_.Modifier())) modifier_->setText(Q(blobs_.Modifier()));
    results_->setEnabled(blobs_.ResultsEnabled());
    results_->setTitle(Q(blobs_.ResultsCaption()));
    const auto& labels = blobs_.Labels();
    // Rows must exist before setItem can fill them. Setting the count also drops the surplus rows
    // of a longer earlier result.
    labels_->setRowCount(static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(labels[i])));
    }
    // The model's row counts from 1: a value of 3 selects grid row 2. A value below 1 leaves the
    // grid's current cell as it is.
    if (blobs_.SelectedRow() >= 1) labels_->setCurrentCell(blobs_.SelectedRow() - 1, 0);
    const auto& details = blobs_.Details();
    details_->setRowCount(static_cast<int>(details.size()));
    for (std::size_t i = 0; i < details.size(); ++i) {
        details_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(details[i].first)));
        details_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(details[i].second)));
    }
    nrOfBlobs_->setText(Q(blobs_.NrOfBlobs()));
    refreshing_ = false;
}

// The details follow the arrow keys of the label grid.
bool BlobAnalysisToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labels_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Turned into the model's counting from 1: the third row gives 3. With no current cell
        // currentRow() is -1, so the model gets 0.
        const int row = labels_->currentRow() + 1;
        if (key == Qt::Key_Up) Do([&] { blobs_.UpPressed(row); });
        if (key == Qt::Key_Down) Do([&] { blobs_.DownPressed(row); });
        // The key is consumed, because Refresh has already placed the current cell from the
        // model's SelectedRow(). Passed on, it would make the grid move the cell once more.
        if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
    }
    return ToolWindow::eventFilter(watched, event);
}

void BlobAnalysisToolWindow::closeEvent(QCloseEvent* event) {
    // The model is closed first, while the window and its widgets still exist.
    blobs_.Close();
    ToolWindow::closeEvent(event);
}


BlobAnalysisToolWindow::~BlobAnalysisToolWindow() {
    // The grid is still alive here. Qt deletes child widgets in the QWidget destructor, which runs
    // after this body and after the members are destroyed.
    labels_->removeEventFilter(this);
}

}  // namespace KorvaneQt
