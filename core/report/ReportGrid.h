#pragma once
#include "core/report/ReportPanel.h"

// A grid panel: its area divided into cols x rows equal cells, printed
// cell by cell. Before each cell onCell runs with the cell's column, row,
// rectangle (on the page) and a status it may change; it usually picks
// the sub-panel to print (setSubPanel) and fills its items. The cell then
// prints the current sub-panel, or the grid's own items (placed relative
// to the cell) when no sub-panel is set. afterCell runs after each cell.
// The cells divide the grid's size evenly: give a list grid the height
// rows x row height (56 x 17) so that its rows are whole units. The grid
// prints all its cells on every page; the report decides by its data when
// no page is left.
class ReportGrid : public ReportPanel {
public:
    enum class Order { AcrossThenDown, DownThenAcross };
    enum class CellStatus { Print, Skip, EndGrid };  // Skip: nothing in this cell; EndGrid: no further cell
    using CellHook = std::function<void(ReportGrid &grid, int col, int row, const QRectF &rect, CellStatus &status)>;

    ReportGrid(QString name, int cols, int rows);

    int columnCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void setCellCount(int cols, int rows) { m_cols = cols; m_rows = rows; }
    Order order() const { return m_order; }
    void setOrder(Order o) { m_order = o; }
    // Cell size in units (the grid's size divided evenly).
    QSizeF cellSize() const;

    // Sub-panels are owned by the grid and print only in its cells; their
    // geometry gives their size and offset inside a cell.
    ReportPanel &addSubPanel(const QString &name, qreal width, qreal height);
    ReportPanel *subPanel() const { return m_current; }
    void setSubPanel(ReportPanel *panel) { m_current = panel; }

    CellHook onCell;
    CellHook afterCell;

    void render(ReportLayout &report, ReportPage &page, const QRectF &rect) override;
    ReportItem *findItem(const QString &name) override;
    ReportPanel *findPanel(const QString &name) override;
    void forEachItem(const std::function<void(ReportItem &)> &fn) override;

private:
    int m_cols;
    int m_rows;
    Order m_order = Order::AcrossThenDown;
    ReportPanel *m_current = nullptr;
    std::vector<std::unique_ptr<ReportPanel>> m_subPanels;
};
