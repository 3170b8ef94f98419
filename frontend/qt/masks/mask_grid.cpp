/*
 * Shows a mask as a table whose contents are fetched from the MaskGridSource callbacks whenever Qt
 * asks for them. The source counts a header row and column at position 0; the model gives those to
 * the table's headers and shifts the cells by one. A set callback selects painted cells, otherwise
 * the cells are editable text. After the source's data changes, Refresh must be called for the
 * view to follow.
 */
#include "frontend/qt/masks/mask_grid.h"

#include <QHeaderView>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

int MaskGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children. A source reporting 0 rows gives 0
    // here, not -1.
    return parent.isValid() ? 0 : std::max(source_.rows() - 1, 0);
}

int MaskGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(source_.columns() - 1, 0);
}

QVariant MaskGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column() + 1, row = index.row() + 1;
    if (source_.set) {
        if (role == Qt::BackgroundRole) return QColor(source_.set(column, row) ? Qt::black : Qt::white);
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Q(source_.text(column, row));
    return {};
}

QVariant MaskGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? Q(source_.text(section + 1, 0)) : Q(source_.text(0, section + 1));
}

Qt::ItemFlags MaskGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return source_.set ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool MaskGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !source_.edited) return false;
    // No dataChanged is emitted here; in the convolution dialog the callback ends in a Refresh of
    // the grid, which emits it.
    source_.edited(index.column() + 1, index.row() + 1, value.toString().toStdString());
    return true;
}

void MaskGridModel::Refresh() {
    const int rows = std::max(source_.rows() - 1, 0), columns = std::max(source_.columns() - 1, 0);
    // dataChanged cannot announce added or lost rows, so a new size needs a full reset. A reset
    // also drops the selection, hence the lighter signals when the size is unchanged.
    if (rows != shownRows_ || columns != shownColumns_) {
        beginResetModel();
        shownRows_ = rows;
        shownColumns_ = columns;
        endResetModel();
        return;
    }
    if (rows > 0 && columns > 0) emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    if (columns > 0) emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    if (rows > 0) emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

MaskGrid::MaskGrid(MaskGridSource source, int columnWidth, QWidget* parent) : QTableView(parent) {
    // Copied first, because the next line moves source into the model.
    auto clicked = source.clicked;
    model_ = new MaskGridModel(std::move(source), this);
    setModel(model_);
    horizontalHeader()->setDefaultSectionSize(columnWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(40);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    setSelectionMode(QAbstractItemView::SingleSelection);
    if (clicked) {
        connect(this, &QTableView::clicked, this,
                [clicked](const QModelIndex& index) { clicked(index.column() + 1, index.row() + 1); });
    }
}

void MaskGrid::Refresh() { model_->Refresh(); }

void MaskGrid::SetColumnWidth(int width) { horizontalHeader()->setDefaultSectionSize(width); }

}  // namespace KorvaneQt
