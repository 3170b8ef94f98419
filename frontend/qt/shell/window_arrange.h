#pragma once
// Arrange Icons of the Window menu: minimised child windows side by side from the lower left
// corner of the MDI area, a new row above when one is full.

#include <QPoint>
#include <QSize>
#include <vector>

namespace KorvaneQt {

// The top-left corner of each icon, in the order given.
std::vector<QPoint> IconRowPositions(const std::vector<QSize>& icons, const QSize& area);

}  // namespace KorvaneQt
