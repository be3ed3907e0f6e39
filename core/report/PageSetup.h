#pragma once
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>

// Paper, orientation and margins of a report page. Every length of the
// report layer is in report units of 1/96 inch (A4 portrait is 794 x 1123).
struct PageSetup {
    enum class Paper { A4, B5 };  // B5 is JIS B5 (182 x 257 mm), not ISO B5

    Paper paper = Paper::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    qreal marginTop = 0, marginLeft = 0, marginRight = 0, marginBottom = 0;

    static constexpr qreal UnitsPerInch = 96.0;

    void setMargins(qreal top, qreal left, qreal right, qreal bottom)
    {
        marginTop = top; marginLeft = left; marginRight = right; marginBottom = bottom;
    }

    // The whole sheet in report units, rounded to whole units as the
    // forms give them (A4 794 x 1123, B5 688 x 971).
    QSizeF pageSize() const;
    // The area inside the margins, in page coordinates.
    QRectF contentRect() const;
    QPageSize qPageSize() const;
    QPageLayout pageLayout() const;  // full sheet, no printer margins
};
