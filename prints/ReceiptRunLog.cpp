/*
 * Keeps a log of a receipt run, job by job, for the message shown when the run stops. SheetPrinted
 * adds each sheet to the open job, merging consecutive sheets of one patient into one Piece.
 * JobEnded moves the open job to the finished list, and JobThrownAway discards it and counts only
 * its sheets. The mark calls then record, on the last finished job, what became of its patients'
 * issued flags. StoppedText turns the finished jobs, the discarded count and the run's patient
 * order into text, so the calls must come in that order: sheets, then the job's end, then its
 * marks.
 */
#include "prints/ReceiptRunLog.h"

#include <QStringList>

TReceiptRunLog::TReceiptRunLog(const QList<int> &patients, bool marking) : m_patients(patients), m_marking(marking)
{
}

void TReceiptRunLog::SheetPrinted(int kanjaId, int sheet, int sheets)
{
    // Every sheet counts toward the job's total, whether or not it extends a piece.
    ++m_open.Sheets;
    // A piece grows only when the sheet is the same patient's next one: a piece of sheets 1–2
    // followed by sheet 3 becomes 1–3. Any other sheet starts a new piece.
    if (!m_open.Pieces.isEmpty() && m_open.Pieces.last().KanjaID == kanjaId && m_open.Pieces.last().To + 1 == sheet) {
        m_open.Pieces.last().To = sheet;
        return;
    }
    m_open.Pieces.append({kanjaId, sheet, sheet, sheets});
}

void TReceiptRunLog::JobEnded(const QString &where)
{
    m_open.Where = where;
    m_done.append(m_open);
    // The open job is reset, so the next SheetPrinted starts a fresh job.
    m_open = Job();
}

void TReceiptRunLog::JobMarked(int marked)
{
    // A mark reported before any job has ended is dropped.
    if (!m_done.isEmpty())
        m_done.last().Marked = marked;
}

void TReceiptRunLog::JobMarkFailed(bool mayBeKept)
{
    if (!m_done.isEmpty()) {
        m_done.last().MarkFailed = true;
        m_done.last().MarkUncertain = mayBeKept;
    }
}

void TReceiptRunLog::JobThrownAway()
{
    // Only the discarded job's sheet count is kept; its pieces are lost, so StoppedText sees only
    // finished jobs.
    m_thrownAway += m_open.Sheets;
    m_open = Job();
}

QString TReceiptRunLog::jobText(const Job &job, bool marking)
{
    // The patients whose last sheet is in the job: they are marked with it.
    int ended = 0;
    bool split = false;
    for (const Piece &p : job.Pieces) {
        // A patient counts as ended when this piece holds his last sheet; those are the patients
        // the job marks.
        ended += p.last() ? 1 : 0;
        // The job is split when any piece is not a whole patient (sheet 1 through his last).
        split = split || p.From != 1 || !p.last();
    }
    QString text;
    if (!split) {
        // All whole patients, for example 5枚（患者3人）.
        text = QStringLiteral("%1枚（患者%2人）").arg(job.Sheets).arg(ended);
    } else {
        // Whole patients counted, a patient's part named with its sheets.
        QStringList parts;
        int whole = 0;
        // A run of whole patients collapses into one count placed before the next partial piece.
        const auto flushWhole = [&] {
            if (whole > 0)
                parts << QStringLiteral("患者%1人").arg(whole);
            whole = 0;
        };
        for (const Piece &p : job.Pieces) {
            if (p.From == 1 && p.last()) {
                ++whole;
                continue;
            }
            flushWhole();
            // Pieces for two whole patients and then sheets 1–2 of patient 12's 3 give 患者2人，患者番号
            // 12 の1～2枚目.
            parts << (p.From == p.To ? QStringLiteral("患者番号 %1 の%2枚目").arg(p.KanjaID).arg(p.From)
                                     : QStringLiteral("患者番号 %1 の%2～%3枚目").arg(p.KanjaID).arg(p.From).arg(p.To));
        }
        flushWhole();
        text = QStringLiteral("%1枚（%2）").arg(job.Sheets).arg(parts.join(QStringLiteral("，")));
    }
    // Without marking, or when no patient's last sheet is in the job, only the printing is
    // reported.
    if (!marking || ended == 0)
        return text + QStringLiteral("を印刷しました．");
    // An uncertain failure is checked first, so the user is told to check the issued flags on the
    // screen.
    if (job.MarkFailed && job.MarkUncertain)
        return text + QStringLiteral("を印刷しましたが，発行済みになったかどうかはわかりません"
                                     "（診療報酬印刷の画面の「発行済」で確かめてください）．");
    if (job.MarkFailed)
        return text + QStringLiteral("を印刷しましたが，発行済みにできませんでした．");
    // Fewer marked than ended means some patients were not marked; the count says how many were.
    if (job.Marked < ended)
        return text + QStringLiteral("を印刷し，そのうち%1人を発行済みにしました．").arg(job.Marked);
    // A patient whose last sheets follow in the next job is not marked with this one.
    const Piece &tail = job.Pieces.last();
    // A last piece without the patient's last sheet means he is marked with a later job, so he is
    // named as the exception.
    if (!tail.last())
        return text + QStringLiteral("を印刷し，患者番号 %1 のほかは発行済みにしました．").arg(tail.KanjaID);
    return text + QStringLiteral("を印刷し，発行済みにしました．");
}

QString TReceiptRunLog::StoppedText() const
{
    // No finished job means nothing came out, and the caller gets an empty text.
    if (m_done.isEmpty())
        return {};
    QString text = QStringLiteral("止まるまでに印刷したもの：");
    for (const Job &job : m_done)
        text += QStringLiteral("\n  ") + job.Where + QStringLiteral("\n    ") + jobText(job, m_marking);
    text += QStringLiteral("\n印刷していないもの：");
    if (m_thrownAway > 0)
        text += QStringLiteral("\n  印刷途中の%1枚は取り消しました．").arg(m_thrownAway);
    // Every patient before the last one in a job that came out has all his
    // sheets in such jobs; that one may have only his first sheets there.
    Piece last;
    // Only the very last piece of the finished jobs decides where printing stopped.
    for (const Job &job : m_done)
        if (!job.Pieces.isEmpty())
            last = job.Pieces.last();
    // next is the position after that patient in the run's order. With no pieces at all it is 0,
    // so every patient counts as pending.
    const qsizetype next = last.KanjaID != 0 ? m_patients.indexOf(last.KanjaID) + 1 : 0;
    bool any = false;
    // That patient's later sheets are not printed; the next sheet number is his last printed sheet
    // plus one.
    if (last.KanjaID != 0 && !last.last()) {
        text += QStringLiteral("\n  患者番号 %1 は，%2枚目から後を印刷しておらず，発行済みにもしていません．")
                    .arg(last.KanjaID)
                    .arg(last.To + 1);
        any = true;
    }
    // pending counts the patients after the last one, not him. With patients a, b, c, d and b cut
    // short, b is named first, then c onward as 2 patients.
    const qsizetype pending = m_patients.size() - next;
    if (pending > 0)
        text += QStringLiteral("\n  患者番号 %1 から後の%2人は，印刷も発行済みにもしていません．")
                    .arg(m_patients.at(next))
                    .arg(pending);
    else if (!any)
        text += QStringLiteral("\n  ありません．");
    return text;
}
