#pragma once
#include "core/report/ReportPage.h"

#include <QImage>

#include <vector>

// The finished pages of a report for its preview, with the page shown:
// first, next, prior, go to page, page count. Pages are kept as page
// models, not bitmaps; the page shown is painted at the zoom asked for.
class ReportPreview {
public:
    void clear() { m_pages.clear(); m_current = 0; }
    void addPage(ReportPage page) { m_pages.push_back(std::move(page)); }

    int pageCount() const { return int(m_pages.size()); }
    // The page shown, from 1; 0 when there is none.
    int currentPage() const { return m_pages.empty() ? 0 : m_current + 1; }

    void first() { m_current = 0; }
    bool next();   // false on the last page
    bool prior();  // false on the first page
    bool gotoPage(int n);

    const ReportPage *page(int n) const;  // from 1
    const ReportPage *current() const { return page(currentPage()); }
    QImage renderCurrent(qreal zoom) const;

private:
    std::vector<ReportPage> m_pages;
    int m_current = 0;
};
