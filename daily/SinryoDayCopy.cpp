#include "daily/SinryoDayCopy.h"
#include "core/DatabaseError.h"

#include <algorithm>

#include "core/Messages.h"
#include "core/WriteTransaction.h"
#include "daily/SinryoCalc.h"
#include "daily/SinryoModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <QVector>

const QStringList &TSinryoDayCopy::Tables()
{
    static const QStringList tables{QStringLiteral("T_月次診療明細"),
                                    QStringLiteral("TEMP_月次診療明細")};
    return tables;
}

QString TSinryoDayCopy::FailureMessage()
{
    return QStringLiteral("日付ＤＯのコピーができませんでした。");
}

bool TSinryoDayCopy::AppendDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow)
{
    m_error.clear();
    m_copied = 0;
    QSqlQuery src(m_db);
    src.prepare(QStringLiteral("SELECT Ｐコード, 医事ID, 診療行為名, 点数・薬価, 数量, 回数, 計算区分,"
                               " 点数, セット検査 FROM T_月次診療明細"
                               " WHERE 患者ID=? AND 診療年月=? AND ページ日=? ORDER BY 行"));
    src.addBindValue(patientId);
    src.addBindValue(sourceDate / 100);
    src.addBindValue(sourceDate % 100);
    if (!src.exec()) {
        m_error = DatabaseErrorText(src.lastError());
        return false;
    }
    // Read the source first: the target may be the same table.
    QVector<QVariantList> rows;
    while (src.next())
        rows.append({src.value(0).toInt(), src.value(1).toLongLong(), src.value(2).toString(),
                     src.value(3).toDouble(), src.value(4).toDouble(), src.value(5).toInt(),
                     src.value(6).toInt(), src.value(7).toInt(), src.value(8).toInt()});
    if (!RowsEnded(src, &m_error))
        return false;
    src.finish();

    // The copied rows follow every stored row of the page, also one the grid
    // does not show (an item that left the master), so that no line number
    // is taken twice and the rows keep their order until the page is saved.
    for (const QString &table : Tables()) {
        QSqlQuery last(m_db);
        last.prepare(QStringLiteral("SELECT Max(行) FROM ") + table
                     + QStringLiteral(" WHERE 患者ID=? AND 診療年月=? AND ページ日=?"));
        last.addBindValue(patientId);
        last.addBindValue(yearMonth);
        last.addBindValue(day);
        if (!last.exec() || !last.next()) {
            m_error = DatabaseErrorText(last.lastError());
            return false;
        }
        firstRow = std::max(firstRow, last.value(0).toInt() + 1);
    }

    for (const QString &table : Tables()) {
        QSqlQuery ins(m_db);
        ins.prepare(QStringLiteral("INSERT INTO ") + table
                    + QStringLiteral(" (患者ID, 診療年月, ページ日, 行, Ｐコード, 医事ID, 診療行為名,"
                                     " 点数・薬価, 数量, 回数, 計算区分, 点数, セット検査)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        int n = firstRow;
        for (const QVariantList &r : rows) {
            ins.addBindValue(patientId);
            ins.addBindValue(yearMonth);
            ins.addBindValue(day);
            ins.addBindValue(n++);
            for (const QVariant &v : r)
                ins.addBindValue(v);
            if (!ins.exec()) {
                m_error = DatabaseErrorText(ins.lastError());
                return false;
            }
        }
    }
    m_copied = rows.size();
    return true;
}

bool TSinryoDayCopy::CopyDay(int patientId, int sourceDate, int yearMonth, int day, int firstRow,
                             const std::function<bool()> &loadPage,
                             const std::function<bool()> &savePage)
{
    m_error.clear();
    TWriteTransaction t(m_db);
    if (!t.isOpen()) {
        m_error = t.lastError();
        Messages::error(FailureMessage() + QLatin1Char('\n') + m_error);
        return false;
    }
    const bool loaded = AppendDay(patientId, sourceDate, yearMonth, day, firstRow)
                        && (!loadPage || loadPage());
    const int copied = m_copied;
    // The page now holds the copied rows; the save writes them for good.
    t.rollback();
    if (!loaded) {
        m_copied = 0;
        Messages::error(m_error.isEmpty() ? FailureMessage()
                                          : FailureMessage() + QLatin1Char('\n') + m_error);
        return false;
    }
    if (savePage && !savePage()) {
        m_copied = 0;
        return false; // the save has rolled back and said why
    }
    m_copied = copied;
    return true;
}

bool TSinryoDayCopy::CopyIntoModel(TSinryoModel &model, int sourceDate)
{
    if (!model.HasPatient())
        return false;
    const int before = SinryoCalc::CountTreatmentDays(model.Page.Rows);
    // One past the last data row: the page ends in its empty typing row.
    const int firstRow = int(model.Page.Rows.size());
    const bool ok = CopyDay(
        model.PatientID(), sourceDate, model.CurrentYearMonth(), model.Day(), firstRow,
        [&model] {
            model.LoadPage(true);
            return true;
        },
        [&model] { return model.SavePage(); });
    if (!ok) {
        // Nothing was copied: the page and the days stay as stored.
        model.LoadPage(true);
        model.MarkTreatmentDays();
        return false;
    }
    model.MarkTreatmentDays();
    const int after = SinryoCalc::CountTreatmentDays(model.Page.Rows);
    if (after != before)
        model.SetTreatmentDays(model.TreatmentDays() + after - before);
    return ok;
}
