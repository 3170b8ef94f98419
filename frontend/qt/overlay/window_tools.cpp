/*
 * Links one image window to the overlay tools drawn on its canvas. Window mouse events are
 * translated into the core's button and shift types and passed to a dispatcher, which the tools
 * hook into. The tools themselves appear only with the first fill; later fills hide and rescale
 * them. Calls that drive the tools or the dispatcher run inside Guard, so an exception becomes a
 * shell message. The menu reaches a window's tools through a find-or-create function.
 */
#include "frontend/qt/overlay/window_tools.h"

#include <QMenu>
#include <QMouseEvent>
#include <exception>

#include "frontend/core/link/server_interface.h"

namespace KorvaneQt {

namespace {

Korvane::MouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return Korvane::MouseButton::Right;
        case Qt::MiddleButton: return Korvane::MouseButton::Middle;
        // Side buttons and events without a button count as the left one.
        default: return Korvane::MouseButton::Left;
    }
}

Korvane::ShiftState ShiftOf(const QMouseEvent& event) {
    // Qt's raw flag values are carried over. Left, right and middle are 1, 2 and 4 while the
    // modifiers sit in high bits, so Shift with the left button held gives 0x02000001.
    return static_cast<Korvane::ShiftState>(event.modifiers().toInt()) |
           static_cast<Korvane::ShiftState>(event.buttons().toInt());
}

}  // namespace

WindowTools::WindowTools(ImageWindow& window)
    : QObject(&window), window_(&window), canvas_(window.Canvas(), [&window] { window.CanvasChanged(); }) {
    window.AddMouseListener(this);
    connect(&window, &ImageWindow::filled, this, &WindowTools::Filled);
    // The window's members are gone when its children go: never reach back into it then.
    connect(&window, &QObject::destroyed, this, [this] { window_ = nullptr; });
    // The first fill of such a window has already been signalled, so it is replayed here.
    if (window.Model().Filled()) Filled(true);
}

WindowTools::~WindowTools() {
    // QObject emits destroyed before it deletes its children, so window_ is already null when the
    // window takes this object down.
    if (window_ != nullptr) window_->RemoveMouseListener(this);
}

template <class Step>
void WindowTools::Guard(Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        if (window_ != nullptr) window_->Model().Link().GetShell().ShowError(error.what());
    }
}

void WindowTools::Filled(bool) {
    // A reduce factor of 4 gives 0.25; zero or less is taken as 1, which avoids a division by
    // zero.
    const double scale = 1.0 / std::max(window_->Model().GetReduceFactor(), 1);
    Guard([&] {
        // The existence of tools_ decides what happens; the signal's argument is ignored.
        if (!tools_) {
            tools_ = std::make_unique<Korvane::TAvailableTools>(canvas_, mouse_);
            tools_->SetScale(scale);
            tools_->Refresh();
            return;
        }
        // A new picture lies under the tools: what they saved belongs to the old one.
        canvas_.SetDiscardingRestores(true);
        tools_->HideAll();
        canvas_.SetDiscardingRestores(false);
        tools_->SetScale(scale);
    });
}

void WindowTools::Choose(int index) {
    if (tools_) Guard([&] { tools_->SelectTool(index, true); });
}

bool WindowTools::PictureMousePress(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guard([&] { mouse_.MouseDown(ButtonOf(event->button()), ShiftOf(*event), p.x(), p.y()); });
    // The result is the same whether a tool used the press, ignored it or threw.
    return false;
}

bool WindowTools::PictureMouseMove(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guard([&] { mouse_.MouseMove(ShiftOf(*event), p.x(), p.y()); });
    return false;
}

bool WindowTools::PictureMouseRelease(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guard([&] { mouse_.MouseUp(ButtonOf(event->button()), ShiftOf(*event), p.x(), p.y()); });
    return false;
}

WindowTools& WidgetToolsOf(ImageWindow& window) {
    if (auto* tools = window.findChild<WindowTools*>(QString(), Qt::FindDirectChildrenOnly)) return *tools;
    // Not leaked: the constructor makes the window its QObject parent.
    return *new WindowTools(window);
}

void FillWidgetToolsMenu(QMenu& menu, const std::vector<Korvane::WidgetToolItem>& items,
                         std::function<ImageWindow*()> active) {
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.caption));
        // The tag and the function are captured by value because the item list need not outlive
        // this call. The window is asked for at each click.
        QObject::connect(action, &QAction::triggered, &menu, [active, index = item.tag] {
            if (ImageWindow* window = active ? active() : nullptr) WidgetToolsOf(*window).Choose(index);
        });
    }
}

}  // namespace KorvaneQt
