#include "core/report/ReportLayout.h"

ReportLayout::ReportLayout() : m_root(QStringLiteral("Page")) {}

ReportPage ReportLayout::renderPage()
{
    ++m_pageNumber;
    ReportPage pg(page.pageSize());
    pg.setNumber(m_pageNumber);
    pg.reserve(m_lastOperations);
    m_current = &pg;
    const QRectF content = page.contentRect();
    m_root.setGeometry(content);
    try {
        m_root.render(*this, pg, content);
    } catch (...) {
        m_current = nullptr;
        throw;
    }
    m_current = nullptr;
    m_lastOperations = pg.operationCount();
    return pg;
}
