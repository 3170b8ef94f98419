#pragma once
// A grid of texts as these windows show it: a heading row and at least one data row, data rows
// counted from 1 as the windows count them, one of them selected.

#include <string>
#include <vector>

namespace Korvane {

class TextGrid {
public:
    explicit TextGrid(std::vector<std::string> heading = {});

    const std::vector<std::string>& Heading() const { return heading_; }
    // The heading, also changing the number of columns.
    void SetHeading(std::vector<std::string> heading);
    int ColumnCount() const { return static_cast<int>(heading_.size()); }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // At least one row is kept; new rows are empty, the rows that stay keep their texts.
    void SetRowCount(int rows);
    void AddRow() { SetRowCount(RowCount() + 1); }
    // One empty data row.
    void Clear();
    // A cell of a data row (from 1); std::out_of_range outside the grid.
    std::string& Cell(int row, int column);
    const std::string& Cell(int row, int column) const;
    // Every text of a data row; empty outside the grid.
    std::vector<std::string> Row(int row) const;

    int Selected() const { return selected_; }
    // Selects a data row; outside the grid the selection stays.
    void Select(int row);

private:
    std::vector<std::string> heading_;
    std::vector<std::vector<std::string>> rows_;
    int selected_ = 1;
};

}  // namespace Korvane
