#pragma once
// The neural-net classifier window: a view of Korvane::ClassifierWindow with its Parameters,
// Training, Evaluation details, Classify and GA Optimize tabs, the history plot on the graph
// routines' paint box, the Close button and the stay-on-top switch. The training and optimiser
// loops run inside a click and let events be handled between their requests; the model keeps
// the controls that would start a second run disabled meanwhile.

#include <QTabWidget>

#include "frontend/core/classify/classifier_window.h"
#include "frontend/qt/classify/class_view_support.h"
#include "frontend/qt/tools/tool_window.h"

class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace KorvaneQt {

class PlotBox;

class ClassifierView : public ToolWindow {
    Q_OBJECT
public:
    ClassifierView(Korvane::ClassDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    ~ClassifierView() override;

    Korvane::ClassifierWindow& Model() { return classifier_; }
    QTabWidget* Tabs() const { return tabs_; }
    PlotBox* HistoryBox() const { return plot_; }
    // Shows every control from the model.
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    QPushButton* Button(const char* name, const char* caption, std::function<void()> click,
                        std::function<bool()> enabled = {});
    QListWidget* CheckList(const char* name, Korvane::CheckListBoxModel& model,
                           std::function<void(std::size_t, bool)> checked);
    QWidget* ParamPage();
    QWidget* TrainingPage();
    QWidget* EvalPage();
    QWidget* ClassifyPage();
    QWidget* OptimizePage();

    Korvane::ClassDesktop& desktop_;
    Korvane::ClassifierWindow classifier_;
    ModelBindings bind_;
    QTabWidget* tabs_;
    PlotBox* plot_ = nullptr;
    QPlainTextEdit* bestFeatures_ = nullptr;
    std::vector<std::pair<QWidget*, std::function<bool()>>> enabled_, visible_;
    std::vector<std::function<void()>> lists_;
    int plotVersion_ = -1;
    bool refreshing_ = false;
};

}  // namespace KorvaneQt
