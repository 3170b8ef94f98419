#pragma once
// The four creation dialogs: modal views of Korvane::CreateClassSetDialog (class image set,
// class feature set) and Korvane::CreateClassifierDialog (image and feature classifier). Each
// lives as long as the main window, reads its section again when shown, and hands what Create
// made to the callback that opens the window editing it.

#include <QDialog>
#include <functional>

#include "frontend/core/classify/creation_dialogs.h"
#include "frontend/qt/classify/class_view_support.h"

namespace KorvaneQt {

class ClassSetCreationView : public QDialog {
    Q_OBJECT
public:
    using Opened = std::function<void(const Korvane::ClassSetCreation&)>;
    ClassSetCreationView(Korvane::ClassDesktop& desktop, bool featureSet, Opened opened, QWidget* parent = nullptr);
    // The section read again, then the dialog run modally.
    void ShowModal();
    void CreateClicked();
    Korvane::CreateClassSetDialog& Model() { return dialog_; }

protected:
    // A click on the free area of the class feature set's dialog creates the set too.
    void mousePressEvent(QMouseEvent* event) override;

private:
    Korvane::CreateClassSetDialog dialog_;
    Opened opened_;
    ModelBindings bind_;
};

class ClassifierCreationView : public QDialog {
    Q_OBJECT
public:
    using Opened = std::function<void(const Korvane::ClassifierCreation&)>;
    ClassifierCreationView(Korvane::ClassDesktop& desktop, bool featureMode, Opened opened, QWidget* parent = nullptr);
    void ShowModal();
    void CreateClicked();
    Korvane::CreateClassifierDialog& Model() { return dialog_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Korvane::CreateClassifierDialog dialog_;
    Opened opened_;
    ModelBindings bind_;
    QLineEdit* setFile_ = nullptr;
};

}  // namespace KorvaneQt
