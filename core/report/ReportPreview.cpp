#include "core/report/ReportPreview.h"

bool ReportPreview::next()
{
    if (m_current + 1 >= pageCount())
        return false;
    ++m_current;
    return true;
}

bool ReportPreview::prior()
{
    if (m_current <= 0)
        return false;
    --m_current;
    return true;
}

bool ReportPreview::gotoPage(int n)
{
    if (n < 1 || n > pageCount())
        return false;
    m_current = n - 1;
    return true;
}

const ReportPage *ReportPreview::page(int n) const
{
    if (n < 1 || n > pageCount())
        return nullptr;
    return &m_pages[size_t(n - 1)];
}

QImage ReportPreview::renderCurrent(qreal zoom) const
{
    const ReportPage *p = current();
    return p ? p->toImage(zoom) : QImage();
}
