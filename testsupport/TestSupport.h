#pragma once
// Shared support of the tests: a private program folder with fresh copies
// of the shipped database files, answered message boxes, a fixed clock and
// printer list, SQL fixtures and the read-back of printed PDF files.
#include "core/FileDialogs.h"
#include "core/Messages.h"
#include "core/Printers.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

class ReportPage;

namespace TestSupport {

// Records every message box and answers questions from a queue
// (defaultAnswer when the queue is empty).
class FakeMessages : public Messages::Backend {
public:
    struct Shown {
        Messages::Icon icon;
        QString text;
        QString caption;
    };
    void show(Messages::Icon icon, const QString &text, const QString &caption) override;
    bool question(const QString &text, const QString &caption, bool defaultNo) override;
    // OK/Cancel and Retry/Cancel questions are recorded and answered like
    // Yes/No ones (true: OK, Retry).
    bool okCancel(const QString &text, const QString &caption, bool defaultCancel, Messages::Icon) override
    {
        return question(text, caption, defaultCancel);
    }
    bool retryCancel(const QString &text, const QString &caption, Messages::Icon) override
    {
        return question(text, caption, false);
    }

    // Passing notes are kept apart from the boxes: they need no answer.
    void notice(const QString &text) override { notices.append(text); }

    QList<Shown> shown;           // boxes with an OK button
    QStringList notices;          // passing notes shown
    QStringList questions;        // question texts asked
    QList<bool> defaultsNo;       // per question: No or Cancel was the default button
    std::deque<bool> answers;     // answers to give, first first
    bool defaultAnswer = true;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); questions.clear(); defaultsNo.clear(); answers.clear(); notices.clear(); }
};

// Answers file dialogs with the next queued answer (empty = cancelled) and
// records their captions.
class FakeFileDialogs : public FileDialogs::Backend {
public:
    QString openFile(QWidget *, const QString &caption, const QString &, const QString &) override { return next(caption); }
    QString saveFile(QWidget *, const QString &caption, const QString &, const QString &) override { return next(caption); }
    QString folder(QWidget *, const QString &caption, const QString &) override { return next(caption); }

    QStringList captions;
    std::deque<QString> answers;

private:
    QString next(const QString &caption)
    {
        captions << caption;
        if (answers.empty())
            return QString();
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A private program folder for one test: settings, IRYO.INI and database
// files live there; message boxes, the printer list and the clock are fakes.
// Everything is restored when it goes out of scope.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();

    QString dir() const;              // ends in '/'
    QString path(const QString &name) const { return dir() + name; }

    // Copies the empty shipped database files into the folder.
    void copyShippedDatabases();
    // Copies them and opens both connections as the program does.
    bool openDatabases();
    // Opens the files already in the folder as the program does (schema upgrade included).
    bool openCopiedDatabases();
    void closeDatabases();

    // The PDF printer's folder for this test.
    QString pdfDir() const;

    FakeMessages messages;
    FakeFileDialogs fileDialogs;
    Printers::FixedProvider printers{{QStringLiteral("Printer A"), QStringLiteral("Printer B"),
                                      Printers::pdfPrinterName()},
                                     QStringLiteral("Printer B")};
    void setPrinters(const QStringList &names, const QString &def);

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<Printers::FixedProvider> m_customPrinters;
    bool m_dbOpen = false;
};

// Runs a script of SQL statements separated by ';' at line ends; fails the
// test (returns false with a warning) on the first error.
bool execScript(const QSqlDatabase &db, const QString &script);
// Runs one statement with positional values.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid value.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

// Damages, in the database file at path, the page that holds the table's
// row of that rowid, as a disk that gives a page back wrong would: the
// page's header is overwritten. Connections open on the file meet the
// damage at their next read of that page. False, with a warning, when it
// could not be done.
bool DamagePageOfRow(const QString &path, const QString &table, qint64 rowid);

// The text of each page of a PDF file (pdftotext -layout).
QStringList pdfPages(const QString &pdfPath);
// Number of pages (pdfinfo); -1 when the file cannot be read.
int pdfPageCount(const QString &pdfPath);
// The words of one page (from 1) with their boxes in points, as
// pdftotext -bbox gives them.
struct PdfWord {
    double xMin, yMin, xMax, yMax;
    QString text;
};
std::vector<PdfWord> pdfWords(const QString &pdfPath, int page);
// The same for a page model as it was painted: each text run a word with
// its box (ReportPage::TextRun::box) in points; a run of blanks only
// prints nothing and is left out.
std::vector<PdfWord> pageWords(const ReportPage &page);
// The first word standing between yTop and yBottom (points) that crosses
// a vertical rule at one of xs (points) or comes closer to it than gap
// (points), described; empty when every word keeps clear.
QString wordNearRule(const std::vector<PdfWord> &words, const QList<double> &xs, double yTop, double yBottom,
                     double gap);
// The first word standing between two of the horizontal rules at ys
// (points, top to bottom) that comes closer than gap (points) to the rule
// above or below it, described; empty when every word keeps clear. A word
// above the first rule or below the last is not looked at.
QString wordNearRowRule(const std::vector<PdfWord> &words, const QList<double> &ys, double gap);
// 1 mm in points.
inline constexpr double MmPoints = 72.0 / 25.4;

// The source tree, for fixture files.
QString sourceDir();

} // namespace TestSupport
