/*
 * Lays out the minimised child windows of an MDI area. ArrangeIcons gathers the visible minimised
 * windows and their sizes, and IconRowPositions turns the sizes into points. The shared index
 * leads from a point back to its window.
 */
#include "frontend/qt/shell/window_arrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

#include "frontend/qt/shell/main_window.h"

namespace KorvaneQt {

std::vector<QPoint> IconRowPositions(const std::vector<QSize>& icons, const QSize& area) {
    std::vector<QPoint> positions;
    positions.reserve(icons.size());
    int x = 0, rowBottom = area.height(), rowHeight = 0;
    for (const QSize& icon : icons) {
        // A row holds at least one icon, however narrow the area.
        if (x > 0 && x + icon.width() > area.width()) {
            // Example: three 100 x 30 icons in a 250 x 200 area. Two go to (0,170) and (100,170);
            // the third would end at 300, so rowBottom drops to 170 and it goes to (0,140).
            rowBottom -= rowHeight;
            x = 0;
            rowHeight = 0;
        }
        positions.emplace_back(x, rowBottom - icon.height());
        x += icon.width();
        rowHeight = std::max(rowHeight, icon.height());
    }
    return positions;
}

void MainWindow::ArrangeIcons() {
    std::vector<QMdiSubWindow*> minimised;
    std::vector<QSize> sizes;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized() || sub->isHidden()) continue;
        minimised.push_back(sub);
        sizes.push_back(sub->size());
    }
    const auto positions = IconRowPositions(sizes, mdi_->viewport()->size());
    for (std::size_t i = 0; i < minimised.size(); ++i) minimised[i]->move(positions[i]);
}

}  // namespace KorvaneQt
