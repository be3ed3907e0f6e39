#include "core/report/ReportPanel.h"
#include "core/report/ReportPage.h"

#include <algorithm>

ReportPanel::ReportPanel(QString name) : m_name(std::move(name)) {}
ReportPanel::~ReportPanel() = default;

ReportItem &ReportPanel::addItem(const QString &name, const QRectF &rect, const QString &text)
{
    m_items.push_back(std::make_unique<ReportItem>(name, rect));
    m_items.back()->setText(text);
    return *m_items.back();
}

ReportItem *ReportPanel::findItem(const QString &name)
{
    for (auto &i : m_items)
        if (i->name() == name)
            return i.get();
    for (auto &p : m_panels)
        if (ReportItem *i = p->findItem(name))
            return i;
    return nullptr;
}

ReportPanel *ReportPanel::findPanel(const QString &name)
{
    if (m_name == name)
        return this;
    for (auto &p : m_panels)
        if (ReportPanel *found = p->findPanel(name))
            return found;
    return nullptr;
}

void ReportPanel::forEachItem(const std::function<void(ReportItem &)> &fn)
{
    for (auto &i : m_items)
        fn(*i);
    for (auto &p : m_panels)
        p->forEachItem(fn);
}

ReportPanel &ReportPanel::addPanel(const QString &name, Align align, qreal height)
{
    m_panels.push_back(std::make_unique<ReportPanel>(name));
    m_panels.back()->setAlign(align);
    m_panels.back()->setHeight(height);
    return *m_panels.back();
}

ReportPanel &ReportPanel::addPanel(const QString &name, const QRectF &geometry)
{
    ReportPanel &p = addPanel(name, Align::None, 0);
    p.setGeometry(geometry);
    return p;
}

void ReportPanel::render(ReportLayout &report, ReportPage &page, const QRectF &rect)
{
    if (!m_enabled)
        return;
    if (beforePrint)
        beforePrint(PrintEvent{report, page, *this, rect});
    if (!m_enabled)
        return;
    renderContent(report, page, rect);
    if (afterPrint)
        afterPrint(PrintEvent{report, page, *this, rect});
}

void ReportPanel::renderContent(ReportLayout &report, ReportPage &page, const QRectF &rect)
{
    if (m_background.isValid())
        page.fillRect(rect, m_background);
    for (const auto &item : m_items)
        item->render(page, rect.topLeft());
    if (m_panels.empty())
        return;

    // Place the children: top and bottom panels stack in the order added,
    // the client panels share what remains.
    std::vector<QRectF> places(m_panels.size());
    qreal top = rect.top();
    qreal bottom = rect.bottom();
    for (size_t i = 0; i < m_panels.size(); ++i) {
        const ReportPanel &p = *m_panels[i];
        switch (p.align()) {
        case Align::Top:
            places[i] = QRectF(rect.left(), top, rect.width(), p.height());
            top += p.height();
            break;
        case Align::Bottom:
            bottom -= p.height();
            places[i] = QRectF(rect.left(), bottom, rect.width(), p.height());
            break;
        case Align::None:
            places[i] = p.geometry().translated(rect.topLeft());
            break;
        case Align::Client:
            break;
        }
    }
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i]->align() == Align::Client)
            places[i] = QRectF(rect.left(), top, rect.width(), qMax<qreal>(0, bottom - top));

    std::vector<size_t> order(m_panels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_panels[a]->printOrder() < m_panels[b]->printOrder(); });
    for (size_t i : order) {
        // Aligned panels take their size from the parent; remember it so
        // hooks and grids see their real size.
        if (m_panels[i]->align() != Align::None)
            m_panels[i]->setGeometry(places[i].translated(-rect.topLeft()));
        m_panels[i]->render(report, page, places[i]);
    }
}
