#include "core/report/PageSetup.h"

#include <cmath>

QPageSize PageSetup::qPageSize() const
{
    return QPageSize(paper == Paper::B5 ? QPageSize::JisB5 : QPageSize::A4);
}

QSizeF PageSetup::pageSize() const
{
    const QSizeF mm = qPageSize().size(QPageSize::Millimeter);
    const qreal w = std::round(mm.width() / 25.4 * UnitsPerInch);
    const qreal h = std::round(mm.height() / 25.4 * UnitsPerInch);
    return orientation == QPageLayout::Landscape ? QSizeF(h, w) : QSizeF(w, h);
}

QRectF PageSetup::contentRect() const
{
    const QSizeF s = pageSize();
    return QRectF(marginLeft, marginTop, s.width() - marginLeft - marginRight,
                  s.height() - marginTop - marginBottom);
}

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(qPageSize(), orientation, QMarginsF(0, 0, 0, 0));
}
