/*
 * Builds the item picker's list from the master database in one of three modes. Single items come
 * from T_薬剤, filtered by a treatment group's code range and a folded name prefix. Set examinations
 * and preset prescriptions are filtered by folded name only. Search clears the previous results,
 * runs the mode's query, and leaves the current row, the pressed group button, the clear-field
 * flag and any failure text for the window to read. Group button presses and releases only set
 * state, which the next single-item search consumes.
 */
#include "daily/SinryoPicker.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "core/DataBase1.h"
#include "core/NumberText.h"
#include "core/SqlFunctions.h"
#include "daily/SinryoCalc.h"

#include <QSqlError>
#include <QSqlQuery>

// Indexed by button; codes not ending in 0 are the subgroups 11 to 14, and the rest are whole
// groups. CodeRange relies on this split.
const std::array<int, 11> TSinryoPicker::GroupCodes = {11, 12, 13, 14, 20, 30, 40, 50, 60, 70, 80};

QString PickerLikePattern(const QString &text)
{
    // Fold first, then escape: full-width ％ and ＿ fold into the ASCII
    // wildcards and must still match as typed.
    return EscapeLike(KanaFold(text)) + QLatin1Char('%');
}

TSinryoPicker::TSinryoPicker() : m_db(TDM1::DBYakuzai()) {}

TSinryoPicker::TSinryoPicker(const QSqlDatabase &db) : m_db(db) {}

bool TSinryoPicker::SetMode(int mode)
{
    // An unchanged mode returns false, so the window does not search again.
    if (mode == m_mode)
        return false;
    m_mode = mode;
    return true;
}

void TSinryoPicker::GroupPressed(int group)
{
    m_groupFilter = group;
}

void TSinryoPicker::GroupReleased()
{
    // After a release, the next single-item search lists every group instead of taking the group
    // from the row's code; that search then clears the flag.
    m_groupFilter = 0;
    m_showAllGroups = true;
}

QStringList TSinryoPicker::HeaderTexts(int mode)
{
    switch (mode) {
    case SetKensa:
        return {QStringLiteral("コード"), QStringLiteral("セット検査名称"), QStringLiteral("点　数")};
    case Yakusoku:
        return {QStringLiteral("コード"), QStringLiteral("約 束 処 方 名"), QString()};
    default:
        return {QStringLiteral("医事区分"), QStringLiteral("医　事　名　称"), QStringLiteral("点・薬")};
    }
}

int TSinryoPicker::GroupIndex(int group)
{
    for (int i = 0; i < int(GroupCodes.size()); ++i)
        if (GroupCodes[i] == group)
            return i;
    return -1;
}

std::pair<int, int> TSinryoPicker::CodeRange(int group)
{
    // Groups 11 to 14 own a hundred codes each, groups 20 to 80 a thousand.
    if (group % 10 != 0)
        return {group * 100, group * 100 + 100};
    const int low = group / 10 * 1000;
    return {low, low + 1000};
}

QString TSinryoPicker::FormatPrice(double value)
{
    // Two decimals are trimmed: 12.50 gives "12.5", and 3.00 gives "3".
    QString s = QString::number(value, 'f', 2);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A small negative value such as -0.001 rounds to "-0.00" and trims to "-0", which is shown as
    // 0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool TSinryoPicker::Search(const QString &searchText, const TPickerContext &context)
{
    // Results are cleared first, so a failed search, or one in NoMode (which runs no query and
    // returns true), leaves an empty list.
    m_rows.clear();
    m_currentRow = -1;
    m_failure.clear();
    QString text = searchText.trimmed();
    // Text that the user did not type (a name copied in from the row) does
    // not filter, and the field is emptied.
    m_clearSearchField = !context.NameTyped;
    if (!context.NameTyped)
        text.clear();

    bool ok = true;
    switch (m_mode) {
    case SetKensa:
        ok = SearchSetKensa(text, context);
        break;
    case Yakusoku:
        ok = SearchYakusoku(text, context);
        break;
    case Tandoku:
        ok = SearchTandoku(text, context);
        break;
    default:
        break;
    }
    // A list cut short by an error shows nothing to choose from.
    if (!ok) {
        m_rows.clear();
        m_currentRow = -1;
    }
    // When no row was picked by name, the first row becomes current; an empty list stays at -1.
    if (m_currentRow < 0 && !m_rows.isEmpty())
        m_currentRow = 0;
    return ok;
}

bool TSinryoPicker::QueryByName(QSqlQuery &q, const QString &select, const QString &nameColumn,
                                const QString &text, const TPickerContext &context)
{
    // A row that already has an item lists everything; typed text filters.
    const bool filter = !text.isEmpty() && !context.RowHasItem;
    // With a filter this reads, for sets, "... WHERE KanaFold(検査名) LIKE ? ESCAPE '\' ORDER BY ID,
    // 検査名 COLLATE JAPANESE". The query needs the KanaFold function and the JAPANESE collation on
    // m_db, or exec fails.
    q.prepare(select
              + (filter ? QStringLiteral(" WHERE KanaFold(") + nameColumn + QStringLiteral(") LIKE ? ESCAPE '\\'")
                        : QString())
              + QStringLiteral(" ORDER BY ID, ") + nameColumn + QStringLiteral(" COLLATE JAPANESE"));
    if (filter)
        q.addBindValue(PickerLikePattern(text));
    if (!q.exec()) {
        // The failure text is kept for FailureText, and Search empties the list.
        m_failure = DatabaseErrorText(q.lastError());
        return false;
    }
    return true;
}

bool TSinryoPicker::SearchSetKensa(const QString &text, const TPickerContext &context)
{
    QSqlQuery q(m_db);
    if (!QueryByName(q, QStringLiteral("SELECT ID, Ｐコード, 検査名, 点数 FROM T_セット検査名"), QStringLiteral("検査名"),
                     text, context))
        return false;
    while (q.next()) {
        TPickerRow row;
        row.ID = q.value(0).toString();
        row.Code = q.value(1).toInt();
        row.Name = q.value(2).toString();
        // A points value that is no number gives Price 0 with PriceIsNumber false, while the shown
        // cell keeps the stored value's text.
        const std::optional<double> price = SinryoCalc::StoredNumber(q.value(3));
        row.Price = price.value_or(0);
        row.PriceIsNumber = price.has_value();
        row.Cells = {row.ID, row.Name, ValueText(q.value(3))};
        m_rows.append(row);
    }
    return RowsEnded(q, &m_failure);
}

bool TSinryoPicker::SearchYakusoku(const QString &text, const TPickerContext &context)
{
    QSqlQuery q(m_db);
    if (!QueryByName(q, QStringLiteral("SELECT ID, 約束処方名, 登録年月日, 最終利用日 FROM T_約束処方名"),
                     QStringLiteral("約束処方名"), text, context))
        return false;
    while (q.next()) {
        TPickerRow row;
        row.ID = q.value(0).toString();
        row.Name = q.value(1).toString();
        row.Cells = {row.ID, row.Name, QString()};
        m_rows.append(row);
    }
    return RowsEnded(q, &m_failure);
}

bool TSinryoPicker::SearchTandoku(const QString &text, const TPickerContext &context)
{
    bool codeIsNumber = false;
    const int rowCode = context.RowCode.trimmed().toInt(&codeIsNumber);
    // With no button held and no release pending, the group comes from the row's code through
    // GetSinryoGroup, or none when the code is no number.
    if (m_groupFilter == 0 && !m_showAllGroups)
        m_groupFilter = codeIsNumber ? GetSinryoGroup(rowCode) : 0;
    m_showAllGroups = false;
    // The pressed button always shows the group that filters the list.
    m_pressedGroup = GroupIndex(m_groupFilter) >= 0 ? m_groupFilter : 0;

    QStringList where;
    QVariantList values;
    if (m_groupFilter != 0) {
        // Group 12 filters codes 1200 to 1299, and group 20 filters codes 2000 to 2999.
        const auto [low, high] = CodeRange(m_groupFilter);
        where << QStringLiteral("Ｐコード >= ? AND Ｐコード < ?");
        values << low << high;
    }
    if (!text.isEmpty()) {
        // One folded comparison finds the name in half- or full-width,
        // hiragana or katakana, upper or lower case.
        where << QStringLiteral("KanaFold(薬剤名) LIKE ? ESCAPE '\\'");
        values << PickerLikePattern(text);
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT ID, Ｐコード, 薬剤名, 単位, 点数・薬価, 計算区分 FROM T_薬剤 ")
              + (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' '))
              + QStringLiteral("ORDER BY Ｐコード, 薬剤名 COLLATE JAPANESE"));
    // Values are bound in the order their conditions were added: the code range first, then the
    // name.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_failure = DatabaseErrorText(q.lastError());
        return false;
    }
    const QString folded = KanaFold(text);
    while (q.next()) {
        TPickerRow row;
        row.ID = q.value(0).toString();
        row.Code = q.value(1).toInt();
        row.Name = q.value(2).toString();
        row.Unit = q.value(3).toString();
        const std::optional<double> price = SinryoCalc::StoredNumber(q.value(4));
        row.Price = price.value_or(0);
        row.PriceIsNumber = price.has_value();
        row.Kind = q.value(5).toInt();
        // The code cell shows the stored text, and the price passes through FormatPrice, so a
        // non-number shows as 0.
        row.Cells = {q.value(1).toString(), row.Name, FormatPrice(row.Price)};
        // The first listed row whose folded name begins with the folded text becomes current.
        if (!text.isEmpty() && m_currentRow < 0 && KanaFold(row.Name).startsWith(folded))
            m_currentRow = int(m_rows.size());
        m_rows.append(row);
    }
    return RowsEnded(q, &m_failure);
}
