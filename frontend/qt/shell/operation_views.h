#pragma once
// The windows an operation of the initialisation file shows: its parameter dialog, its
// images, a drawing over the active image, a list of answer lines, or a line for the script.

#include "frontend/core/app/operation.h"

namespace KorvaneQt {

class MainWindow;

class QtOperationViews : public Korvane::OperationViews {
public:
    QtOperationViews(MainWindow& window, Korvane::ParamViews& dialog) : window_(window), dialog_(dialog) {}
    bool ShowModal(Korvane::ParamForm& form) override { return dialog_.ShowModal(form); }
    void InsertCmdLine(const std::string& line) override;
    void ShowImage(const std::string& section, const std::string& name) override;
    void ShowDrawing(const std::vector<Korvane::DrawnShape>& shapes) override;
    void ShowStringList(const std::string& caption, const std::vector<std::string>& lines) override;

private:
    MainWindow& window_;
    Korvane::ParamViews& dialog_;
};

}  // namespace KorvaneQt
