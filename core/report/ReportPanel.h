#pragma once
#include "core/report/ReportItem.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ReportGrid;
class ReportLayout;
class ReportPage;
class ReportPanel;

// What a panel's print hook gets: the report, the page being drawn (hooks
// may draw on it directly), the panel and its place on the page.
struct PrintEvent {
    ReportLayout &report;
    ReportPage &page;
    ReportPanel &panel;
    QRectF rect;
};
using PanelHook = std::function<void(const PrintEvent &)>;

// A layout panel: a box of items and child panels, printed on every page
// (page headers, column headings, footers, bands of a form) or, as a
// sub-panel, in the cells of a grid. Before it prints, beforePrint runs
// (fill the items, switch the panel or items off); afterPrint runs after.
//
// Placement: a panel with an alignment stacks inside its parent in the
// order the panels were added: Top panels from the top down, Bottom panels
// from the bottom up, a Client panel takes what remains; width follows the
// parent. A panel without alignment keeps its own geometry (relative to
// its parent). Panels print in the order they were added unless a print
// order is set (lower first). A disabled panel keeps its place and prints
// nothing.
class ReportPanel {
public:
    enum class Align { None, Top, Bottom, Client };

    explicit ReportPanel(QString name = QString());
    virtual ~ReportPanel();
    ReportPanel(const ReportPanel &) = delete;
    ReportPanel &operator=(const ReportPanel &) = delete;

    const QString &name() const { return m_name; }

    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF &g) { m_geometry = g; }
    void setGeometry(qreal left, qreal top, qreal width, qreal height) { m_geometry = QRectF(left, top, width, height); }
    qreal height() const { return m_geometry.height(); }
    qreal width() const { return m_geometry.width(); }
    void setHeight(qreal h) { m_geometry.setHeight(h); }
    void setWidth(qreal w) { m_geometry.setWidth(w); }
    Align align() const { return m_align; }
    void setAlign(Align a) { m_align = a; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    int printOrder() const { return m_printOrder; }
    void setPrintOrder(int order) { m_printOrder = order; }
    QColor background() const { return m_background; }
    void setBackground(QColor c) { m_background = c; }

    // Items, owned by the panel; rect relative to the panel.
    ReportItem &addItem(const QString &name, const QRectF &rect, const QString &text = QString());
    ReportItem &addItem(const QString &name, qreal left, qreal top, qreal width, qreal height,
                        const QString &text = QString())
    {
        return addItem(name, QRectF(left, top, width, height), text);
    }
    // The item of that name in this panel or its children, or nullptr.
    virtual ReportItem *findItem(const QString &name);
    // The panel of that name among this panel and its descendants.
    virtual ReportPanel *findPanel(const QString &name);
    const std::vector<std::unique_ptr<ReportItem>> &items() const { return m_items; }
    // Calls fn for every item of this panel, its children and (grids) its
    // sub-panels, e.g. to keep and restore the design colours of a form.
    virtual void forEachItem(const std::function<void(ReportItem &)> &fn);

    // Child panels, owned by this panel.
    ReportPanel &addPanel(const QString &name, Align align = Align::Top, qreal height = 0);
    ReportPanel &addPanel(const QString &name, const QRectF &geometry);
    ReportGrid &addGrid(const QString &name, int cols, int rows, Align align = Align::Client, qreal height = 0);
    ReportGrid &addGrid(const QString &name, int cols, int rows, const QRectF &geometry);
    const std::vector<std::unique_ptr<ReportPanel>> &panels() const { return m_panels; }

    PanelHook beforePrint;
    PanelHook afterPrint;

    // Draws the panel at rect (its place on the page): hooks, background,
    // items, child panels. Grids override it to print their cells.
    virtual void render(ReportLayout &report, ReportPage &page, const QRectF &rect);

protected:
    // Items and children, without the hooks.
    void renderContent(ReportLayout &report, ReportPage &page, const QRectF &rect);

private:
    QString m_name;
    QRectF m_geometry;
    Align m_align = Align::None;
    bool m_enabled = true;
    int m_printOrder = 0;
    QColor m_background;
    std::vector<std::unique_ptr<ReportItem>> m_items;
    std::vector<std::unique_ptr<ReportPanel>> m_panels;
};
