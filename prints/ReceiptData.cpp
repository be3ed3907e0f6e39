#include "prints/ReceiptData.h"
#include "core/DatabaseError.h"

#include "core/CodeTables.h"
#include "daily/GetujiClaimed.h"
#include "daily/KanjaRecord.h"
#include "daily/SinryoCalc.h"
#include "prints/ReceiptRules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <tuple>

namespace {

bool fail(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = DatabaseErrorText(q.lastError());
    return false;
}

// Prepares and runs a query with its values bound in order.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() || fail(q, error);
}

// The row by column name. The names are those of the statement's columns,
// the same for every row it gives: they are taken once.
// The columns from first on.
QHash<QString, QVariant> rowOf(const SqliteStatement &q, QStringList *names, int first = 0)
{
    if (names->isEmpty()) {
        for (int i = first; i < q.columnCount(); ++i)
            names->append(q.columnName(i));
    }
    QHash<QString, QVariant> row;
    row.reserve(names->size());
    for (int i = 0; i < names->size(); ++i)
        row.insert(names->at(i), q.value(first + i));
    return row;
}

} // namespace

QDate ReceiptStoredDate(const QVariant &stored)
{
    return TKanjaRecord::DateOf(stored);
}

TReceiptPayerFlags ReadPayerFlags(const QHash<QString, QVariant> &kanja)
{
    TReceiptPayerFlags f;
    const auto law = [&kanja](const char16_t *column) {
        return TKanjaRecord::PayerLawNumber(kanja.value(QString::fromUtf16(column)).toString());
    };
    f.Rouken = law(u"市町村負担番号") == 27;
    f.Kouhi1Law = law(u"公費①負担番号");
    f.Kouhi2Law = law(u"公費②負担番号");
    f.Kouhi41 = f.Kouhi1Law == 41 || f.Kouhi2Law == 41;
    const int type = kanja.value(QStringLiteral("レセプト様式")).toInt();
    const bool national = type == 2 || type == 4 || type == 7 || type == 8 || type == 10;
    const auto local = [](int l) { return l >= 90 && l <= 92; };
    f.LocalSubsidy = !national && (local(f.Kouhi1Law) || local(f.Kouhi2Law));
    f.Genbaku = f.Kouhi1Law == 19 || f.Kouhi2Law == 19;
    return f;
}

const TReceiptSum *TReceiptData::sum(int code) const
{
    for (const TReceiptSum &s : Sums)
        if (s.Code == code)
            return &s;
    return nullptr;
}

bool TReceiptData::Load(const QSqlDatabase &db, int kanjaId, int month, int printMode, TReceiptData *out,
                        QString *error)
{
    TReceiptReader reader(db);
    return reader.Read(kanjaId, month, printMode, out, error);
}

TReceiptReader::TReceiptReader(const QSqlDatabase &db, const TReceiptRules *rules)
    : m_db(db), m_rules(rules), m_begin(db), m_end(db), m_getuji(db), m_kanja(db), m_diseases(db), m_sums(db),
      m_details(db)
{
}

TReceiptReader::~TReceiptReader() = default;

bool TReceiptReader::exec(SqliteStatement &q, const QString &sql, const QVariantList &values, QString *error)
{
    // Each statement is prepared on its first use and run again after that.
    if (!q.prepare(sql)) {
        if (error)
            *error = DatabaseErrorText(q.lastError());
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = DatabaseErrorText(q.lastError());
    return false;
}

bool TReceiptReader::Read(int kanjaId, int month, int printMode, TReceiptData *out, QString *error)
{
    *out = TReceiptData();
    if (error)
        error->clear();
    // A patient's rows are read from one state of the file: a save by
    // another program between two of the reads cannot put two states on
    // one sheet. Inside a caller's transaction its state is read as it is.
    const bool ownSnapshot = !SqliteStatement::inTransaction(m_db);
    if (ownSnapshot && !exec(m_begin, QStringLiteral("BEGIN"), {}, error))
        return false;
    TReceiptData d;
    const bool read = readPatient(kanjaId, month, printMode, &d, error);
    for (SqliteStatement *q : {&m_getuji, &m_kanja, &m_diseases, &m_sums, &m_details})
        q->finish();
    // Nothing was written in it: it ends with ROLLBACK, which no other
    // program can hold up.
    if (ownSnapshot && !exec(m_end, QStringLiteral("ROLLBACK"), {}, read ? error : nullptr))
        return false;
    if (read)
        *out = std::move(d);
    return read;
}

bool TReceiptReader::readPatient(int kanjaId, int month, int printMode, TReceiptData *out, QString *error)
{
    TReceiptData &d = *out;
    d.KanjaID = kanjaId;
    d.Month = month;
    d.PrintMode = printMode;

    SqliteStatement &g = m_getuji;
    if (!exec(g, QStringLiteral("SELECT * FROM T_月次診療 WHERE 患者ID=? AND 診療年月=?"), {kanjaId, month}, error)
        || !g.next())
        return false;
    d.Getuji = rowOf(g, &m_getujiNames);
    SqliteStatement &k = m_kanja;
    if (!exec(k, QStringLiteral("SELECT rowid, * FROM T_患者 WHERE 患者ID=?"), {kanjaId}, error) || !k.next())
        return false;
    d.KanjaRow = k.int64Value(0);
    d.Kanja = rowOf(k, &m_kanjaNames, 1);

    // Diseases listed in the month, as the rules say.
    static const TMainReceiptRules mainRules;
    const TReceiptRules &rules = m_rules ? *m_rules : mainRules;
    SqliteStatement &q = m_diseases;
    if (!exec(q, QStringLiteral("SELECT 行, 傷病名, 診療開始日, 転帰, 転帰年月日 FROM T_傷病名 WHERE 患者ID=? ORDER BY 行"),
              {kanjaId}, error))
        return false;
    while (q.next()) {
        TReceiptDisease s;
        s.Row = q.intValue(0);
        s.Name = q.textValue(1);
        s.Start = ReceiptStoredDate(q.value(2));
        s.Outcome = q.intValue(3);
        s.OutcomeDate = ReceiptStoredDate(q.value(4));
        if (!rules.ListsDisease(s, month))
            continue;
        if (s.Outcome == 3)
            d.DeathInMonth = true;
        d.Diseases.push_back(s);
    }
    if (!RowsEnded(q, error))
        return false;

    if (printMode != 3) {
        SqliteStatement &sums = m_sums;
        if (!exec(sums, QStringLiteral("SELECT Ｐコード, Sum(点数), Sum(回数), IFNULL(Sum(内加算点数), 0)"
                                       " FROM T_月次診療点数 WHERE 患者ID=? AND 診療年月=?"
                                       " GROUP BY Ｐコード ORDER BY Ｐコード"),
                  {kanjaId, month}, error))
            return false;
        while (sums.next())
            d.Sums.push_back({sums.intValue(0), sums.value(1), sums.value(2), sums.int64Value(3)});
        if (!RowsEnded(sums, error))
            return false;

        // Read in the order of the table's key, then put in the order the
        // receipts print the rows in.
        static const QString detailsSql =
            QStringLiteral("SELECT %1 FROM T_月次診療明細 WHERE 患者ID=? AND 診療年月=? ORDER BY ページ日, 行")
                .arg(PrintedDetailColumns());
        SqliteStatement &details = m_details;
        if (!exec(details, detailsSql, {kanjaId, month}, error))
            return false;
        std::vector<TPlacedDetail> read;
        int shohou = 0;
        while (details.next()) {
            read.push_back(PrintedDetailOf(details));
            const TPrintedDetail &m = read.back().Detail;
            // A prescription is counted under every code its points are
            // stored under (2528, 2529 fold into 2520); a surcharge row (割増)
            // adds to the prescription it goes with and is none itself.
            if (SinryoCalc::FoldSinryoCode(m.Code) == 2520 && m.Keisan != 2)
                ++shohou;
        }
        if (!RowsEnded(details, error))
            return false;
        SortAsPrinted(&read);
        d.Details.reserve(read.size());
        for (TPlacedDetail &r : read)
            d.Details.push_back(std::move(r.Detail));
        d.MultiShohou = shohou >= 2;
    }

    // The clinic is read once for the reader's whole run.
    if (!m_clinicRead) {
        m_hasClinic = LoadIryoKikan(m_db, &m_clinic);
        m_clinicRead = true;
    }
    d.HasClinic = m_hasClinic;
    if (m_hasClinic)
        d.Clinic = m_clinic;
    d.Flags = ReadPayerFlags(d.Kanja);
    return true;
}

bool ReceiptPatients(const QSqlDatabase &db, const TReceiptChoice &choice, QList<int> *ids, QString *error,
                     QList<TReceiptRunPatient> *who)
{
    ids->clear();
    if (who)
        who->clear();
    QList<int> types;
    if (choice.ReceiptType >= 0) {
        types << choice.ReceiptType;
    } else {
        for (const TComboType &t : HokenTypeList)
            if ((choice.Group == 1 && IsSyahoType(t.Code)) || (choice.Group == 2 && IsKokuhoType(t.Code)))
                types << t.Code;
    }
    if (types.isEmpty())
        return true;
    QStringList marks;
    for (int i = 0; i < types.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("SELECT T_月次診療.患者ID, T_患者.rowid, T_患者.氏名 FROM T_月次診療 INNER JOIN T_患者 ON T_月次診療.患者ID = T_患者.患者ID"
                                 " WHERE T_月次診療.診療年月=? AND T_患者.レセプト様式 IN (%1) AND %2")
                      .arg(marks.join(QLatin1Char(',')), GetujiClaimedSql());
    if (choice.PrintMode == 1)
        sql += QStringLiteral(" AND IFNULL(T_月次診療.レセプト発行済, 0)=0");
    sql += QStringLiteral(" ORDER BY T_患者.フリカナ COLLATE JAPANESE, T_月次診療.患者ID");
    QVariantList values = {choice.Month};
    for (int t : types)
        values << t;
    QSqlQuery q(db);
    if (!run(q, sql, values, error))
        return false;
    while (q.next()) {
        ids->append(q.value(0).toInt());
        if (who)
            who->append({q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toString()});
    }
    if (!RowsEnded(q, error)) {
        ids->clear();
        if (who)
            who->clear();
        return false;
    }
    return true;
}
