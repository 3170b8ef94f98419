#pragma once
// The dynamic tool's window: a view of Korvane::DynamicTool. Choosing a tool (or Start) builds
// one row of controls per parameter; leaving any of them runs the tool again. Always on top.

#include <QWidget>
#include <vector>

#include "frontend/core/tools/dynamic_tool.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace KorvaneQt {

class DynamicToolWindow : public QWidget {
    Q_OBJECT
public:
    DynamicToolWindow(Korvane::ToolDesktop& desktop, QWidget* parent = nullptr);
    // The controls lose their filter first: none runs a step while the window goes.
    ~DynamicToolWindow() override;
    void Start(const Korvane::ImageWindowModel& window);

    Korvane::DynamicTool& Model() { return tool_; }
    QComboBox* ToolBox() const { return toolBox_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* DoneButton() const { return done_; }
    // The controls of the rows built (spin boxes, edits, combo boxes, check lists), in row order.
    const std::vector<QWidget*>& RowControls() const { return controls_; }
    const std::vector<QLabel*>& RowLabels() const { return labels_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Rows();
    // The controls' values into the model's rows.
    void ReadRows();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::DynamicTool tool_;
    QLabel* toolLabel_;
    QComboBox* toolBox_;
    QPushButton* start_;
    QPushButton* done_;
    std::vector<QWidget*> controls_;
    std::vector<QLabel*> labels_;
};

}  // namespace KorvaneQt
