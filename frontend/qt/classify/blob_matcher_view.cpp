/*
 * Shows a Korvane::BlobMatcherWindow as five tabs: Create, Patterns, Evaluate, Match and Find.
 * Each page function builds its widgets and ties them to the matcher with small functions, kept
 * through bind_ for texts, lists and tables and in enabled_ for the enabled state. User actions
 * call the matcher, most buttons by way of Do, and Refresh then reads everything back from it, so
 * the matcher holds the state and the widgets only mirror it. The matcher can also ask for a
 * refresh itself through the callback it gets in the constructor, and refreshing_ stops these
 * paths from running into each other.
 */
#include "frontend/qt/classify/blob_matcher_view.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

using Angle = Korvane::BlobMatcherWindow::Angle;
using AngleTab = Korvane::BlobMatcherWindow::AngleTab;

BlobMatcherView::BlobMatcherView(Korvane::ClassDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      matcher_(desktop, [this] { Refresh(); }),
      bind_([this] { Refresh(); }) {
    setObjectName("BlobMatchForm");
    tabs_ = new QTabWidget;
    tabs_->setObjectName("PageControl1");
    // The pages must be added in the order of the Tab enumeration, because a page's index is cast
    // to a Tab when the user switches and back to an index in Refresh.
    tabs_->addTab(CreatePage(), "Create");
    tabs_->addTab(PatternsPage(), "Patterns");
    tabs_->addTab(EvaluatePage(), "Evaluate");
    tabs_->addTab(MatchPage(), "Match");
    tabs_->addTab(FindPage(), "Find");
    // Connected after the pages are in, so the change of current tab caused by adding the first
    // one isn't reported to the matcher. Changes made by Refresh are held back by refreshing_.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!refreshing_) matcher_.ShowTab(static_cast<Korvane::BlobMatcherWindow::Tab>(index));
    });
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    connect(close, &QPushButton::clicked, this, [this] {
        // closing stays false unless CloseClicked returns true. The window is closed after Do, so
        // the refresh at the end of Do is over by then.
        bool closing = false;
        Do([&] { closing = matcher_.CloseClicked(); });
        if (closing) this->close();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StayOnTopBox());
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    resize(750, 570);
    Refresh();
}

// The watched widgets are children, deleted by the QWidget base only after members such as
// matcher_ are gone. Their filters come off here, while everything the filter uses still exists,
// and the matcher is told last.
BlobMatcherView::~BlobMatcherView() {
    evalSetEdit_->removeEventFilter(this);
    labelGrid_->viewport()->removeEventFilter(this);
    patternFindGrid_->viewport()->removeEventFilter(this);
    matcher_.Destroyed();
}

// The refresh follows every step, so the widgets show whatever state the matcher is in afterwards.
template <class Step>
void BlobMatcherView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

// The click function is copied into the connection, so it lasts as long as the button does. It
// runs inside Do, which means that the functions handed in need no refresh of their own.
QPushButton* BlobMatcherView::Button(const char* name, const char* caption, std::function<void()> click) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this, click] { Do(click); });
    return button;
}

// Begin and end angles appear on the Evaluate, Match and Find tabs, six edits in all. Each one
// passes its tab along with the angle, both when its text is read and when it is edited, so the
// matcher can tell them apart.
QLineEdit* BlobMatcherView::AngleEdit(const char* name, Angle angle, AngleTab tab) {
    return bind_.Edit(
        name, [this, angle, tab] { return matcher_.AngleText(angle, tab); },
        [this, angle, tab](const std::string& text) { matcher_.AngleEdited(angle, tab, text); });
}

QWidget* BlobMatcherView::CreatePage() {
    // m refers to the member matcher_, so the functions that capture it by reference stay valid
    // after this page function returns, for as long as the window lives. The other pages rely on
    // the same.
    auto& m = matcher_;
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    AddRow(form, "File Name", bind_.Edit("FileNameEdit", [&m] { return m.FileName(); },
                                         [&m](const std::string& t) { m.FileNameEdited(t); }));
    auto* type = bind_.Combo("ImageTypeCB", [&m]() -> const Korvane::ComboBoxModel& { return m.ImageType(); },
                             [&m](const std::string& t) { m.ImageTypeChosen(t); });
    // Entries in enabled_ are asked again at each Refresh; a widget that isn't listed is never
    // enabled or disabled by that loop.
    enabled_.emplace_back(type, [&m] { return m.ImageTypeEnabled(); });
    AddRow(form, "Image type", type);
    AddRow(form, "Nr of rotations", bind_.Edit("NrOfRotationsEdit", [&m] { return m.NrOfRotations(); },
                                               [&m](const std::string& t) { m.NrOfRotationsEdited(t); }));
    AddRow(form, "Perimiter fill ratio", bind_.Edit("FillRatioEdit", [&m] { return m.FillRatio(); },
                                                    [&m](const std::string& t) { m.FillRatioEdited(t); }));
    AddRow(form, "Fill sample size", bind_.Edit("FillSizeEdit", [&m] { return m.FillSize(); },
                                                [&m](const std::string& t) { m.FillSizeEdited(t); }));
    AddRow(form, "Random sample size", bind_.Edit("SampleSizeEdit", [&m] { return m.SampleSize(); },
                                                  [&m](const std::string& t) { m.SampleSizeEdited(t); }));
    auto* create = Button("CreateButton", "Create", [&m] { m.CreateClicked(); });
    auto* change = Button("ChangeButton", "Change", [&m] { m.ChangeClicked(); });
    enabled_.emplace_back(create, [&m] { return m.CreateEnabled(); });
    enabled_.emplace_back(change, [&m] { return m.ChangeEnabled(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(create);
    buttons->addWidget(change);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget* BlobMatcherView::PatternsPage() {
    auto& m = matcher_;
    auto* page = new QWidget;
    patternGroup_ = new QGroupBox("Pattern table");
    patternGroup_->setObjectName("PatternTabGB");
    // The click runs through Do, so the refresh that follows also brings the picture up to date
    // with the row just chosen.
    auto* table = bind_.Grid("PatternTableGrid", [&m]() -> const Korvane::TextGrid& { return m.Patterns(); },
                             [this](int row) { Do([&] { matcher_.PatternRowClicked(row); }); });
    auto* remove = Button("RemovePatternButton", "Remove pattern", [&m] { m.RemovePatternClicked(); });
    auto* patternLayout = new QVBoxLayout(patternGroup_);
    patternLayout->addWidget(table);
    patternLayout->addWidget(remove);

    auto* useSecond = new QGroupBox("Use 2nd selected");
    auto* add = Button("AddPatternButton", "Add pattern", [&m] { m.AddPatternClicked(); });
    auto* addLayout = new QHBoxLayout(useSecond);
    addLayout->addWidget(add);
    addLayout->addWidget(bind_.Edit("PatternNameEdit", [&m] { return m.PatternName(); },
                                    [&m](const std::string& t) { m.PatternNameEdited(t); }));
    enabled_.emplace_back(patternGroup_, [&m] { return m.PatternTableEnabled(); });
    // The Add button is in the second group box, so disabling the pattern table's group doesn't
    // reach it. It needs an entry of its own with the same condition.
    enabled_.emplace_back(add, [&m] { return m.PatternTableEnabled(); });
    enabled_.emplace_back(remove, [&m] { return m.PatternTableEnabled(); });

    imageGroup_ = new QGroupBox("Image");
    imageGroup_->setObjectName("ImageTabGB");
    auto* pictureArea = new QWidget;
    // The area keeps the size of kImageBox whatever the pattern's size, so the page doesn't shift
    // when another pattern is chosen. The label inside is in no layout; Refresh hands it to
    // ShowPicture together with the matcher's PictureBox.
    pictureArea->setFixedSize(Korvane::BlobMatcherWindow::kImageBox.width, Korvane::BlobMatcherWindow::kImageBox.height);
    picture_ = new QLabel(pictureArea);
    picture_->setObjectName("Image");
    // The pixmap is stretched to the label's size, so the label's geometry alone decides how large
    // the pattern appears.
    picture_->setScaledContents(true);
    auto* extract = Button("ExtractImageButton", "Extract ", [&m] { m.ExtractImageClicked(); });
    enabled_.emplace_back(imageGroup_, [&m] { return m.ImageBoxEnabled(); });
    enabled_.emplace_back(extract, [&m] { return m.ImageBoxEnabled(); });
    auto* imageLayout = new QGridLayout(imageGroup_);
    imageLayout->addWidget(pictureArea, 0, 0, 1, 4);
    imageLayout->addWidget(extract, 1, 0);
    imageLayout->addWidget(bind_.Edit("ExtractImageEdit", [&m] { return m.ExtractImage(); },
                                      [&m](const std::string& t) { m.ExtractImageEdited(t); }),
                           1, 1, 1, 3);
    imageLayout->addWidget(new QLabel("height"), 2, 0);
    // Height and width are bound with a reading function only, so nothing typed there is passed to
    // the matcher. The result fields on the Evaluate, Match and Find pages are bound in the same
    // way.
    imageLayout->addWidget(bind_.Edit("HeightEdit", [&m] { return m.PatternHeight(); }), 2, 1);
    imageLayout->addWidget(new QLabel("width"), 2, 2);
    imageLayout->addWidget(bind_.Edit("WIdthEdit", [&m] { return m.PatternWidth(); }), 2, 3);

    auto* left = new QVBoxLayout;
    left->addWidget(patternGroup_, 1);
    left->addWidget(useSecond);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(imageGroup_);
    return page;
}

QWidget* BlobMatcherView::EvaluatePage() {
    auto& m = matcher_;
    auto* page = new QWidget;
    auto* results = new QFormLayout;
    AddRow(results, "Max error", bind_.Edit("MaxErrorEdit", [&m] { return m.MaxError(); }));
    AddRow(results, "Mean error", bind_.Edit("MeanErrorEdit", [&m] { return m.MeanError(); }));
    AddRow(results, "Nr errors", bind_.Edit("NrErrorsEdit", [&m] { return m.NrErrors(); }));
    AddRow(results, "Nr low conf", bind_.Edit("NrLowConfEdit", [&m] { return m.NrLowConf(); }));
    auto* settings = new QFormLayout;
    evalSetEdit_ = bind_.Edit("EvalSetNameEdit", [&m] { return m.EvalSetNameEdit(); },
                              [&m](const std::string& t) { m.EvalSetNameEdited(t); });
    // QLineEdit has no signal for a double click, so eventFilter catches it.
    evalSetEdit_->installEventFilter(this);
    AddRow(settings, "Evaluation set (CIS)", evalSetEdit_);
    AddRow(settings, "Begin angle", AngleEdit("bAngleEdit", Angle::Begin, AngleTab::Evaluate));
    AddRow(settings, "End angle", AngleEdit("eAngleEdit", Angle::End, AngleTab::Evaluate));
    AddRow(settings, "Low confidence", bind_.Edit("lowConfidenceEdit", [&m] { return m.LowConfidence(); },
                                                  [&m](const std::string& t) { m.LowConfidenceEdited(t); }));
    AddRow(settings, "Eval details",
           bind_.Combo("EvalDetailsCB", [&m]() -> const Korvane::ComboBoxModel& { return m.EvalDetails(); },
                       [&m](const std::string& t) { m.EvalDetailsChosen(t); }));
    auto* evaluate = Button("EvaluateButton", "Evaluate", [&m] { m.EvaluateClicked(); });
    auto* extract = Button("ExtractButton", "Extract Image", [&m] { m.ExtractEvalClicked(); });
    evalGrid_ = bind_.Grid("EvalGrid", [&m]() -> const Korvane::TextGrid& { return m.EvalGrid(); },
                           [&m](int row) { m.EvalRowClicked(row); });
    evalGrid_->horizontalHeader()->setDefaultSectionSize(80);
    evalGrid_->verticalHeader()->setDefaultSectionSize(20);
    // A double click selects the row and extracts its image in a single step, as if the row had
    // been clicked and then the Extract button.
    connect(evalGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        Do([&] {
            // Qt counts table rows from 0 without the header, while the matcher is given one more:
            // a double click on the top row arrives as 0 and selects row 1.
            matcher_.EvalRowClicked(row + 1);
            matcher_.ExtractEvalClicked();
        });
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(evaluate);
    buttons->addWidget(extract);
    buttons->addWidget(bind_.Edit("ExtractEvalEdit", [&m] { return m.ExtractEval(); },
                                  [&m](const std::string& t) { m.ExtractEvalEdited(t); }));
    auto* top = new QHBoxLayout;
    top->addLayout(settings);
    top->addLayout(results);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(evalGrid_, 1);
    return page;
}

QWidget* BlobMatcherView::MatchPage() {
    auto& m = matcher_;
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    AddRow(form, "Begin angle", AngleEdit("BeginAngleEdit", Angle::Begin, AngleTab::Match));
    AddRow(form, "End angle", AngleEdit("EndAngleEdit", Angle::End, AngleTab::Match));
    AddRow(form, "Confidence", bind_.Edit("ConfidenceEdit", [&m] { return m.Confidence(); }));
    auto* match = Button("MatchButton", "Match", [&m] { m.MatchClicked(); });
    enabled_.emplace_back(match, [&m] { return m.MatchEnabled(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(match);
    buttons->addWidget(new QLabel("use second selected"));
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The table is bound without a click function, so choosing a row here does nothing in the
    // matcher.
    layout->addWidget(bind_.Grid("MatchTableGrid", [&m]() -> const Korvane::TextGrid& { return m.MatchTable(); }), 1);
    return page;
}

QWidget* BlobMatcherView::FindPage() {
    auto& m = matcher_;
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    AddRow(form, "Max error", bind_.Edit("FindMaxErrorEdit", [&m] { return m.FindMaxError(); },
                                         [&m](const std::string& t) { m.FindMaxErrorEdited(t); }));
    AddRow(form, "Min confidence", bind_.Edit("FindMinConfEdit", [&m] { return m.FindMinConf(); },
                                              [&m](const std::string& t) { m.FindMinConfEdited(t); }));
    AddRow(form, "Begin angle", AngleEdit("FindBeginAngleEdit", Angle::Begin, AngleTab::Find));
    AddRow(form, "End angle", AngleEdit("FindEndAngleEdit", Angle::End, AngleTab::Find));
    AddRow(form, "Nr found", bind_.Edit("NrFoundEdit", [&m] { return m.NrFound(); }));
    auto* find = Button("FindButton", "Find", [&m] { m.FindClicked(); });
    enabled_.emplace_back(find, [&m] { return m.FindEnabled(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(new QLabel("use second selected to select labelled image"));
    buttons->addStretch();
    auto* labels = new QGroupBox("Label tabel");
    labelGrid_ = bind_.Grid("FindLabelTableGrid", [&m]() -> const Korvane::TextGrid& { return m.LabelTable(); });
    // A table's mouse events go to its viewport, not to the table itself, so the filter has to be
    // installed there. The grid gets no click function; releases over its rows are handled in
    // eventFilter.
    labelGrid_->viewport()->installEventFilter(this);
    (new QVBoxLayout(labels))->addWidget(labelGrid_);
    auto* patterns = new QGroupBox("Pattern tabel");
    patternFindGrid_ =
        bind_.Grid("FindPatTableGrid", [&m]() -> const Korvane::TextGrid& { return m.PatternFindTable(); });
    patternFindGrid_->viewport()->installEventFilter(this);
    (new QVBoxLayout(patterns))->addWidget(patternFindGrid_);
    auto* tables = new QHBoxLayout;
    tables->addWidget(labels, 3);
    tables->addWidget(patterns, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addLayout(tables, 1);
    return page;
}

// Copies the matcher's whole state into the widgets. A call that arrives while one is running
// returns at once, because setting widgets can trigger handlers that ask for another refresh.
void BlobMatcherView::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    setWindowTitle(Q(matcher_.Caption()));
    bind_.Refresh();
    // The conditions are evaluated now, after the matcher's step, and not when the pages were
    // built.
    for (const auto& [widget, enabled] : enabled_) widget->setEnabled(enabled());
    // Starts at 1 because the Create tab stays visible; the other four are shown or hidden
    // together.
    for (int tab = 1; tab < tabs_->count(); ++tab) tabs_->setTabVisible(tab, matcher_.AllTabsVisible());
    // Comes after the visibility loop: hiding the current tab makes Qt switch to another one, and
    // this puts the matcher's choice back. The currentChanged signal it may cause is ignored while
    // refreshing_ is set.
    tabs_->setCurrentIndex(static_cast<int>(matcher_.CurrentTab()));
    ShowPicture(picture_, matcher_.PatternPicture(), matcher_.PictureBox());
    refreshing_ = false;
}

// A double click on the evaluation set's edit opens the file dialog; a release over a row of
// the Find tables shows its blobs.
bool BlobMatcherView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == evalSetEdit_ && event->type() == QEvent::MouseButtonDblClick) {
        Do([&] { matcher_.EvalSetNameDoubleClicked(); });
        // Swallowed, so the edit doesn't also select the word under the mouse.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == labelGrid_->viewport() || watched == patternFindGrid_->viewport())) {
        auto* grid = watched == labelGrid_->viewport() ? labelGrid_ : patternFindGrid_;
        // The event comes from the viewport, so its position is already in the coordinates rowAt
        // expects. Below the last row the result is -1 and nothing is shown.
        const int row = grid->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        if (row >= 0) {
            if (grid == labelGrid_) {
                // Shifted by one as in the evaluation table: a release over the top row, 0 in Qt,
                // is passed on as row 1.
                Do([&] { matcher_.LabelRowReleased(row + 1); });
            } else {
                Do([&] { matcher_.PatternTableRowReleased(row + 1); });
            }
        }
    }
    // The release goes on to the table even after it was handled, so the table's own mouse
    // handling is completed.
    return ToolWindow::eventFilter(watched, event);
}

void BlobMatcherView::closeEvent(QCloseEvent* event) {
    // Closing by the window frame comes through here too, so the model is asked whichever way the
    // window is closed. If it refuses, the base class never sees the event.
    if (ModelAllowsClose(desktop_.GetShell(), matcher_, event)) ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
