/*
 * Gathers master data for the printed lists and arranges it into pages. The drug list reads T_薬剤,
 * narrowed to the Ｐコード range of a 診療区分 group when that group is known, into one flat line per
 * item. The preset and set-examination lists each run one joined query of header and line tables,
 * which collectGroups folds into groups of one header and its lines. LayoutMasterGroups then gives
 * every printed row a band (titles, header details, lines or fillers) page by page, and the
 * remaining functions build the page heading's group caption, print date and page number.
 */
#include "masters/MasterPrintList.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/NumberText.h"
#include "masters/MasterList.h"

#include <QSqlError>
#include <functional>
#include <QSqlQuery>
#include <QVariant>

namespace {

template <size_t N>
QString codeName(const std::array<TComboType, N> &table, const QVariant &stored)
{
    // The code is read strictly and used as an index into table; a non-integer or out-of-range
    // code prints empty.
    const std::optional<qint64> code = StrictInteger(stored);
    if (!code || *code < 0 || *code >= qint64(N))
        return QString();
    return table[size_t(*code)].Name;
}

// "%6.2f" for a value that is not 0, else empty.
QString amountText(const QVariant &stored)
{
    // Zero, NULL and non-numbers all print blank; 12.5 prints as " 12.50", padded to six
    // characters.
    const std::optional<double> v = StrictNumber(stored);
    if (!v || *v == 0)
        return QString();
    return QString::asprintf("%6.2f", *v);
}

// The category name, or its number when the category table lacks it.
QString categoryText(const QVariant &name, const QVariant &code)
{
    const QString n = name.isNull() ? QString() : name.toString();
    // A NULL or empty name falls back to the stored code, as for a Ｐコード missing from the Ｐコード
    // table.
    return n.isEmpty() ? ValueText(code) : n;
}

QString idText(const QVariant &stored)
{
    // Whole numbers print without decimals; any other value prints through ValueText as stored.
    if (const std::optional<qint64> id = StrictInteger(stored))
        return QString::number(*id);
    return ValueText(stored);
}

bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    if (!q.prepare(sql)) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    // Values bind by position, in the order of the ? marks in sql.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    return true;
}

// Runs a query whose columns 0 to 3 are the group's ID, name, 登録年月日 and
// 最終利用日 and groups its rows by the ID; extra fills the rest of the
// header from a row, line a line.
QList<TMasterGroup> collectGroups(const QSqlDatabase &db, const QString &sql, QString *error,
                                  const std::function<void(const QSqlQuery &, TMasterGroupHeader &)> &extra,
                                  const std::function<TMasterGroupLine(const QSqlQuery &)> &line)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!runQuery(q, sql, {}, error))
        return {};
    QList<TMasterGroup> groups;
    QVariant current;
    bool first = true;
    while (q.next()) {
        const QVariant id = q.value(0);
        // A group starts whenever the ID differs from the row before, so the query's ORDER BY must
        // keep the rows of one ID together; both callers sort by ID within the name, then by 行.
        if (first || id != current) {
            TMasterGroupHeader h;
            h.Id = idText(q.value(0));
            h.Name = q.value(1).toString();
            h.Toroku = MasterDateText(q.value(2));
            h.Saisyu = MasterDateText(q.value(3));
            if (extra)
                extra(q, h);
            groups.append(TMasterGroup{h, {}});
            current = id;
            first = false;
        }
        // Every row, including the one that opened the group, adds one line.
        groups.last().Lines << line(q);
    }
    // A failed or incomplete read returns no groups and leaves the reason in error.
    if (!RowsEnded(q, error))
        return {};
    return groups;
}

} // namespace

QString TMasterListGroup::Text() const
{
    // The code is padded to two digits: code 5 with name "内服" gives "05|内服".
    return QString::asprintf("%.2d|", Code) + Name;
}

QList<TMasterListGroup> MasterListGroups()
{
    // Group 0, 全印刷, comes first, then each group of SinryoNameList in its own order.
    QList<TMasterListGroup> groups{{0, QStringLiteral("全印刷")}};
    for (const TSinryoName &g : SinryoNameList)
        groups.append({g.Group, g.Name});
    return groups;
}

bool MasterGroupRange(int group, int *low, int *high)
{
    bool known = false;
    for (const TSinryoName &g : SinryoNameList)
        known = known || g.Group == group;
    if (!known)
        return false;
    // A code not ending in 0 covers its own hundred of Ｐコード, one ending in 0 its thousand: 21
    // gives 2100 up to 2200, 20 gives 2000 up to 3000, high being exclusive.
    if (group % 10 != 0) {
        *low = group * 100;
        *high = group * 100 + 100;
    } else {
        *low = group / 10 * 1000;
        *high = group / 10 * 1000 + 1000;
    }
    return true;
}

QString MasterGroupLine(int group)
{
    for (const TMasterListGroup &g : MasterListGroups())
        if (g.Code == group)
            return QStringLiteral("診療区分 【") + g.Text() + QStringLiteral("】");
    // A group not in the list is captioned as printing all.
    return QStringLiteral("診療区分 【00|全印刷】");
}

QString MasterPrintDate(int today)
{
    // today is a number of the form yyyymmdd, split into year, month and day by division; month
    // and day are padded with spaces to two places.
    return QStringLiteral("印刷日：") + QString::asprintf("%4d年%2d月%2d日", today / 10000, today / 100 % 100, today % 100);
}

QString MasterPageText(int page)
{
    // The page number is padded with zeros to three digits: page 7 prints as "007".
    return QString::asprintf("ﾍﾟｰｼﾞ ：%.3d", page);
}

QList<TYakuzaiListLine> BuildYakuzaiList(const QSqlDatabase &db, int group, QString *error)
{
    QList<TYakuzaiListLine> lines;
    // The category name comes from the first matching row of the Ｐコード table, so duplicate codes
    // there do not repeat an item.
    QString sql = QStringLiteral(
        "SELECT y.薬剤名, y.Ｐコード, (SELECT p.医事名称 FROM Ｐコード p WHERE p.Ｐコード = y.Ｐコード LIMIT 1),"
        " y.計算区分, y.使用区分, y.明細区分, y.点麻区分, y.診療日数, y.重量, y.点数・薬価, y.プリセット,"
        " y.単位, y.修正年月日, y.最終使用日 FROM T_薬剤 y");
    QVariantList values;
    int low = 0, high = 0;
    // Only a group known to MasterGroupRange narrows the query; any other group lists every item.
    if (MasterGroupRange(group, &low, &high)) {
        sql += QStringLiteral(" WHERE y.Ｐコード >= ? AND y.Ｐコード < ?");
        values << low << high;
    }
    sql += QStringLiteral(" ORDER BY y.Ｐコード, y.薬剤名, y.ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!runQuery(q, sql, values, error))
        return lines;
    while (q.next()) {
        TYakuzaiListLine l;
        l.Name = q.value(0).toString();
        l.IjiKubun = categoryText(q.value(2), q.value(1));
        l.Keisan = codeName(KeisanKubunList, q.value(3));
        l.Siyou = codeName(SiyouKubunList, q.value(4));
        l.Meisai = codeName(MeisaiKubunList, q.value(5));
        l.Tenma = codeName(TenmaKubunList, q.value(6));
        const std::optional<qint64> days = StrictInteger(q.value(7));
        // 診療日数 above 0 prints 加算; zero, NULL or a non-integer prints nothing.
        l.Sinryo = days && *days > 0 ? QStringLiteral("加算") : QString();
        l.Juryo = amountText(q.value(8));
        const std::optional<qint64> keisan = StrictInteger(q.value(3));
        // The points or price print only when 計算区分 reads as a non-zero whole number.
        l.Tensu = keisan && *keisan != 0 ? amountText(q.value(9)) : QString();
        l.Preset = amountText(q.value(10));
        l.Tani = q.value(11).toString();
        l.Syusei = MasterDateText(q.value(12));
        l.Saisyu = MasterDateText(q.value(13));
        lines << l;
    }
    if (!RowsEnded(q, error))
        return {};
    return lines;
}

QList<TMasterGroup> BuildPresetList(const QSqlDatabase &db, int order, QString *error)
{
    // The LEFT JOIN takes only the T_薬剤 row with the lowest rowid for a line's item ID, so
    // duplicate item IDs do not repeat a line and a line whose item is missing still prints its
    // ID; the INNER JOIN leaves presets without lines off the list. order 0 sorts by name, any
    // other value by code.
    const QString sql = QStringLiteral(
        "SELECT h.ID, h.約束処方名, h.登録年月日, h.最終利用日, l.行, l.薬剤ID, l.数量, y.Ｐコード,"
        " (SELECT p.医事名称 FROM Ｐコード p WHERE p.Ｐコード = y.Ｐコード LIMIT 1), y.薬剤名, y.単位"
        " FROM T_約束処方名 h INNER JOIN T_約束処方 l ON l.ID = h.ID"
        " LEFT JOIN T_薬剤 y ON y.rowid = (SELECT MIN(z.rowid) FROM T_薬剤 z WHERE z.ID = l.薬剤ID)")
        + (order == 0 ? QStringLiteral(" ORDER BY h.約束処方名, h.ID, l.行") : QStringLiteral(" ORDER BY h.ID, l.行"));
    return collectGroups(
        db, sql, error, nullptr,
        [](const QSqlQuery &r) {
            TMasterGroupLine l;
            l.No = idText(r.value(4));
            l.ItemId = idText(r.value(5));
            l.Suryo = ValueText(r.value(6));
            l.IjiKubun = categoryText(r.value(8), r.value(7));
            l.Name = r.value(9).toString();
            l.Tani = r.value(10).toString();
            return l;
        });
}

QList<TMasterGroup> BuildSetList(const QSqlDatabase &db, int order, QString *error)
{
    // As with presets, set examinations without content lines do not appear; the category and
    // points belong to the header, not to the lines.
    const QString sql = QStringLiteral(
        "SELECT h.ID, h.検査名, h.登録年月日, h.最終利用日, h.Ｐコード,"
        " (SELECT p.医事名称 FROM Ｐコード p WHERE p.Ｐコード = h.Ｐコード LIMIT 1), h.点数, l.行, l.検査内容"
        " FROM T_セット検査名 h INNER JOIN T_セット検査 l ON l.ID = h.ID")
        + (order == 0 ? QStringLiteral(" ORDER BY h.検査名, h.ID, l.行") : QStringLiteral(" ORDER BY h.ID, l.行"));
    return collectGroups(
        db, sql, error,
        [](const QSqlQuery &r, TMasterGroupHeader &h) {
            h.IjiKubun = categoryText(r.value(5), r.value(4));
            h.Tensu = ValueText(r.value(6));
        },
        [](const QSqlQuery &r) {
            TMasterGroupLine l;
            l.No = idText(r.value(7));
            l.Name = r.value(8).toString();
            return l;
        });
}

QList<QList<TMasterBandRow>> LayoutMasterGroups(const QList<TMasterGroup> &groups, int rowsPerPage)
{
    // Each page holds exactly rowsPerPage rows. A group prints as SubTitle, SubDetail and
    // MainTitle, then one MainDetail per line, and each row's Group and Line index back into
    // groups.
    QList<QList<TMasterBandRow>> pages;
    int g = 0, l = 0;
    // Skip groups without lines.
    auto settle = [&] {
        while (g < groups.size() && l >= groups.at(g).Lines.size()) {
            ++g;
            l = 0;
        }
    };
    // With no group that has lines, no page is produced.
    settle();
    bool done = g >= groups.size();
    enum { NewGroup, AfterTitle, AfterHeader, InLines } state = NewGroup;
    while (!done) {
        QList<TMasterBandRow> page;
        for (int r = 0; r < rowsPerPage; ++r) {
            TMasterBandRow row;
            row.Group = g;
            if (done) {
                row.Group = -1;
                row.Band = TMasterBand::Empty;
                // The list's closing double rule over the first empty row.
                row.DoubleTop = r > 0 && page.last().Band == TMasterBand::MainDetail;
            } else if (state == NewGroup) {
                // A new group needs its three title rows plus room for a line: with 10 rows a
                // page, a group due at row 7 turns rows 7 to 9 into ClearLine and starts on the
                // next page, and the first of those rows carries the double rule.
                if (r >= rowsPerPage - 3) {
                    row.Band = TMasterBand::ClearLine;
                    row.DoubleTop = r > 0 && page.last().Band != TMasterBand::ClearLine;
                } else {
                    row.Band = TMasterBand::SubTitle;
                    state = AfterTitle;
                }
            } else if (state == AfterTitle) {
                row.Band = TMasterBand::SubDetail;
                state = AfterHeader;
            } else if (state == AfterHeader) {
                row.Band = TMasterBand::MainTitle;
                state = InLines;
            } else if (r == 0) {
                // A group continued on a new page repeats its titles.
                row.Band = TMasterBand::SubTitle;
                state = AfterTitle;
            } else {
                // row.Group was set before settle, so it still names this line's group; settle
                // then moves past the finished group and any empty ones after it.
                row.Band = TMasterBand::MainDetail;
                row.Line = l;
                ++l;
                const int before = g;
                settle();
                if (g >= groups.size()) {
                    // The last line of all closes the list, and the rest of the page fills with
                    // Empty rows.
                    row.DoubleBottom = true;
                    row.GroupEnds = true;
                    done = true;
                } else if (g != before) {
                    row.GroupEnds = true;
                    state = NewGroup;
                }
            }
            page << row;
        }
        pages << page;
    }
    return pages;
}
