/*
 * Keeps a grid of texts in which every data row has as many cells as the heading, and the selected
 * row, counted from 1, still exists after each change.
 */
#include "frontend/core/classify/text_grid.h"

#include <stdexcept>

namespace Korvane {

TextGrid::TextGrid(std::vector<std::string> heading) : heading_(std::move(heading)) { Clear(); }

void TextGrid::SetHeading(std::vector<std::string> heading) {
    heading_ = std::move(heading);
    for (auto& row : rows_) row.resize(heading_.size());
}

void TextGrid::SetRowCount(int rows) {
    // The empty filler row applies just to rows that are added; 0 or a negative count becomes 1.
    rows_.resize(static_cast<std::size_t>(rows < 1 ? 1 : rows), std::vector<std::string>(heading_.size()));
    // When rows go, a selection beyond the end moves to the last row: 5 becomes 3 when three rows
    // stay.
    if (selected_ > RowCount()) selected_ = RowCount();
}

void TextGrid::Clear() {
    rows_.assign(1, std::vector<std::string>(heading_.size()));
    selected_ = 1;
}

std::string& TextGrid::Cell(int row, int column) {
    if (row < 1 || row > RowCount() || column < 0 || column >= ColumnCount()) {
        throw std::out_of_range("grid index out of range");
    }
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
}

const std::string& TextGrid::Cell(int row, int column) const { return const_cast<TextGrid*>(this)->Cell(row, column); }

std::vector<std::string> TextGrid::Row(int row) const {
    if (row < 1 || row > RowCount()) return {};
    return rows_[static_cast<std::size_t>(row - 1)];
}

void TextGrid::Select(int row) {
    if (row >= 1 && row <= RowCount()) selected_ = row;
}

}  // namespace Korvane
