#pragma once
// Layouts several tool windows and dialogs share: the source and destination names, and the
// origin and size of a region.

class QGridLayout;
class QHBoxLayout;
class QWidget;

namespace KorvaneQt {

// The "source" and "destination" labels beside their edits, one above the other.
QGridLayout* NamesLayout(QWidget* source, QWidget* dest);

// The "Origin" box (X over Y) beside the "Size" box (Height over Width).
QHBoxLayout* RegionLayout(QWidget* x, QWidget* y, QWidget* height, QWidget* width);

}  // namespace KorvaneQt
