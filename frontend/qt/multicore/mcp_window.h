#pragma once
// The multi-core processing dialog: a view of Korvane::McpDialog in a tool window of the main
// window's area (or staying on top). Activating it reads every setting again; with "Advanced"
// it shows the calibration table. It does not go while a calibration or optimisation runs.

#include "frontend/core/multicore/mcp_dialog.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"
#include "frontend/qt/tools/tool_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace KorvaneQt {

class McpWindow : public ToolWindow {
    Q_OBJECT
public:
    McpWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests, Korvane::Prompt& prompt,
              ToolPlacement placement, QWidget* parent = nullptr);
    ~McpWindow() override;
    // Shown in the area (the lists read from the initialisation file), then refreshed.
    void Open(bool stayOnTop);

    Korvane::McpDialog& Model() { return dialog_; }
    QLineEdit* Edit(const QString& objectName) const;
    QComboBox* Combo(const QString& objectName) const;
    QPushButton* Button(const QString& objectName) const;
    QCheckBox* AdvancedBox() const { return advanced_; }
    QGroupBox* TableGroup() const { return tableGroup_; }
    QTableWidget* Table() const { return table_; }
    void Refresh();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    void ApplyAdvanced();
    void WatchFrame();
    void FrameStateChanged(Qt::WindowStates before, Qt::WindowStates now);
    void Activated();

    Korvane::Shell& shell_;
    Korvane::Prompt& prompt_;
    Korvane::McpDialog dialog_;
    std::vector<std::pair<QLineEdit*, Korvane::EditModel*>> edits_;
    QComboBox *nested_, *enabled_;
    QCheckBox* advanced_;
    QGroupBox* tableGroup_;
    QTableWidget* table_;
    QPushButton* done_;
    bool showing_ = false;
    int activations_ = 0;
};

}  // namespace KorvaneQt
