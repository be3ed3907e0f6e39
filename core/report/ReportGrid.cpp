#include "core/report/ReportGrid.h"

// A panel makes its grids here, beside the grid, so that the panel needs
// no more of a grid than its name.
ReportGrid &ReportPanel::addGrid(const QString &name, int cols, int rows, Align align, qreal height)
{
    auto grid = std::make_unique<ReportGrid>(name, cols, rows);
    grid->setAlign(align);
    grid->setHeight(height);
    ReportGrid &ref = *grid;
    m_panels.push_back(std::move(grid));
    return ref;
}

ReportGrid &ReportPanel::addGrid(const QString &name, int cols, int rows, const QRectF &geometry)
{
    ReportGrid &g = addGrid(name, cols, rows, Align::None, 0);
    g.setGeometry(geometry);
    return g;
}

ReportGrid::ReportGrid(QString name, int cols, int rows) : ReportPanel(std::move(name)), m_cols(cols), m_rows(rows) {}

QSizeF ReportGrid::cellSize() const
{
    return QSizeF(m_cols > 0 ? width() / m_cols : 0, m_rows > 0 ? height() / m_rows : 0);
}

ReportPanel &ReportGrid::addSubPanel(const QString &name, qreal width, qreal height)
{
    m_subPanels.push_back(std::make_unique<ReportPanel>(name));
    m_subPanels.back()->setGeometry(0, 0, width, height);
    return *m_subPanels.back();
}

ReportItem *ReportGrid::findItem(const QString &name)
{
    if (ReportItem *i = ReportPanel::findItem(name))
        return i;
    for (auto &p : m_subPanels)
        if (ReportItem *i = p->findItem(name))
            return i;
    return nullptr;
}

ReportPanel *ReportGrid::findPanel(const QString &name)
{
    if (ReportPanel *p = ReportPanel::findPanel(name))
        return p;
    for (auto &s : m_subPanels)
        if (ReportPanel *p = s->findPanel(name))
            return p;
    return nullptr;
}

void ReportGrid::forEachItem(const std::function<void(ReportItem &)> &fn)
{
    ReportPanel::forEachItem(fn);
    for (auto &s : m_subPanels)
        s->forEachItem(fn);
}

void ReportGrid::render(ReportLayout &report, ReportPage &page, const QRectF &rect)
{
    if (!isEnabled())
        return;
    if (beforePrint)
        beforePrint(PrintEvent{report, page, *this, rect});
    if (!isEnabled())
        return;
    if (background().isValid())
        page.fillRect(rect, background());
    const qreal cw = m_cols > 0 ? rect.width() / m_cols : 0;
    const qreal ch = m_rows > 0 ? rect.height() / m_rows : 0;
    const int cells = m_cols * m_rows;
    for (int n = 0; n < cells; ++n) {
        const int col = m_order == Order::AcrossThenDown ? n % m_cols : n / m_rows;
        const int row = m_order == Order::AcrossThenDown ? n / m_cols : n % m_rows;
        const QRectF cell(rect.left() + col * cw, rect.top() + row * ch, cw, ch);
        CellStatus status = CellStatus::Print;
        if (onCell)
            onCell(*this, col, row, cell, status);
        if (status == CellStatus::EndGrid)
            break;
        if (status == CellStatus::Print) {
            if (m_current) {
                const QRectF g = m_current->geometry();
                m_current->render(report, page, QRectF(cell.topLeft() + g.topLeft(), g.size()));
            } else {
                // The grid's own items and children make the cell.
                renderContent(report, page, cell);
            }
        }
        if (afterCell)
            afterCell(*this, col, row, cell, status);
    }
    if (afterPrint)
        afterPrint(PrintEvent{report, page, *this, rect});
}
