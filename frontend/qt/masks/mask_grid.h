#pragma once
// The grid of a mask dialog: a table view whose headers show the offsets from the mask's
// origin, its cells either the texts of a numeric mask (edited in place) or the set and clear
// cells of a binary mask, drawn black and white and toggled by a click. Positions given to the
// callbacks count the header row and column, so the first mask cell is (1, 1).

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <string>

namespace KorvaneQt {

struct MaskGridSource {
    std::function<int()> columns;  // the header column included
    std::function<int()> rows;     // the header row included
    std::function<std::string(int column, int row)> text;
    // A binary grid: whether the cell is set. Empty for a numeric grid.
    std::function<bool(int column, int row)> set;
    std::function<void(int column, int row, const std::string& text)> edited;
    std::function<void(int column, int row)> clicked;
};

class MaskGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MaskGridModel(MaskGridSource source, QObject* parent = nullptr)
        : QAbstractTableModel(parent), source_(std::move(source)) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Shows the source again: a new size resets the view.
    void Refresh();

private:
    MaskGridSource source_;
    int shownRows_ = 0, shownColumns_ = 0;
};

// A table view over a MaskGridModel with cells `columnWidth` pixels wide.
class MaskGrid : public QTableView {
    Q_OBJECT
public:
    MaskGrid(MaskGridSource source, int columnWidth, QWidget* parent = nullptr);
    void Refresh();
    void SetColumnWidth(int width);
    MaskGridModel& Model() { return *model_; }

private:
    MaskGridModel* model_;
};

}  // namespace KorvaneQt
