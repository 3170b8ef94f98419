#pragma once
// The blob matcher window: a view of Korvane::BlobMatcherWindow with its Create, Patterns,
// Evaluate, Match and Find tabs, the Close button and the stay-on-top switch. Its controls
// carry the names the model's documentation uses, so tests find them by name.

#include <QTabWidget>

#include "frontend/core/classify/blob_matcher.h"
#include "frontend/qt/classify/class_view_support.h"
#include "frontend/qt/tools/tool_window.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace KorvaneQt {

class BlobMatcherView : public ToolWindow {
    Q_OBJECT
public:
    BlobMatcherView(Korvane::ClassDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    ~BlobMatcherView() override;

    Korvane::BlobMatcherWindow& Model() { return matcher_; }
    QTabWidget* Tabs() const { return tabs_; }
    QLabel* Picture() const { return picture_; }
    // Shows every control from the model.
    void Refresh();
    // Runs a step of the model with its failures shown, then refreshes.
    template <class Step>
    void Do(Step&& step);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreatePage();
    QWidget* PatternsPage();
    QWidget* EvaluatePage();
    QWidget* MatchPage();
    QWidget* FindPage();
    QPushButton* Button(const char* name, const char* caption, std::function<void()> click);
    QLineEdit* AngleEdit(const char* name, Korvane::BlobMatcherWindow::Angle angle,
                         Korvane::BlobMatcherWindow::AngleTab tab);

    Korvane::ClassDesktop& desktop_;
    Korvane::BlobMatcherWindow matcher_;
    ModelBindings bind_;
    QTabWidget* tabs_;
    QLabel* picture_ = nullptr;
    QGroupBox* patternGroup_ = nullptr;
    QGroupBox* imageGroup_ = nullptr;
    QLineEdit* evalSetEdit_ = nullptr;
    QTableWidget* evalGrid_ = nullptr;
    QTableWidget* labelGrid_ = nullptr;
    QTableWidget* patternFindGrid_ = nullptr;
    std::vector<std::pair<QWidget*, std::function<bool()>>> enabled_;
    bool refreshing_ = false;
};

}  // namespace KorvaneQt
