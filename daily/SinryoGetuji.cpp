#include "daily/SinryoGetuji.h"

#include "daily/Futankin.h"
#include "daily/MonthSum.h"
#include "daily/SinryoCalc.h"

#include "core/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace SinryoCalc;

namespace {

int intOf(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }

// Treatment entry's own columns of the month record, in the stored order,
// from 保険診療日数 to 全額自己負担 without 修正, which says whether the row
// was rewritten.
const QStringList &ownColumns()
{
    static const QStringList own = {QStringLiteral("保険診療日数"), QStringLiteral("公費①診療日数"), QStringLiteral("公費②診療日数"),
                                    QStringLiteral("保険請求点"), QStringLiteral("保険薬剤一部負担金額"),
                                    QStringLiteral("保険一部負担金額"), QStringLiteral("公費①請求点"),
                                    QStringLiteral("公費①薬剤一部負担金額"), QStringLiteral("公費①一部負担金額"),
                                    QStringLiteral("公費②請求点"), QStringLiteral("公費②薬剤一部負担金額"),
                                    QStringLiteral("公費②一部負担金額"), QStringLiteral("生保受給者番号"),
                                    QStringLiteral("保険一部負担金額修正"), QStringLiteral("全額自己負担")};
    return own;
}

// What the write of a day reads of the record: the own columns and the
// issued flags its changes may clear.
const QStringList &figureColumns()
{
    static const QStringList columns = ownColumns() + GetujiIssuedFlags();
    return columns;
}

// The record's figures a write of a day reads and writes, in the places
// of TSinryoGetuji::Figure: some of the own columns, the issued flags, and
// the two columns written with them.
const QStringList &figureNumberColumns()
{
    static const QStringList columns = [] {
        const QStringList &flags = GetujiIssuedFlags();
        Q_ASSERT(flags.size() == 3);
        return QStringList{QStringLiteral("保険診療日数"), QStringLiteral("保険請求点"), QStringLiteral("公費①請求点"),
                           QStringLiteral("公費②請求点"), QStringLiteral("保険薬剤一部負担金額"),
                           QStringLiteral("保険一部負担金額"), QStringLiteral("保険一部負担金額修正"), flags[0], flags[1],
                           flags[2], QStringLiteral("控除金額"), QStringLiteral("修正")};
    }();
    return columns;
}

// A stored value that is a whole number, or NULL (0).
bool wholeNumber(const QVariant &v, qint64 *n)
{
    if (v.isNull()) {
        *n = 0;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        *n = v.toLongLong();
        return true;
    default:
        return false;
    }
}

// The welfare number as stored: right-aligned in 7 characters.
QString storedWelfareNumber(const QString &number)
{
    return number.left(7).rightJustified(7, QLatin1Char(' '));
}

// The summary's own columns as the row stores them.
QMap<QString, QVariant> ownValues(const TSeikyu &s)
{
    const QStringList &own = ownColumns();
    const QVariantList values = {s.TreatmentDays, 0, 0, s.MedicalCost, s.DrugCopay, s.Copay, 0, 0, 0, 0, 0, 0,
                                 storedWelfareNumber(s.WelfareNumber), s.ManualCopay, s.FullSelfPay};
    QMap<QString, QVariant> out;
    for (int c = 0; c < own.size(); ++c)
        out.insert(own[c], values[c]);
    return out;
}

// The summary as the row holds it.
TSeikyu seikyuOf(int patientID, int yearMonth, const TGetujiSeen &row)
{
    TSeikyu s;
    s.PatientID = patientID;
    s.YearMonth = yearMonth;
    s.TreatmentDays = intOf(row.value(QStringLiteral("保険診療日数")));
    s.MedicalCost = intOf(row.value(QStringLiteral("保険請求点")));
    s.DrugCopay = intOf(row.value(QStringLiteral("保険薬剤一部負担金額")));
    s.Copay = intOf(row.value(QStringLiteral("保険一部負担金額")));
    s.WelfareNumber = row.value(QStringLiteral("生保受給者番号")).toString().left(7);
    s.ManualCopay = intOf(row.value(QStringLiteral("保険一部負担金額修正")));
    s.FullSelfPay = intOf(row.value(QStringLiteral("全額自己負担")));
    return s;
}

constexpr int MaxYen = int(SinryoCalc::MaxPoints * 10);

// Values the month's row and the receipt cannot hold are never written (a
// negative cost would even delete the row).
bool outOfRange(const TSeikyu &v)
{
    const auto held = [](int x, int most) { return x >= 0 && x <= most; };
    return !held(v.TreatmentDays, 31) || !held(v.MedicalCost, MaxYen) || !held(v.DrugCopay, MaxYen)
           || !held(v.Copay, MaxYen);
}

} // namespace

QString SummaryChangedMessage(bool byThisProgram)
{
    return (byThisProgram ? QStringLiteral("表示中の月次データはこのプログラムの別の画面で変更されました．\n")
                          : QStringLiteral("表示中の月次データは他のプログラムで変更されました．\n"))
           + QStringLiteral("入力した診療内容は保存済みです．月次データを読み直します．");
}

QString TSinryoGetuji::FailedText()
{
    return QStringLiteral("月次データの保存に失敗しました。");
}

QString TSinryoGetuji::RangeText()
{
    return QStringLiteral("診療日数または金額が範囲外です。");
}

TSinryoGetuji::TSinryoGetuji(const QSqlDatabase &iryo) : m_iryo(iryo), m_writer(iryo), m_statements(iryo) {}

SqliteStatement *TSinryoGetuji::statement(const QString &sql)
{
    return m_statements.get(sql, &m_lastError);
}

qint64 TSinryoGetuji::dataVersion()
{
    SqliteStatement *q = statement(QStringLiteral("PRAGMA main.data_version"));
    if (!q || !q->exec() || !q->next())
        return -1;
    const qint64 version = q->int64Value(0);
    q->finish();
    return version;
}

bool TSinryoGetuji::readRow(int patientID, int yearMonth, const QStringList &columns, TGetujiSeen *row)
{
    if (m_writer.Read(patientID, yearMonth, columns, row))
        return true;
    m_lastError = m_writer.LastError();
    return false;
}

bool TSinryoGetuji::storedMonthPoints(int patientID, int yearMonth, const TSinryoSections &sections, qint64 *points)
{
    // The points of the rows of known sections, summed here: the month's
    // points are their plain sum (TMonthSum), so no grouping or sort.
    SqliteStatement *q = statement(QStringLiteral("SELECT Ｐコード, 点数 FROM main.T_月次診療点数 "
                                                  "WHERE 患者ID=? AND 診療年月=? AND ページ日>0"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    q->addBindValue(yearMonth);
    qint64 sum = 0;
    if (q->exec())
        while (q->next()) {
            const int s = sections.IndexOf(q->intValue(0));
            if (s >= 0 && s < TSinryoSections::Count)
                sum += q->int64Value(1);
        }
    const bool ended = RowsEnded(*q, &m_lastError);
    q->finish();
    if (!ended)
        return false;
    *points = sum;
    return true;
}

bool TSinryoGetuji::readRates(int patientID, int *share, int *subsidy)
{
    SqliteStatement *q = statement(QStringLiteral("SELECT 保険者外来負担割合, 補助割合 FROM T_患者 WHERE 患者ID=?"));
    if (!q)
        return false;
    q->addBindValue(patientID);
    if (!q->exec()) {
        m_lastError = DatabaseErrorText(q->lastError());
        return false;
    }
    const bool found = q->next();
    const QSqlError error = q->lastError();
    *share = found ? intOf(q->value(0)) : m_figures.OutpatientShare;
    *subsidy = found ? intOf(q->value(1)) : 0;
    q->finish();
    if (!found && error.isValid()) {
        m_lastError = DatabaseErrorText(error);
        return false;
    }
    return true;
}

bool TSinryoGetuji::deductionOf(int patientID, qint64 copays, qint64 *deduction)
{
    SqliteStatement *rate = statement(QStringLiteral("SELECT 補助割合 FROM T_患者 WHERE 患者ID=?"));
    if (!rate)
        return false;
    rate->addBindValue(patientID);
    if (!rate->exec()) {
        m_lastError = DatabaseErrorText(rate->lastError());
        return false;
    }
    const bool found = rate->next();
    const QSqlError error = rate->lastError();
    const int percent = found ? intOf(rate->value(0)) : 0;
    rate->finish();
    if (!found && error.isValid()) {
        m_lastError = DatabaseErrorText(error);
        return false;
    }
    *deduction = Futankin::DeductionYen(copays, percent);
    return true;
}

bool TSinryoGetuji::writeColumns(int patientID, int yearMonth, bool existed, const TGetujiSeen &stored,
                                 QMap<QString, QVariant> set, const int *subsidy)
{
    if (set.isEmpty())
        return true;
    const QString drug = QStringLiteral("保険薬剤一部負担金額"), copay = QStringLiteral("保険一部負担金額");
    // The deduction follows the copayments: it is kept while they stay as
    // stored and computed again from the patient's subsidy when they are new.
    if (!existed || set.contains(drug) || set.contains(copay)) {
        const qint64 copays = intOf(set.value(drug, stored.value(drug))) + qint64(intOf(set.value(copay, stored.value(copay))));
        qint64 deduction = 0;
        if (intOf(set.value(QStringLiteral("保険請求点"), stored.value(QStringLiteral("保険請求点")))) > 0) {
            if (subsidy)
                deduction = Futankin::DeductionYen(copays, *subsidy);
            else if (!deductionOf(patientID, copays, &deduction))
                return false;
        }
        set.insert(QStringLiteral("控除金額"), deduction);
    }
    // The writer clears the issued flags of the sheets printing a column
    // that changed. Flags cleared alone rewrite nothing of the record.
    if (std::any_of(set.keyBegin(), set.keyEnd(), [](const QString &c) { return !IsGetujiIssuedFlag(c); }))
        set.insert(QStringLiteral("修正"), existed ? 1 : 0);
    if (!m_writer.Write(patientID, yearMonth, existed, set, &stored)) {
        m_lastError = m_writer.LastError();
        return false;
    }
    return true;
}

void TSinryoGetuji::noteWritten(int patientID, int yearMonth, const TGetujiSeen &stored,
                                const QMap<QString, QVariant> &set)
{
    // What treatment entry read stays what it read for the columns others
    // wrote meanwhile: a later write of one of them is still checked.
    if (!m_seen.Known || m_seen.PatientID != patientID || m_seen.YearMonth != yearMonth)
        m_seen = {true, patientID, yearMonth, stored, -1};
    if (!m_seen.Row.Exists && !set.isEmpty()) {
        m_seen.Row.Exists = true;
        for (const QString &c : ownColumns())
            m_seen.Row.Values.insert(c, stored.value(c));
    }
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        if (ownColumns().contains(it.key()))
            m_seen.Row.Values.insert(it.key(), it.value());
}

bool TSinryoGetuji::ClearFlags(int patientID, int yearMonth, int changedParts)
{
    if (m_writer.ClearFlags(patientID, yearMonth, changedParts))
        return true;
    m_lastError = m_writer.LastError();
    return false;
}

bool TSinryoGetuji::WriteFigures(int patientID, int yearMonth, const TDayPointsMove *move, int changedParts)
{
    // Inside the write of a day: the figures that follow from the rows go
    // with them, so that no stop leaves the month record behind its rows.
    m_lastError.clear();
    m_pending = {};
    m_pendingNumbers = 0;
    m_pendingFollowed = {};
    if (!m_figures.Sections || m_figures.Seikyu.PatientID != patientID || m_figures.Seikyu.YearMonth != yearMonth)
        return ClearFlags(patientID, yearMonth, changedParts);
    TFollowed next;
    next.Known = true;
    next.PatientID = patientID;
    next.YearMonth = yearMonth;
    const bool follows = move && m_followed.Known && m_followed.PatientID == patientID && m_followed.YearMonth == yearMonth;
    // The window's summary takes what is written by column: known here.
    const bool shown = m_seen.Known && m_seen.PatientID == patientID && m_seen.YearMonth == yearMonth && m_seen.Row.Exists;
    if (follows && (!m_followed.Numbers || shown)) {
        // Nothing else wrote since the last write of a day: the month is
        // what it left, moved by the rows this write replaces.
        TMonthSum before, after;
        before.Sum(move->Before, *m_figures.Sections);
        after.Sum(move->After, *m_figures.Sections);
        next = m_followed;
        next.Points += after.MonthPoints - before.MonthPoints;
        if (next.Numbers)
            return writeFollowedNumbers(patientID, yearMonth, std::move(next), changedParts);
    } else if (!readRow(patientID, yearMonth, figureColumns(), &next.Row)
               || !storedMonthPoints(patientID, yearMonth, *m_figures.Sections, &next.Points)
               || !readRates(patientID, &next.Share, &next.Subsidy)) {
        return false;
    }
    const TGetujiSeen stored = next.Row;
    const qint64 points = next.Points;
    const int cost = TruncToInt(static_cast<long double>(points) * 10);
    if (cost < 0 || cost > MaxYen) {
        m_lastError = RangeText();
        return false;
    }
    // A copay typed by hand, here or in another window, stays as typed; a
    // computed one takes the patient's share as stored now.
    const bool automatic = m_figures.Seikyu.ManualCopay != 1 && intOf(stored.value(QStringLiteral("保険一部負担金額修正"))) != 1;
    const int copay = automatic ? AutoCopay(points, next.Share) : m_figures.Seikyu.Copay;
    QMap<QString, QVariant> set;
    TMonthDaysWritten days;
    const QString daysColumn = QStringLiteral("保険診療日数");
    if (!stored.Exists) {
        // A row save never deletes the month record, and makes one only
        // for a cost, with the days the window holds.
        if (cost <= 0) {
            m_pendingFollowed = next;
            return true;
        }
        TSeikyu s = m_figures.Seikyu;
        s.MedicalCost = cost;
        s.Copay = copay;
        s.TreatmentDays = ClampTreatmentDays(m_figures.WindowDays, m_figures.MonthDays);
        if (outOfRange(s)) {
            m_lastError = RangeText();
            return false;
        }
        set = ownValues(s);
        days = {true, true, 0, s.TreatmentDays};
    } else {
        // The days go with the rows: the stored count moved by this
        // write's own change, so that a stop leaves them with the points.
        const int before = intOf(stored.value(daysColumn));
        const int after = ClampTreatmentDays(before + m_figures.DaysChange, m_figures.MonthDays);
        if (after != before)
            set.insert(daysColumn, after);
        days = {true, false, before, after};
        for (const auto &[column, value] : {std::pair{QStringLiteral("保険請求点"), cost},
                                            std::pair{QStringLiteral("公費①請求点"), 0},
                                            std::pair{QStringLiteral("公費②請求点"), 0}})
            if (!TGetujiWriter::SameValue(stored.value(column), value))
                set.insert(column, value);
        if (automatic && !TGetujiWriter::SameValue(stored.value(QStringLiteral("保険一部負担金額")), copay))
            set.insert(QStringLiteral("保険一部負担金額"), copay);
        // The rows the sheets print changed: their flags, where set, are
        // written 0 with the figures.
        for (const QString &flag : GetujiFlagsClearedByParts(changedParts))
            if (!TGetujiWriter::SameValue(stored.value(flag), 0))
                set.insert(flag, 0);
    }
    if (!writeColumns(patientID, yearMonth, stored.Exists, stored, set, &next.Subsidy))
        return false;
    // Taken as stored only when the day's transaction commits. A write
    // that took points away and left the month none emptied it: the
    // record is then this window's to remove.
    m_pending = {true, patientID, yearMonth, stored, set, days,
                 cost > 0 ? 0 : (changedParts & SheetPoints) ? 1 : -1, cost};
    next.Row.Exists = stored.Exists || !set.isEmpty();
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        if (next.Row.Values.contains(it.key()))
            next.Row.Values.insert(it.key(), it.value());
    // The flags the writer cleared for the columns written.
    if (stored.Exists)
        for (const QString &flag : GetujiFlagsClearedBy(set.keys()))
            if (next.Row.Values.contains(flag))
                next.Row.Values.insert(flag, 0);
    // Followed from here by its figures, when they are whole numbers.
    if (next.Row.Exists) {
        const QStringList &columns = figureNumberColumns();
        next.Numbers = true;
        for (int c = 0; c < Deduction && next.Numbers; ++c)
            next.Numbers = wholeNumber(next.Row.value(columns[c]), &next.Figures[size_t(c)]);
        if (next.Numbers)
            next.Row = {};
    }
    m_pendingFollowed = next;
    return true;
}

bool TSinryoGetuji::writeFollowedNumbers(int patientID, int yearMonth, TFollowed next, int changedParts)
{
    // As WriteFigures writes a record that exists, by the figures alone.
    std::array<qint64, FigureCount> &stored = next.Figures;
    const qint64 points = next.Points;
    const int cost = TruncToInt(static_cast<long double>(points) * 10);
    if (cost < 0 || cost > MaxYen) {
        m_lastError = RangeText();
        return false;
    }
    const bool automatic = m_figures.Seikyu.ManualCopay != 1 && stored[CopayTyped] != 1;
    const int copay = automatic ? AutoCopay(points, next.Share) : m_figures.Seikyu.Copay;
    std::array<qint64, FigureCount> values{};
    quint32 set = 0;
    const auto put = [&](int place, qint64 value) {
        if (stored[size_t(place)] != value) {
            set |= 1u << place;
            values[size_t(place)] = value;
        }
    };
    const int before = int(stored[Days]);
    const int after = ClampTreatmentDays(before + m_figures.DaysChange, m_figures.MonthDays);
    put(Days, after);
    put(Cost, cost);
    put(Public1, 0);
    put(Public2, 0);
    if (automatic)
        put(Copay, copay);
    // The flags of the sheets printing what the rows changed.
    for (const QString &flag : GetujiFlagsClearedByParts(changedParts))
        put(Flag1 + int(GetujiIssuedFlags().indexOf(flag)), 0);
    const auto has = [&set](int place) { return (set & (1u << place)) != 0; };
    const auto now = [&](int place) { return has(place) ? values[size_t(place)] : stored[size_t(place)]; };
    // The deduction follows the copayments (as writeColumns).
    if (has(DrugCopay) || has(Copay)) {
        const qint64 copays = qint64(int(now(DrugCopay))) + int(now(Copay));
        values[Deduction] = int(now(Cost)) > 0 ? Futankin::DeductionYen(copays, next.Subsidy) : 0;
        set |= 1u << Deduction;
    }
    const quint32 flags = (1u << Flag1) | (1u << Flag2) | (1u << Flag3);
    if (set & ~flags) {
        values[Revised] = 1;
        set |= 1u << Revised;
    }
    quint32 cleared = 0;
    if (!m_writer.WriteNumbers(patientID, yearMonth, figureNumberColumns(), set, values.data(), &cleared)) {
        m_lastError = m_writer.LastError();
        return false;
    }
    for (int c = 0; c < FigureCount; ++c)
        if (has(c))
            stored[size_t(c)] = values[size_t(c)];
        else if (cleared & (1u << c))
            stored[size_t(c)] = 0;
    m_pending = {};
    m_pending.Known = true;
    m_pending.PatientID = patientID;
    m_pending.YearMonth = yearMonth;
    m_pending.Days = {true, false, before, after};
    m_pending.Emptied = cost > 0 ? 0 : (changedParts & SheetPoints) ? 1 : -1;
    m_pending.RowsCost = cost;
    m_pendingNumbers = set;
    m_pendingValues = values;
    m_pendingFollowed = std::move(next);
    return true;
}

void TSinryoGetuji::FiguresCommitted()
{
    // Any other write of the store leaves nothing to follow.
    m_followed = m_pendingFollowed;
    m_pendingFollowed = {};
    m_daysWritten = {};
    if (!m_pending.Known)
        return;
    noteWritten(m_pending.PatientID, m_pending.YearMonth, m_pending.Stored, m_pending.Set);
    // A write by the figures: the summary's own columns among them.
    if (m_pendingNumbers != 0) {
        const QStringList &columns = figureNumberColumns();
        for (const int c : {Days, Cost, Public1, Public2, DrugCopay, Copay, CopayTyped})
            if (m_pendingNumbers & (1u << c))
                m_seen.Row.Values.insert(columns[c], int(m_pendingValues[size_t(c)]));
        m_pendingNumbers = 0;
    }
    if (m_pending.Emptied >= 0)
        m_seen.Emptied = m_pending.Emptied == 1;
    m_seen.RowsCost = m_pending.RowsCost;
    m_daysWritten = m_pending.Days;
    m_pending = {};
}

void TSinryoGetuji::FiguresRolledBack()
{
    m_pending = {};
    m_pendingNumbers = 0;
    m_pendingFollowed = {};
    m_followed = {};
}

std::optional<TSeikyu> TSinryoGetuji::Load(int patientID, int yearMonth, bool shown)
{
    m_lastError.clear();
    if (shown)
        m_seen = {};
    TGetujiSeen row;
    if (!readRow(patientID, yearMonth, ownColumns(), &row))
        return std::nullopt;
    if (shown)
        m_seen = {true, patientID, yearMonth, row, dataVersion()};
    if (!row.Exists)
        return std::nullopt;
    return seikyuOf(patientID, yearMonth, row);
}

TSinryoGetuji::SummaryWrite TSinryoGetuji::Save(TSeikyu &s, const TSummaryFromRows *from)
{
    m_lastError.clear();
    m_refusal = TGetujiWriter::Outcome::Unchanged;
    m_refusedOverThisProgram = false;
    m_followed = {}; // the summary writes the record by itself
    const auto refuse = [this, &s](TGetujiWriter::Outcome why) {
        m_refusal = why;
        // No other connection committed since the window read the row:
        // the change came from this program's own other window.
        m_refusedOverThisProgram = m_seen.Known && m_seen.PatientID == s.PatientID && m_seen.YearMonth == s.YearMonth
                                   && m_seen.DataVersion >= 0 && dataVersion() == m_seen.DataVersion;
        return SummaryWrite::Refused;
    };
    const auto failed = [this](const QString &error) {
        m_lastError = error;
        return SummaryWrite::Failed;
    };
    if (s.PatientID <= 0)
        return SummaryWrite::Unchanged;
    if (outOfRange(s))
        return failed(RangeText());
    TWriteTransaction t(m_iryo, &m_transaction);
    if (!t.isOpen())
        return failed(t.lastError());
    TGetujiSeen stored;
    if (!readRow(s.PatientID, s.YearMonth, ownColumns(), &stored))
        return SummaryWrite::Failed;
    const bool existed = stored.Exists;
    // What this window read of the row: a column is written only when the
    // window changed it, and only over the value it read.
    const bool seenKnown = m_seen.Known && m_seen.PatientID == s.PatientID && m_seen.YearMonth == s.YearMonth;
    const TGetujiSeen seen = seenKnown ? m_seen.Row : stored;
    if (from && from->Sections) {
        // What the stored rows give now: another program may have saved
        // days of this month since they were read into the work copy.
        qint64 points = 0;
        if (!storedMonthPoints(s.PatientID, s.YearMonth, *from->Sections, &points))
            return SummaryWrite::Failed;
        const int cost = TruncToInt(static_cast<long double>(points) * 10);
        // The automatic copay follows a cost that moved, as the month sums
        // would have done; a copay typed on the same cost stays as typed.
        if (s.ManualCopay != 1 && cost != s.MedicalCost)
            s.Copay = AutoCopay(points, from->OutpatientShare);
        s.MedicalCost = cost;
        if (!from->DaysTyped) {
            // The days this program added or took away, on top of what is
            // stored now.
            const int storedDays = intOf(stored.value(QStringLiteral("保険診療日数")));
            s.TreatmentDays = ClampTreatmentDays(storedDays + s.TreatmentDays - from->DaysBase, from->MonthDays);
        }
        // The stored rows may hold more than this program's copy did.
        if (outOfRange(s))
            return failed(RangeText());
    }
    const QString daysColumn = QStringLiteral("保険診療日数");
    const QString costColumn = QStringLiteral("保険請求点");
    const bool daysCounted = from && !from->DaysTyped;
    // The cost summed from the rows changed when the rows give another one
    // than the window last worked out; a cost another writer stored since
    // is not the window's change.
    const QVariant costMine =
        from && seenKnown && m_seen.RowsCost >= 0 ? QVariant(m_seen.RowsCost) : seen.value(costColumn);
    const QMap<QString, QVariant> wanted = ownValues(s);
    // The columns this window changed; counted days follow what is stored now.
    QMap<QString, QVariant> set;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QString &c = it.key();
        const bool days = c == daysColumn && daysCounted;
        const QVariant &mine = days ? QVariant(from->DaysBase) : c == costColumn ? costMine : seen.value(c);
        if (!existed || (!TGetujiWriter::SameValue(it.value(), mine) && !TGetujiWriter::SameValue(it.value(), stored.value(c))))
            set.insert(c, it.value());
        else if (days && !TGetujiWriter::SameValue(it.value(), stored.value(c)))
            set.insert(c, it.value());
    }
    // A month without cost keeps no row, but only this window's own change
    // removes it: its cost fell to nothing, or the rows its writes of days
    // emptied. A cost another writer set to 0 is no reason.
    const int cost = s.MedicalCost;
    const bool emptiedHere = seenKnown && m_seen.Emptied;
    const bool removes = existed && cost <= 0 && (emptiedHere || !TGetujiWriter::SameValue(costMine, cost));
    const bool writes = removes || (!set.isEmpty() && (existed || cost > 0));
    if (from || writes) {
        // Each column written must be stored as this window read it, and
        // the row must not have been made or removed elsewhere meanwhile;
        // the patient must still be registered. A row removed must hold
        // every column of the window's as it read them.
        TGetujiSeen asRead;
        asRead.Exists = writes ? seen.Exists : existed;
        if (removes)
            for (const QString &c : ownColumns())
                asRead.Values.insert(c, seen.value(c));
        else
            for (auto it = set.cbegin(); it != set.cend(); ++it)
                if (!(it.key() == daysColumn && daysCounted))
                    asRead.Values.insert(it.key(), seen.value(it.key()));
        switch (m_writer.Compare(s.PatientID, s.YearMonth, asRead)) {
        case TGetujiWriter::Outcome::Unchanged:
            break;
        case TGetujiWriter::Outcome::PatientGone:
            return refuse(TGetujiWriter::Outcome::PatientGone);
        case TGetujiWriter::Outcome::Failed:
            return failed(m_writer.LastError());
        default:
            return refuse(TGetujiWriter::Outcome::Changed);
        }
    }
    if (from) {
        // Written over what another program stored since it was read:
        // refused. The copay computed with a share that was changed; typed
        // days over days that were changed.
        if (from->CheckShare) {
            int share = 0, subsidy = 0;
            if (!readRates(s.PatientID, &share, &subsidy))
                return SummaryWrite::Failed;
            if (share != from->OutpatientShare)
                return refuse(TGetujiWriter::Outcome::Changed);
        }
        if (from->DaysTyped && intOf(stored.value(daysColumn)) != from->DaysBase)
            return refuse(TGetujiWriter::Outcome::Changed);
    }
    // Columns the window did not change take what is stored now.
    if (existed) {
        const TSeikyu now = seikyuOf(s.PatientID, s.YearMonth, stored);
        if (!set.contains(QStringLiteral("保険薬剤一部負担金額")))
            s.DrugCopay = now.DrugCopay;
        if (!set.contains(QStringLiteral("保険一部負担金額")))
            s.Copay = now.Copay;
        if (!set.contains(QStringLiteral("生保受給者番号")))
            s.WelfareNumber = now.WelfareNumber;
        if (!set.contains(QStringLiteral("保険一部負担金額修正")))
            s.ManualCopay = now.ManualCopay;
        if (!set.contains(QStringLiteral("全額自己負担")))
            s.FullSelfPay = now.FullSelfPay;
        // The cost summed from the rows stays what the window shows.
        if (!from && !set.contains(costColumn))
            s.MedicalCost = now.MedicalCost;
        if (!set.contains(daysColumn))
            s.TreatmentDays = now.TreatmentDays;
    }

    SummaryWrite result = SummaryWrite::Unchanged;
    if (removes) {
        if (!m_writer.Delete(s.PatientID, s.YearMonth))
            return failed(m_writer.LastError());
        result = SummaryWrite::Deleted;
        set.clear();
    } else if (writes) {
        if (!writeColumns(s.PatientID, s.YearMonth, existed, stored, set))
            return SummaryWrite::Failed;
        result = existed ? SummaryWrite::Updated : SummaryWrite::Inserted;
    } else {
        // No row is made for a month without cost.
        set.clear();
    }
    if (!t.commit())
        return failed(t.lastError());
    if (result == SummaryWrite::Deleted) {
        m_seen = {true, s.PatientID, s.YearMonth, TGetujiSeen{}, dataVersion()};
        for (const QString &c : ownColumns())
            m_seen.Row.Values.insert(c, QVariant());
    } else {
        // The row as it is now is what the window shows from here on.
        TGetujiSeen now = stored;
        now.Exists = existed || !set.isEmpty();
        for (const QString &c : ownColumns())
            now.Values.insert(c, set.contains(c) ? set.value(c) : stored.value(c));
        m_seen = {true, s.PatientID, s.YearMonth, now, dataVersion()};
        if (from)
            m_seen.RowsCost = cost;
    }
    return result;
}
