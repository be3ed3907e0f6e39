#pragma once
#include "core/report/PageSetup.h"
#include "core/report/ReportGrid.h"
#include "core/report/ReportPage.h"
#include "core/report/ReportPanel.h"

#include <QString>

#include <limits>

// A report design: the page setup and a tree of panels on the content area
// (inside the margins). renderPage() runs the panels' hooks once and
// returns the finished page; the report calls it once per page, in the
// preview and again when printing, so the hooks decide what each page
// holds. Also carries the page counter, the page range chosen for printing
// and the printer the report is set to.
//
//   ReportLayout rep;
//   rep.page.paper = PageSetup::Paper::A4;
//   rep.page.orientation = QPageLayout::Landscape;
//   rep.page.setMargins(54, 38, 37, 36);
//   ReportPanel &head = rep.addPanel("Header", ReportPanel::Align::Top, 60);
//   ReportItem &pageNo = head.addItem("ItemPage", 900, 0, 150, 16);
//   head.beforePrint = [&](const PrintEvent &e) {
//       pageNo.setText(QString::asprintf("ﾍﾟｰｼﾞ ：%.3d", e.report.pageNumber())); };
//   ReportGrid &grid = rep.addGrid("GridList", 1, 21);
//   grid.onCell = [&](ReportGrid &, int, int row, const QRectF &, ReportGrid::CellStatus &) { ... };
//   while (more) pages.push_back(rep.renderPage());
class ReportLayout {
public:
    ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    PageSetup page;

    // The content area's panel; top-level panels are its children.
    ReportPanel &root() { return m_root; }
    ReportPanel &addPanel(const QString &name, ReportPanel::Align align = ReportPanel::Align::Top, qreal height = 0)
    {
        return m_root.addPanel(name, align, height);
    }
    ReportPanel &addPanel(const QString &name, const QRectF &geometry) { return m_root.addPanel(name, geometry); }
    ReportGrid &addGrid(const QString &name, int cols, int rows, ReportPanel::Align align = ReportPanel::Align::Client,
                        qreal height = 0)
    {
        return m_root.addGrid(name, cols, rows, align, height);
    }
    ReportGrid &addGrid(const QString &name, int cols, int rows, const QRectF &geometry)
    {
        return m_root.addGrid(name, cols, rows, geometry);
    }
    ReportItem *findItem(const QString &name) { return m_root.findItem(name); }
    ReportPanel *findPanel(const QString &name) { return m_root.findPanel(name); }
    void forEachItem(const std::function<void(ReportItem &)> &fn) { m_root.forEachItem(fn); }

    // Page counter: the number of the page being rendered (during a
    // render), else of the last page rendered; 0 after a reset.
    int pageNumber() const { return m_pageNumber; }
    void resetPageCounter() { m_pageNumber = 0; }

    // Renders the next page (the counter goes up by one first).
    ReportPage renderPage();
    // The page being rendered, for hooks that draw freely; nullptr outside a render.
    ReportPage *currentPage() const { return m_current; }

    // Pages to print, from 1; lastPage may be beyond the page count.
    int firstPage = 1;
    int lastPage = std::numeric_limits<int>::max();
    // The printer the report is set to (a name of Printers::names()).
    QString printerName;
    // Title of the report: caption of its preview and name of its print jobs.
    QString title;

private:
    ReportPanel m_root;
    int m_pageNumber = 0;
    ReportPage *m_current = nullptr;
    size_t m_lastOperations = 0;  // pages of a report are alike: reserve as much as the last one used
};
