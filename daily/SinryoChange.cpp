#include "daily/SinryoChange.h"
#include "core/DatabaseError.h"

#include "daily/SinryoCalc.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <utility>

using namespace SinryoCalc;

QVector<TPCodeItem> TSinryoChange::LoadCategories(const QSqlDatabase &yakuzai, QString *error)
{
    QVector<TPCodeItem> items;
    QSqlQuery q(yakuzai);
    if (!q.exec(QStringLiteral("SELECT 医事名称, Ｐコード FROM Ｐコード ORDER BY Ｐコード"))) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return items;
    }
    while (q.next())
        items.append({q.value(1).isNull() ? QString() : QString::number(q.value(1).toLongLong()),
                      q.value(0).toString()});
    if (!RowsEnded(q, error))
        items.clear();
    return items;
}

int TSinryoChange::CategoryRowOf(const QVector<TPCodeItem> &categories, int code)
{
    const QString text = QString::number(code);
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].Code == text)
            return i;
    return -1;
}

int TSinryoChange::ResultOfCategory(const QString &codeText)
{
    bool ok = false;
    const int code = codeText.trimmed().toInt(&ok);
    // The two negative results mean something else; a code never is one.
    return ok && code >= 0 ? code : NoChange;
}

void TSinryoChange::LoadRows(const QVector<TSinryoRow> &itemRows, int selectionStart, int selectionEnd)
{
    FirstItemRow = selectionStart;
    LastItemRow = selectionEnd;
    if (LastItemRow < FirstItemRow)
        std::swap(FirstItemRow, LastItemRow);
    Rows.clear();
    for (int g = FirstItemRow; g <= LastItemRow; ++g) {
        const int i = g - 1;
        TSinryoRow copy;
        if (i >= 0 && i < itemRows.size())
            for (int c = ColKubun; c <= ColSetKensa; ++c)
                copy[c] = itemRows[i][c];
        Rows.append(copy);
    }
    Rows.append(TSinryoRow{});
}

void TSinryoChange::WritePrices(QVector<TSinryoRow> &itemRows) const
{
    for (int k = 0; k < Rows.size() && FirstItemRow + k <= LastItemRow; ++k) {
        const int i = FirstItemRow + k - 1;
        if (i >= 0 && i < itemRows.size())
            itemRows[i][ColTensuYakka] = Rows[k][ColTensuYakka];
    }
}

std::optional<int> TSinryoChange::TypedPoints(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    return t.toInt();
}

int TSinryoChange::ComputedPoints(const TSinryoRow &row)
{
    const int kind = CellInt(row[ColKeisan], 0);
    const qint64 price = CellDecimal(row[ColTensuYakka]).value_or(0);
    const std::optional<qint64> quantity = CellDecimal(row[ColSuryo]);
    const double value = RowValue(kind, quantity.value_or(0), price);
    if (kind == 1 || kind == 3 || kind == 4)
        return BlockPoints(value);
    return TruncToInt(value);
}

std::optional<long double> TSinryoChange::PriceForPoints(int kind, int typed, int computed, int old,
                                                         qint64 quantity4)
{
    const long double b = static_cast<long double>(computed) + typed - old;
    switch (kind) {
    case 1:
    case 2:
        return b;
    case 3:
    case 4:
        if (quantity4 == 0)
            return std::nullopt;
        return b * 10.0L / (static_cast<long double>(quantity4) / 10000.0L);
    default:
        return 0.0L;
    }
}

QString TSinryoChange::PriceText(long double price)
{
    // nearbyint rounds halves to even under the default rounding mode.
    const long double scaled = std::nearbyint(price * 10000.0L);
    if (!(scaled == scaled) || std::fabs(scaled) > 9.0e17L)
        return QStringLiteral("0");
    const qint64 v = static_cast<qint64>(scaled);
    const qint64 a = v < 0 ? -v : v;
    QString text = QString::number(a / 10000);
    QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    return v < 0 ? QLatin1Char('-') + text : text;
}

TSinryoChange::PointsEdit TSinryoChange::ApplyTypedPoints(TSinryoRow &row, const QString &text)
{
    const std::optional<int> typed = TypedPoints(text);
    if (!typed)
        return PointsEdit::None;
    const int old = CellInt(row[ColTensu], 0);
    if (*typed == old)
        return PointsEdit::None;
    if (CellId(row[ColIjiID], 0) == 0) {
        row[ColTensu].clear();
        return PointsEdit::Cleared;
    }
    const int kind = CellInt(row[ColKeisan], 0);
    const std::optional<long double> price = PriceForPoints(
        kind, *typed, ComputedPoints(row), old, CellDecimal(row[ColSuryo]).value_or(0));
    if (!price)
        return PointsEdit::None; // no price gives these points: the row stays as it was
    row[ColTensuYakka] = PriceText(*price);
    row[ColTensu] = text.trimmed();
    return PointsEdit::PriceSet;
}
