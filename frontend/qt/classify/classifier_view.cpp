/*
 * Builds the classifier window with its five tabs and mirrors classifier_ in them. Each page
 * method creates its widgets once and registers how they follow the model: texts and grids in
 * bind_, check lists in lists_, and state rules in enabled_ and visible_. User actions change the
 * model, and Refresh then replays those registrations. The plot is apart from this: it draws
 * through the model's Paint and is redrawn only when the model's plot version changes. The
 * refreshing_ flag keeps widget changes made by Refresh from reaching the model as user input.
 */
#include "frontend/qt/classify/classifier_view.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"
#include "frontend/qt/tools/plot_box.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

using Window = Korvane::ClassifierWindow;

namespace {

// The group box takes over the layout, and the widgets in it become its children, so hiding or
// disabling the group covers them too. Groups that no one needs to look up are left without an
// object name.
QGroupBox* Group(const char* caption, QLayout* layout, const char* name = nullptr) {
    auto* group = new QGroupBox(caption);
    if (name != nullptr) group->setObjectName(name);
    group->setLayout(layout);
    return group;
}

}  // namespace

// The model and the bindings share Refresh as their callback. The pages are built before the
// window's own layout, and the first Refresh comes after both.
ClassifierView::ClassifierView(Korvane::ClassDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      classifier_(desktop, [this] { Refresh(); }),
      bind_([this] { Refresh(); }) {
    setObjectName("BPNForm");
    SetShift(Shift::Vertical);
    tabs_ = new QTabWidget;
    tabs_->setObjectName("PageControl");
    // The order of these calls must match Window::Tab, because the tab index is cast to that type
    // and back. A page inserted in between would shift the meaning of those after it.
    tabs_->addTab(ParamPage(), "Parameters");
    tabs_->addTab(TrainingPage(), "Training");
    tabs_->addTab(EvalPage(), "Evaluation details");
    tabs_->addTab(ClassifyPage(), "Classify");
    tabs_->addTab(OptimizePage(), "GA Optimize");
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged and would tell the model of a switch the user did not make.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // Refresh selects the model's tab itself, and that signal must not return as a new
        // request.
        if (!refreshing_) Do([&] { classifier_.ShowTab(static_cast<Window::Tab>(index)); });
    });
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    enabled_.emplace_back(close, [this] { return classifier_.State().close; });
    connect(close, &QPushButton::clicked, this, [this] {
        // The model hears of the button before the window tries to close. Closing by the window
        // frame skips this call and goes only through closeEvent.
        Do([&] { classifier_.CloseClicked(); });
        this->close();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StayOnTopBox());
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    resize(740, 570);
    // By now the layouts have given the widgets their parents. That matters because Refresh calls
    // setVisible, and showing a widget without a parent would open it as a window of its own. The
    // plot and the best features box, which Refresh uses unchecked, exist by now too.
    Refresh();
}

// The destructor body runs before the members and the child widgets are destroyed, so the model is
// told while the view is still whole.
ClassifierView::~ClassifierView() { classifier_.Destroyed(); }

// Runs the step under ToolStep and then refreshes, so a button handler only has to call the model
// and need not update widgets itself.
template <class Step>
void ClassifierView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

// The optional enabled rule is stored and asked again on each refresh. A button without one stays
// as it was created, so the model has to cope with its click in any state.
QPushButton* ClassifierView::Button(const char* name, const char* caption, std::function<void()> click,
                                    std::function<bool()> enabled) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this, click] { Do(click); });
    if (enabled) enabled_.emplace_back(button, std::move(enabled));
    return button;
}

// The model list is held by reference in the stored closure and must live as long as the view
// refreshes. A tick goes to the callback with its row counted from 0, unlike the grids, which
// count from 1.
QListWidget* ClassifierView::CheckList(const char* name, Korvane::CheckListBoxModel& model,
                                       std::function<void(std::size_t, bool)> checked) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    connect(list, &QListWidget::itemChanged, this, [this, list, checked](QListWidgetItem* item) {
        // itemChanged also fires when Refresh fills the list or sets a tick, so those changes are
        // dropped here.
        if (refreshing_) return;
        Do([&] { checked(static_cast<std::size_t>(list->row(item)), item->checkState() == Qt::Checked); });
    });
    lists_.push_back([list, &model] {
        bool same = list->count() == static_cast<int>(model.items.size());
        for (int i = 0; same && i < list->count(); ++i) {
            // The checked flags may be fewer than the items, and a missing flag counts as
            // unchecked: with three items and two flags, the third item is compared as off.
            const bool on = static_cast<std::size_t>(i) < model.checked.size() && model.checked[i];
            same = list->item(i)->text() == Q(model.items[i]) && (list->item(i)->checkState() == Qt::Checked) == on;
        }
        // Rebuilding only on a difference keeps the list still when nothing changed, such as after
        // a tick the model accepted as it was.
        if (!same) ShowCheckList(list, model);
    });
    return list;
}

QWidget* ClassifierView::ParamPage() {
    auto& c = classifier_;
    // The bindings keep references into this object, so the model must go on using the same one
    // rather than replace it.
    auto& e = c.Edit();
    auto* page = new QWidget;
    auto* fields = new QFormLayout;
    AddRow(fields, "File name", bind_.Edit("NameEdit", [&e] { return e.name; }));
    AddRow(fields, "Image type", bind_.Edit("ImageTypeEdit", [&e] { return e.imageType; }));
    AddRow(fields, "Number inputs", bind_.Edit("NrInputsEdit", [&e] { return e.nrInputs; }));
    AddRow(fields, "Number classes", bind_.Edit("NrClassesEdit", [&e] { return e.nrClasses; }));
    // These labels are made by hand instead of through AddRow because they must be hidden along
    // with their edits. AddRow gives no pointer to the label it creates.
    auto* minLabel = new QLabel("Min pixel value");
    minLabel->setObjectName("MinLabel");
    auto* maxLabel = new QLabel("Max pixel value");
    maxLabel->setObjectName("MaxLabel");
    QLineEdit* minPixel = bind_.Edit("MinPixelValueEdit", [&e] { return e.minPixel; });
    QLineEdit* maxPixel = bind_.Edit("MaxPixelValueEdit", [&e] { return e.maxPixel; });
    fields->addRow(minLabel, minPixel);
    fields->addRow(maxLabel, maxPixel);
    // The casts give the list one element type, which the loop needs to deduce it. All four
    // widgets follow the same pixelRange state, so no label is left without its edit.
    for (QWidget* w : {static_cast<QWidget*>(minLabel), static_cast<QWidget*>(maxLabel),
                       static_cast<QWidget*>(minPixel), static_cast<QWidget*>(maxPixel)}) {
        visible_.emplace_back(w, [&c] { return c.State().pixelRange; });
    }

    auto* sizes = new QFormLayout;
    for (auto [name, label, field] : {std::tuple{"Size1Edit", "First hidden", &e.size1},
                                      std::tuple{"Size2Edit", "Second hidden", &e.size2}}) {
        // Each keystroke stores the text and tells the model that the sizes changed; the binding
        // then refreshes, so the Resize button follows the typing.
        QLineEdit* edit = bind_.Edit(name, [field] { return *field; }, [&c, field](const std::string& t) {
            *field = t;
            c.SizeChanged();
        });
        // SizeLeft waits until the user presses Enter or leaves the edit, so half-typed numbers
        // reach only SizeChanged.
        connect(edit, &QLineEdit::editingFinished, this, [this] { Do([&] { classifier_.SizeLeft(); }); });
        AddRow(sizes, label, edit);
    }
    AddRow(sizes, "Bias nodes",
           bind_.Combo("BiasNodesCB", [&c]() -> const Korvane::ComboBoxModel& { return c.BiasNodes(); },
                       [&c](const std::string& t) {
                           c.BiasNodes().text = t;
                           c.SizeChanged();
                       }));
    sizes->addRow(Button("ResizeButton", "Resize", [&c] { c.ResizeClicked(); }, [&c] { return c.State().resize; }));

    auto* select = new QGridLayout;
    // A tick changes only the model's selection list at first; the Select button below is the
    // separate step that applies SelectClicked.
    select->addWidget(CheckList("selectCLB", c.SelectList(), [&c](std::size_t i, bool on) { c.FeatureChecked(i, on); }),
                      0, 0, 1, 3);
    select->addWidget(Button("SelectButton", "Select", [&c] { c.SelectClicked(); }, [&c] { return c.State().select; }),
                      1, 0);
    select->addWidget(Button("MarkAllButton", "Mark all", [&c] { c.MarkAllClicked(); }), 1, 1);
    select->addWidget(Button("UnMarkAllButton", "Unmark all", [&c] { c.UnmarkAllClicked(); }), 1, 2);
    QGroupBox* selectGroup = Group("Select Features", select, "SelectFeaturesGB");
    // The group is hidden as a whole when the model's state says so, which also hides the list and
    // its three buttons.
    visible_.emplace_back(selectGroup, [&c] { return c.State().selectFeaturesGroup; });

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(Group("Sizes hidden layers and bias", sizes));
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addWidget(selectGroup, 1);
    return page;
}

QWidget* ClassifierView::TrainingPage() {
    auto& c = classifier_;
    auto& e = c.Edit();
    auto* page = new QWidget;
    auto* train = new QGridLayout;
    QLineEdit* trainName = bind_.Edit("TrainNameEdit", [&e] { return e.trainName; });
    // The set name is both read-only and greyed. It changes through the model, for which the New
    // button next to it is the way in.
    trainName->setEnabled(false);
    train->addWidget(new QLabel("Training set"), 0, 0);
    train->addWidget(trainName, 0, 1);
    train->addWidget(Button("NewTrainButton", "New", [&c] { c.NewTrainClicked(); }), 0, 2);
    train->addWidget(new QLabel("Learn rate"), 1, 0);
    // Passing the field itself gives a writable edit: typed text is stored as it stands, without a
    // check here, and reading it as a number is left to the model.
    train->addWidget(bind_.Edit("LearnRateEdit", e.learnRate), 1, 1);
    train->addWidget(new QLabel("Momentum"), 2, 0);
    train->addWidget(bind_.Edit("MomentumEdit", e.momentum), 2, 1);
    QLineEdit* maxEpochs = bind_.Edit("MaxNrEpochsEdit", e.maxNrEpochs);
    // This edit can be locked by the model's state, while the other training parameters on this
    // page have no such rule and stay editable.
    enabled_.emplace_back(maxEpochs, [&c] { return c.State().maxNrEpochs; });
    train->addWidget(new QLabel("Max nr epochs"), 3, 0);
    train->addWidget(maxEpochs, 3, 1);
    train->addWidget(new QLabel("Stop error"), 4, 0);
    train->addWidget(bind_.Edit("StopErrorEdit", e.stopError), 4, 1);

    auto* eval = new QGridLayout;
    QLineEdit* evalName = bind_.Edit("EvalNameEdit", [&e] { return e.evalName; });
    evalName->setEnabled(false);
    eval->addWidget(new QLabel("Evaluation set"), 0, 0);
    eval->addWidget(evalName, 0, 1);
    eval->addWidget(Button("NewEvalButton", "New", [&c] { c.NewEvalClicked(); }), 0, 2);
    QLineEdit* evalEpochs = bind_.Edit("EvalEdit", e.evalEpochs);
    enabled_.emplace_back(evalEpochs, [&c] { return c.State().evalEpochs; });
    eval->addWidget(new QLabel("Evaluation epochs"), 1, 0);
    eval->addWidget(evalEpochs, 1, 1);
    eval->addWidget(new QLabel("Low confidence"), 2, 0);
    eval->addWidget(bind_.Edit("LowConfidenceEdit", e.lowConfidence), 2, 1);

    // The result edits have getters only. They show what the model last wrote to its texts, so
    // progress appears here only when a Refresh runs.
    auto* trainResults = new QFormLayout;
    AddRow(trainResults, "Current epoch", bind_.Edit("CurrentEpochEdit", [&e] { return e.currentEpoch; }));
    AddRow(trainResults, "Mean error", bind_.Edit("MeanErrorEdit", [&e] { return e.meanError; }));
    AddRow(trainResults, "Maximum error", bind_.Edit("MaxErrorEdit", [&e] { return e.maxError; }));
    auto* evalResults = new QFormLayout;
    AddRow(evalResults, "Mean error", bind_.Edit("MeanEvalErrorEdit", [&e] { return e.meanEvalError; }));
    AddRow(evalResults, "Maximum error", bind_.Edit("MaxEvalErrorEdit", [&e] { return e.maxEvalError; }));
    AddRow(evalResults, "Miss classifications", bind_.Edit("MissClassEdit", [&e] { return e.missClass; }));
    AddRow(evalResults, "Low confidences", bind_.Edit("LowConfsEdit", [&e] { return e.lowConfs; }));

    plot_ = new PlotBox;
    plot_->setObjectName("PaintBox");
    plot_->setMinimumSize(320, 160);
    // Drawing uses ToolStep directly and not Do, because Do would refresh the whole view from
    // inside a paint.
    plot_->SetDraw([this](Korvane::PlotCanvas& canvas) {
        ToolStep(desktop_.GetShell(), [&] { classifier_.Paint(canvas); });
    });
    auto* history = new QGridLayout;
    history->addWidget(plot_, 0, 0, 1, 4);
    auto* training = new QLabel("Training");
    // The colours are set on the labels alone. The curves are drawn by the model's Paint, so a
    // colour changed in one place has to be changed in the other.
    training->setStyleSheet("color: blue");
    auto* evaluation = new QLabel("Evaluation ");
    evaluation->setStyleSheet("color: red");
    history->addWidget(new QLabel("Mean errors"), 1, 0);
    history->addWidget(training, 1, 1);
    history->addWidget(evaluation, 1, 2);
    history->addWidget(new QLabel("max errror"), 2, 0);
    // Typing a limit only stores the text; UpdateHistoryClicked is called from the button beside
    // it.
    history->addWidget(bind_.Edit("MaxHisErrorEdit", e.maxHisError), 2, 1);
    history->addWidget(Button("UpdateHisButton", "Update", [&c] { c.UpdateHistoryClicked(); }), 2, 2);

    auto* reset = new QHBoxLayout;
    reset->addWidget(Button("ResetButton", "Reset", [&c] { c.ResetClicked(); }, [&c] { return c.State().reset; }));
    reset->addWidget(new QLabel("min"));
    reset->addWidget(bind_.Edit("MinResetEdit", e.minReset));
    reset->addWidget(new QLabel("max"));
    reset->addWidget(bind_.Edit("MaxResetEdit", e.maxReset));
    auto* buttons = new QHBoxLayout;
    // Start and Stop each have their own state, so the model decides which of them can be pressed
    // at a given moment.
    buttons->addWidget(Button("StartButton", "Start", [&c] { c.StartClicked(); }, [&c] { return c.State().start; }));
    buttons->addWidget(Button("StopButton", "Stop", [&c] { c.StopClicked(); }, [&c] { return c.State().stop; }));
    buttons->addWidget(Group("Reset", reset));

    auto* left = new QVBoxLayout;
    left->addWidget(Group("Training parameters", train));
    left->addWidget(Group("Evaluation parameters", eval));
    left->addLayout(buttons);
    auto* results = new QHBoxLayout;
    results->addWidget(Group("Training results", trainResults));
    results->addWidget(Group("Evaluation results", evalResults));
    auto* right = new QVBoxLayout;
    right->addLayout(results);
    right->addWidget(Group("History", history), 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

QWidget* ClassifierView::EvalPage() {
    auto& c = classifier_;
    auto* page = new QWidget;
    QTableWidget* grid = bind_.Grid("EvalGrid", [&c]() -> const Korvane::TextGrid& { return c.EvalGrid(); },
                                    [&c](int row) { c.EvalRowClicked(row); });
    grid->horizontalHeader()->setDefaultSectionSize(100);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // A double click selects the row in the model again before extracting, so the extraction works
    // on the row under the mouse. Both calls form one step: if the first throws, the second is not
    // run. Qt's row 0 is passed on as 1.
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        Do([&] {
            classifier_.EvalRowClicked(row + 1);
            classifier_.ExtractClicked();
        });
    });
    auto* controls = new QHBoxLayout;
    // Choosing an entry only stores its text. The button next to it makes the model act on the
    // choice through EvalClicked.
    controls->addWidget(bind_.Combo("EvalDetailsCB", [&c]() -> const Korvane::ComboBoxModel& { return c.EvalDetails(); },
                                    [&c](const std::string& t) { c.EvalDetails().text = t; }));
    controls->addWidget(Button("EvalButton", "Change details", [&c] { c.EvalClicked(); }));
    controls->addWidget(Button("ExtractButton", "Extract Image", [&c] { c.ExtractClicked(); }));
    // This edit is writable, so the user can type what to extract instead of picking a row.
    controls->addWidget(bind_.Edit("ExtractImageEdit", c.Edit().extractImage));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid, 1);
    layout->addLayout(controls);
    return page;
}

QWidget* ClassifierView::ClassifyPage() {
    auto& c = classifier_;
    auto& e = c.Edit();
    auto* page = new QWidget;
    auto* fields = new QFormLayout;
    // The outcome of a classification is shown in read-only edits, filled on the refresh that
    // follows the Classify button.
    AddRow(fields, "Class name", bind_.Edit("ClassNameEdit", [&e] { return e.className; }));
    AddRow(fields, "Class id", bind_.Edit("ClassIdEdit", [&e] { return e.classId; }));
    AddRow(fields, "Confidence", bind_.Edit("ConfidenceEdit", [&e] { return e.confidence; }));
    auto* classify = new QHBoxLayout;
    classify->addWidget(Button("ClassifyButton", "Classify", [&c] { c.ClassifyClicked(); }));
    classify->addWidget(new QLabel("use second selected"));
    classify->addStretch();
    auto* script = new QHBoxLayout;
    script->addWidget(new QLabel("Script name"));
    // Unlike the feature set editor's script name, this one can also be typed.
    script->addWidget(bind_.Edit("ScriptNameEdit", e.scriptName), 1);
    script->addWidget(Button("SelectScriptButton", "Select", [&c] { c.SelectScriptClicked(); }));
    QGroupBox* scriptGroup = Group("Script", script, "ScriptGB");
    visible_.emplace_back(scriptGroup, [&c] { return c.State().scriptGroup; });
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(classify);
    left->addWidget(scriptGroup);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(
        bind_.Grid("ClassifyTableGrid", [&c]() -> const Korvane::TextGrid& { return c.ClassifyGrid(); }), 1);
    return page;
}

QWidget* ClassifierView::OptimizePage() {
    auto& c = classifier_;
    auto& e = c.Edit();
    auto* page = new QWidget;
    auto* range = new QGridLayout;
    range->addWidget(new QLabel("Low"), 0, 1);
    range->addWidget(new QLabel("High"), 0, 2);
    // One entry describes a row of the range table: its label, and the object name and model field
    // for each of the two bounds. Another range needs only another entry.
    struct Pair {
        const char* label;
        const char* low;
        std::string* lowField;
        const char* high;
        std::string* highField;
    };
    const Pair pairs[] = {
        {"First hidden", "hidden1LowEdit", &e.hidden1Low, "hidden1HighEdit", &e.hidden1High},
        {"Second hidden", "hidden2LowEdit", &e.hidden2Low, "hidden2HighEdit", &e.hidden2High},
        {"Learn rate", "LearnRateLowEdit", &e.learnRateLow, "LearnRateHighEdit", &e.learnRateHigh},
        {"Momentum", "MomentumLowEdit", &e.momentumLow, "MomentumHighEdit", &e.momentumHigh},
    };
    // Row 0 holds the Low and High headings, so the four pairs fill rows 1 to 4.
    int row = 1;
    for (const Pair& pair : pairs) {
        range->addWidget(new QLabel(pair.label), row, 0);
        range->addWidget(bind_.Edit(pair.low, *pair.lowField), row, 1);
        range->addWidget(bind_.Edit(pair.high, *pair.highField), row, 2);
        ++row;
    }
    auto* settings = new QFormLayout;
    AddRow(settings, "Population size", bind_.Edit("PopSizeEdit", e.popSize));
    AddRow(settings, "Nr Epochs", bind_.Edit("NrEpochsEdit", e.nrEpochs));
    // This is bound to lowConfOpt, a field of its own, so changing it does not touch the low
    // confidence on the Training tab.
    AddRow(settings, "Low confidence", bind_.Edit("LowConfEdit", e.lowConfOpt));
    AddRow(settings, "Max generations", bind_.Edit("MaxGenEdit", e.maxGen));
    auto* detailed = new QFormLayout;
    AddRow(detailed, "Min Error", bind_.Edit("MinErrorEdit", e.minError));
    AddRow(detailed, "Delta Error", bind_.Edit("DeltaErrorEdit", e.deltaError));
    AddRow(detailed, "MicroP", bind_.Edit("MicroPEdit", e.microP));
    // The best values are read-only; the way to take them over is the Accept button, whose state
    // the model controls.
    auto* best = new QFormLayout;
    AddRow(best, "First hidden", bind_.Edit("hidden1BestEdit", [&e] { return e.hidden1Best; }));
    AddRow(best, "Second hidden", bind_.Edit("hidden2BestEdit", [&e] { return e.hidden2Best; }));
    AddRow(best, "Learn rate", bind_.Edit("LearnRateBestEdit", [&e] { return e.learnRateBest; }));
    AddRow(best, "Momentum", bind_.Edit("MomentumBestEdit", [&e] { return e.momentumBest; }));
    AddRow(best, "Generation Nr", bind_.Edit("GenerationNrEdit", [&e] { return e.generationNr; }));
    AddRow(best, "Error", bind_.Edit("ErrorEdit", [&e] { return e.error; }));

    auto* features = new QGridLayout;
    features->addWidget(
        CheckList("selectOptCLB", c.OptSelectList(), [&c](std::size_t i, bool on) { c.OptFeatureChecked(i, on); }), 0,
        0, 1, 2);
    features->addWidget(Button("MarkAllOptButton", "Mark all", [&c] { c.MarkAllOptClicked(); }), 1, 0);
    features->addWidget(Button("UnmarkAllOptButton", "Unmark all", [&c] { c.UnmarkAllOptClicked(); }), 1, 1);
    QGroupBox* featuresGroup = Group("Features to select from", features, "FeaturesGB");
    visible_.emplace_back(featuresGroup, [&c] { return c.State().featuresGroup; });
    // The bindings offer no multi-line box, so Refresh updates this one by hand through the member
    // pointer.
    bestFeatures_ = new QPlainTextEdit;
    bestFeatures_->setObjectName("BestFeaturesMemo");
    bestFeatures_->setReadOnly(true);
    auto* bestFeaturesLayout = new QVBoxLayout;
    bestFeaturesLayout->addWidget(bestFeatures_);
    QGroupBox* bestFeaturesGroup = Group("Best features", bestFeaturesLayout, "BestFeaturesGB");
    visible_.emplace_back(bestFeaturesGroup, [&c] { return c.State().bestFeaturesGroup; });

    auto* buttons = new QHBoxLayout;
    // Each of the three buttons has its own enabling rule, so a run can leave Stop available while
    // Start or Accept is locked.
    buttons->addWidget(
        Button("StartOptButton", "Start", [&c] { c.StartOptClicked(); }, [&c] { return c.State().startOpt; }));
    buttons->addWidget(Button("StopOptButton", "Stop", [&c] { c.StopOptClicked(); }, [&c] { return c.State().stopOpt; }));
    buttons->addWidget(
        Button("AcceptOptButton", "Accept", [&c] { c.AcceptOptClicked(); }, [&c] { return c.State().acceptOpt; }));

    auto* left = new QVBoxLayout;
    left->addWidget(Group("Low/High", range));
    left->addWidget(Group("Settings", settings));
    left->addWidget(Group("Detailled settings", detailed));
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    right->addWidget(Group("Best results", best));
    right->addWidget(featuresGroup, 1);
    right->addWidget(bestFeaturesGroup, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

// The guard is needed because the model's change callback leads back here, and because tab and
// list signals raised below test the same flag.
void ClassifierView::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    setWindowTitle(Q(classifier_.Caption()));
    bind_.Refresh();
    for (const auto& list : lists_) list();
    // These rules run after the texts and lists are updated and read the model's state afresh for
    // each widget, so nothing about the state is cached in the view.
    for (const auto& [widget, enabled] : enabled_) widget->setEnabled(enabled());
    for (const auto& [widget, visible] : visible_) widget->setVisible(visible());
    // Setting the text again would reset the cursor and the scroll position, so an unchanged list
    // of features is left alone while the user reads it.
    if (bestFeatures_->toPlainText() != Q(classifier_.Edit().bestFeatures)) {
        bestFeatures_->setPlainText(Q(classifier_.Edit().bestFeatures));
    }
    // Enabling comes before selecting: when the tab on show is disabled, Qt moves to another page
    // by itself, and the next line then restores the page the model wants.
    tabs_->setTabEnabled(Window::TrainingTab, classifier_.State().trainingTab);
    tabs_->setCurrentIndex(static_cast<int>(classifier_.CurrentTab()));
    // A refresh follows nearly each keystroke, so the plot is redrawn only when the model's
    // version number has moved on. With version 3 already drawn, further refreshes at 3 cost no
    // drawing.
    if (plotVersion_ != classifier_.PlotVersion()) {
        plotVersion_ = classifier_.PlotVersion();
        plot_->Redraw();
    }
    refreshing_ = false;
}

void ClassifierView::closeEvent(QCloseEvent* event) {
    // The model is asked on each close, whether it came from the button or the window frame, and
    // the base class takes the event only if the answer is yes.
    if (ModelAllowsClose(desktop_.GetShell(), classifier_, event)) ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
