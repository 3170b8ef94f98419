#pragma once
// Layouts several tool windows and dialogs share: the source and destination names, the origin
// and size of a region, and a row with a control at each end.

class QGridLayout;
class QHBoxLayout;
class QWidget;

namespace KorvaneQt {

// The "source" and "destination" labels beside their edits, one above the other.
QGridLayout* NamesLayout(QWidget* source, QWidget* dest);

// The "Origin" box (X over Y) beside the "Size" box (Height over Width).
QHBoxLayout* RegionLayout(QWidget* x, QWidget* y, QWidget* height, QWidget* width);

// `left` at the left end of a row, `right` at its right end (Ok and Cancel, stay on top and Done).
QHBoxLayout* EndsLayout(QWidget* left, QWidget* right);

}  // namespace KorvaneQt
