/*
 * Arranges widgets made by the caller into labelled grids and rows and hands back a layout that
 * has no owner yet. Whoever calls must install it on a widget or add it to another layout, which
 * then takes over the ownership.
 */
#include "frontend/qt/tools/tool_layouts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace KorvaneQt {

namespace {

// A box of two labelled edits, one above the other.
QGroupBox* PairBox(const char* title, const char* firstLabel, QWidget* first, const char* secondLabel,
                   QWidget* second) {
    // The grid is installed on the box, so labels and edits become children of the box at once,
    // while the box itself waits for a parent.
    auto* box = new QGroupBox(title);
    auto* layout = new QGridLayout(box);
    layout->addWidget(new QLabel(firstLabel), 0, 0);
    layout->addWidget(first, 0, 1);
    layout->addWidget(new QLabel(secondLabel), 1, 0);
    layout->addWidget(second, 1, 1);
    return box;
}

}  // namespace

QGridLayout* NamesLayout(QWidget* source, QWidget* dest) {
    auto* names = new QGridLayout;
    names->addWidget(new QLabel("source"), 0, 0);
    names->addWidget(source, 0, 1);
    names->addWidget(new QLabel("destination"), 1, 0);
    names->addWidget(dest, 1, 1);
    return names;
}

QHBoxLayout* RegionLayout(QWidget* x, QWidget* y, QWidget* height, QWidget* width) {
    auto* groups = new QHBoxLayout;
    groups->addWidget(PairBox("Origin", "X", x, "Y", y));
    groups->addWidget(PairBox("Size", "Height", height, "Width", width));
    return groups;
}

QHBoxLayout* EndsLayout(QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    // The stretch takes up the spare width, which keeps both controls at their ends.
    row->addStretch();
    row->addWidget(right);
    return row;
}

}  // namespace KorvaneQt
