#pragma once
// The windows an operation of the initialisation file shows: its parameter dialog, its
// images, a drawing over the active image, a list of answer lines, or a line for the script.

#include <QMdiSubWindow>
#include <QPointer>

#include "frontend/core/app/operation.h"
#include "frontend/core/image/image_window_model.h"

namespace KorvaneQt {

class MainWindow;

// Also the holder of the image window's lock while a drawing is shown: the lock is the main
// window's, and the question that keeps it is modal, so there is no tool window to close.
class QtOperationViews : public Korvane::OperationViews, private Korvane::LockHolder {
public:
    QtOperationViews(MainWindow& window, Korvane::ParamViews& dialog) : window_(window), dialog_(dialog) {}
    bool ShowModal(Korvane::ParamForm& form) override { return dialog_.ShowModal(form); }
    void InsertCmdLine(const std::string& line) override;
    void ShowImage(const std::string& section, const std::string& name) override;
    // Nothing is drawn or asked when no image window is active.
    void ShowDrawing(const std::vector<Korvane::DrawnShape>& shapes) override;
    // A String List Result window in the MDI area, freed when it closes.
    void ShowStringList(const std::string& caption, const std::vector<std::string>& lines) override;
    // The operation's busy state has ended: the window it showed last (an image or a list)
    // becomes the active one, which the main window's area refused while it was busy.
    void ActivateShown();

private:
    void CloseHolder() override {}

    MainWindow& window_;
    Korvane::ParamViews& dialog_;
    QPointer<QMdiSubWindow> shown_;
};

}  // namespace KorvaneQt
