#pragma once
// The class image set and class feature set editors: views of Korvane::ClassSetEditor with the
// set's fields, the class table, the image of the selected class with its scroll bar, and for
// a feature set the feature table and the feature script. Controls carry the model's names.

#include "frontend/core/classify/class_set_editor.h"
#include "frontend/qt/classify/class_view_support.h"
#include "frontend/qt/tools/tool_window.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace KorvaneQt {

class ClassSetEditorView : public ToolWindow {
    Q_OBJECT
public:
    ClassSetEditorView(Korvane::ClassDesktop& desktop, Korvane::ClassSetEditor::Kind kind, ToolPlacement placement,
                       QWidget* parent = nullptr);

    Korvane::ClassSetEditor& Model() { return editor_; }
    QLabel* Picture() const { return picture_; }
    QScrollBar* ImageScrollBar() const { return scroll_; }
    // Shows every control from the model.
    void Refresh();
    // Puts the window where the editor of its kind shows first.
    void ShowFirst(bool stayOnTop);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    QPushButton* Button(const char* name, const char* caption, std::function<void()> click);

    Korvane::ClassDesktop& desktop_;
    Korvane::ClassSetEditor editor_;
    ModelBindings bind_;
    QLabel* picture_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QGroupBox* classGroup_ = nullptr;
    QGroupBox* imageGroup_ = nullptr;
    std::vector<QWidget*> classControls_, imageControls_;
    bool refreshing_ = false;
};

}  // namespace KorvaneQt
