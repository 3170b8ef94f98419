/*
 * Keeps no list of its own: the sub-windows of the QMdiArea are the list. The lookups ask the area
 * afresh on each call and pick out the ImageWindow widgets by cast, so sub-windows of another kind
 * are passed over. Callers work with core models, and WidgetOf leads from a model back to its
 * widget by comparing addresses.
 */
#include "frontend/qt/image/mdi_image_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace KorvaneQt {

MdiImageWindows::MdiImageWindows(QMdiArea& area, Korvane::TServerInterface& link, ImageWindowOptions options)
    : area_(area), link_(link), options_(options) {}

std::vector<Korvane::ImageWindowModel*> MdiImageWindows::ImageWindows() {
    std::vector<Korvane::ImageWindowModel*> windows;
    for (QMdiSubWindow* sub : area_.subWindowList(QMdiArea::CreationOrder)) {
        if (auto* window = qobject_cast<ImageWindow*>(sub->widget())) windows.push_back(&window->Model());
    }
    return windows;
}

Korvane::ImageWindowModel* MdiImageWindows::ActiveImageWindow() {
    QMdiSubWindow* sub = area_.activeSubWindow();
    auto* window = sub == nullptr ? nullptr : qobject_cast<ImageWindow*>(sub->widget());
    return window == nullptr ? nullptr : &window->Model();
}

Korvane::ImageWindowModel& MdiImageWindows::NewImageWindow() {
    auto* window = new ImageWindow(link_, std::string(), options_);
    QMdiSubWindow* sub = area_.addSubWindow(window);
    // Closing then deletes the frame together with the ImageWindow inside it, so a pointer to that
    // widget must not be kept past the close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    return window->Model();
}

ImageWindow* MdiImageWindows::WidgetOf(const Korvane::ImageWindowModel& model) const {
    for (QMdiSubWindow* sub : area_.subWindowList()) {
        auto* window = qobject_cast<ImageWindow*>(sub->widget());
        if (window != nullptr && &window->Model() == &model) return window;
    }
    return nullptr;
}

void MdiImageWindows::CloseImageWindow(Korvane::ImageWindowModel& model) {
    if (ImageWindow* window = WidgetOf(model)) {
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (sub != nullptr) {
            sub->close();
        } else {
            window->close();
        }
    }
}

}  // namespace KorvaneQt
