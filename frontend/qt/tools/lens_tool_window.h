#pragma once
// The fish-eye and optical correction tools' window: a view of Korvane::LensTool with a group
// per parameter (value edit, maximum edit, slider of 1000 steps), the source and destination,
// the interpolation, Done, and a "stay on top" box that does nothing: the window always stays
// on top of the others.

#include <QWidget>
#include <vector>

#include "frontend/core/tools/lens_tool.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace KorvaneQt {

class LensToolWindow : public QWidget {
    Q_OBJECT
public:
    LensToolWindow(Korvane::ToolDesktop& desktop, Korvane::LensKind kind, QWidget* parent = nullptr);
    // The controls lose their filter first: none runs a step while the window goes.
    ~LensToolWindow() override;

    // New names, the settings read and the correction applied once; then shown at (600, 60).
    void Start(const Korvane::ImageWindowModel& window);

    Korvane::LensTool& Model() { return tool_; }
    QLineEdit* ValueEdit(int parameter) const { return values_[static_cast<std::size_t>(parameter)]; }
    QLineEdit* MaxEdit(int parameter) const { return maxima_[static_cast<std::size_t>(parameter)]; }
    QScrollBar* Slider(int parameter) const { return sliders_[static_cast<std::size_t>(parameter)]; }
    QComboBox* InterpolationBox() const { return interpolation_; }
    QPushButton* DoneButton() const { return done_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    template <class Step>
    void Do(Step&& step);

    Korvane::ToolDesktop& desktop_;
    Korvane::LensTool tool_;
    Korvane::LensKind kind_;
    QLineEdit* source_;
    QLineEdit* dest_;
    QComboBox* interpolation_;
    std::vector<QLineEdit*> values_, maxima_;
    std::vector<QScrollBar*> sliders_;
    QCheckBox* stayOnTop_;
    QPushButton* done_;
};

}  // namespace KorvaneQt
