#pragma once
#include <QList>
#include <QString>

// What a receipt run has printed and marked, kept job by job as it goes,
// for the lines under the error of a run that stopped: each job that came
// out (its PDF file or the printer) with the sheets in it, patient by
// patient, and what became of the marks; the sheets of the job thrown
// away; and from which patient on nothing was printed. A patient's sheets
// may lie in two jobs (or more): his first sheets are in one file, his
// last in the next, and he is marked with the job holding his last sheet.
class TReceiptRunLog {
public:
    // patients: the run's patients in the order it prints them; marking:
    // the run marks as issued what it prints.
    TReceiptRunLog(const QList<int> &patients, bool marking);

    // Sheet `sheet` (from 1) of the patient's `sheets` went into the open job.
    void SheetPrinted(int kanjaId, int sheet, int sheets);
    // The open job came out whole: where names its PDF file or the printer.
    void JobEnded(const QString &where);
    // The marks of the job that ended last: of the patients whose last
    // sheet it holds, `marked` were marked (the others changed meanwhile);
    // or none, since the marks could not be written; or, mayBeKept, their
    // commit failed and they may or may not be in the file.
    void JobMarked(int marked);
    void JobMarkFailed(bool mayBeKept = false);
    // The open job was thrown away: its sheets are not printed.
    void JobThrownAway();

    // The lines under the error: the jobs that came out, what of them was
    // marked, the sheets thrown away, the patient whose last sheets are in
    // no job that came out, and the patients after him with nothing
    // printed. Empty when no job came out: nothing was printed or marked.
    QString StoppedText() const;

private:
    // Sheets from..to of a patient's sheets, in one job.
    struct Piece {
        int KanjaID = 0;
        int From = 0;
        int To = 0;
        int Sheets = 0;
        bool last() const { return To == Sheets; }
    };
    struct Job {
        QString Where;
        QList<Piece> Pieces;
        int Sheets = 0;
        int Marked = 0;
        bool MarkFailed = false;
        bool MarkUncertain = false;
    };
    static QString jobText(const Job &job, bool marking);

    QList<int> m_patients;
    bool m_marking;
    QList<Job> m_done;
    Job m_open;
    int m_thrownAway = 0;
};
