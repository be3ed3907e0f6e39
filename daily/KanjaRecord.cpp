#include "daily/KanjaRecord.h"

#include "core/StoredDate.h"
#include "core/StrConv.h"
#include "core/TextChecks.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A short text read as a whole number the way the law numbers always were:
// leading blanks are allowed, anything else that is not a digit makes it no
// number (0).
int leadingBlankInt(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return 0;
    for (const QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
    return digits.toInt();
}

// An emptied field is no change of a NULL column.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.toString() == b.toString();
}

const char *const kPayerColumns[][2] = {
    {"市町村負担番号", "市町村法別番号"},
    {"公費①負担番号", "公費①法別番号"},
    {"公費②負担番号", "公費②法別番号"},
};

} // namespace

QStringList TKanjaRecord::Columns(const QSqlDatabase &db)
{
    QStringList out;
    const QSqlRecord rec = db.record(QStringLiteral("T_患者"));
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

void TKanjaRecord::Clear(const QSqlDatabase &db)
{
    m_columns = Columns(db);
    m_values.clear();
    for (const QString &c : std::as_const(m_columns))
        m_values.insert(c, QVariant());
    m_original = m_values;
    m_loadedId = 0;
}

bool TKanjaRecord::Load(const QSqlDatabase &db, int kanjaId)
{
    Clear(db);
    if (kanjaId == 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM T_患者 WHERE 患者ID=?"));
    q.addBindValue(kanjaId);
    if (!q.exec() || !q.next())
        return false;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_values.insert(rec.fieldName(i), rec.value(i));
    m_original = m_values;
    m_loadedId = kanjaId;
    return true;
}

bool TKanjaRecord::StoredAsLoaded(const QSqlDatabase &db) const
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM T_患者 WHERE 患者ID=?"));
    q.addBindValue(m_loadedId);
    if (!q.exec() || !q.next())
        return false;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const auto was = m_original.constFind(rec.fieldName(i));
        if (was == m_original.cend() || !sameValue(*was, rec.value(i)))
            return false;
    }
    return true;
}

void TKanjaRecord::setValue(const QString &column, const QVariant &value)
{
    if (!m_columns.contains(column)) {
        qWarning("T_患者 has no column %s", qPrintable(column));
        return;
    }
    m_values.insert(column, value);
}

bool TKanjaRecord::isModified() const
{
    for (const QString &c : m_columns)
        if (!sameValue(m_values.value(c), m_original.value(c)))
            return true;
    return false;
}

void TKanjaRecord::markSaved(int kanjaId)
{
    m_values.insert(QStringLiteral("患者ID"), kanjaId);
    m_original = m_values;
    m_loadedId = kanjaId;
}

void TKanjaRecord::Derive(const QDate &today)
{
    for (const char *c : {"フリカナ", "保険者番号", "保険者記号・番号"}) {
        const QString col = QString::fromUtf8(c);
        if (text(col).trimmed().isEmpty())
            m_values.insert(col, QVariant());
    }
    m_values.insert(QStringLiteral("保険者法別番号"), InsurerLawNumber(text(QStringLiteral("保険者番号"))));
    for (const auto &pc : kPayerColumns)
        m_values.insert(QString::fromUtf8(pc[1]), PayerLawNumber(text(QString::fromUtf8(pc[0]))));
    m_values.insert(QStringLiteral("登録日"), StoredDate(today));
}

int TKanjaRecord::InsurerLawNumber(const QString &hokenNo)
{
    const QString t = hokenNo.trimmed();
    if (t.size() == 4)
        return 1;
    return leadingBlankInt(t.rightJustified(8, QLatin1Char(' ')).left(2));
}

int TKanjaRecord::PayerLawNumber(const QString &payerNo)
{
    return leadingBlankInt(payerNo.left(2));
}

QString TKanjaRecord::ComposeNumber(const QString &cells, int cellCount)
{
    return cells.left(cellCount).leftJustified(cellCount, QLatin1Char(' ')) + QLatin1Char('$');
}

bool TKanjaRecord::ApplyNumberCells(const QString &column, const QString &cells, int cellCount)
{
    const QString composed = ComposeNumber(cells, cellCount);
    const QString stored = text(column);
    if (stored.left(cellCount).trimmed() == composed.left(cellCount).trimmed())
        return false;
    if (stored == composed)
        return false;
    setValue(column, composed);
    return true;
}

QDate TKanjaRecord::DateOf(const QVariant &stored)
{
    return ReadStoredDate(stored);
}

const QList<TKanjaRecord::NumberRule> &TKanjaRecord::NumberRules()
{
    static const QList<NumberRule> rules = {
        {"性別", 0},           {"レセプト様式", 0},     {"職務上の事由", 3},   {"特記事項", 0},
        {"特記事項１", 0},     {"本人家族区分", 2},     {"保険者外来負担割合", 10}, {"診療区分", 0},
        {"年齢種別", 3},       {"市町村負担割合", 10},  {"公費①負担割合", 10}, {"公費②負担割合", 10},
        {"補助割合", 100},     {"職員区分", 1},
    };
    return rules;
}

QString TKanjaRecord::NumberRefusal(const QString &column, const QVariant &value)
{
    for (const NumberRule &rule : NumberRules()) {
        if (column != QString::fromUtf8(rule.column))
            continue;
        if (value.isNull())
            return QString();
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok && n >= 0 && (rule.most == 0 || n <= rule.most))
            return QString();
        if (rule.most == 0)
            return QStringLiteral("%1は0以上の整数で入力してください．").arg(column);
        return QStringLiteral("%1は0から%2までの整数で入力してください．").arg(column).arg(rule.most);
    }
    return QString();
}

QString TKanjaRecord::NumberRefusal() const
{
    for (const NumberRule &rule : NumberRules()) {
        const QString column = QString::fromUtf8(rule.column);
        const QString why = NumberRefusal(column, value(column));
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString TKanjaRecord::TextRefusal() const
{
    for (const QString &column : m_columns) {
        const QVariant v = value(column);
        if (v.typeId() != QMetaType::QString)
            continue;
        if (HasControlCharacters(v.toString(), column == QStringLiteral("備考")))
            return column + QStringLiteral("にタブ・改行などの制御文字は使えません．");
    }
    return QString();
}

QVariant TKanjaRecord::StoredDate(const QDate &date)
{
    if (!date.isValid())
        return QVariant();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
