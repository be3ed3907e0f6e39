/*
 * Runs form cases. Each case's case.ini picks a form and its settings, optional SQL scripts seed
 * fresh copies of the shipped databases, and the form's print function runs with the clock fixed
 * to the case's day. While it prints, a page observer feeds each painted page model to the one
 * live Recording through g_recording; the Recording also notes new PDF files and presses cancel at
 * the set page count. Afterwards the PDFs are read back, each expect.txt line is held against
 * them, the page models, the messages and SQL results, and then the ink clearance check runs.
 */
#include "testsupport/ui/FormCase.h"
#include "testsupport/InkClearance.h"
#include "testsupport/ReportTestSupport.h"
#include "testsupport/TestSupport.h"

#include "core/Clock.h"
#include "core/DataBase1.h"
#include "core/HoubetuBango.h"
#include "core/IryoKikan.h"
#include "core/report/MenuPrinter.h"
#include "core/report/PrintJob.h"
#include "core/ui/FormPreviewing.h"
#include "core/ui/FormPrintSet.h"
#include "core/ui/FormPrinting.h"
#include "core/ui/RepPreview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include <sqlite3.h>

namespace FormCase {

namespace {

// What one case printed: every page model in order, the PDF files in the
// order their jobs began, and how to press cancel on the current path.
struct Recording {
    std::vector<ReportPage> pages;
    QStringList files;
    QString pdfFolder;
    // Zero never cancels. pagePrinted compares this with the number of pages recorded so far, so
    // with 3 the cancel fires once, as the third page arrives.
    int cancelAfter = 0;
    // Set by WithPrintingCancel only while its start() runs and null otherwise, so a page count
    // reached outside that call presses nothing.
    std::function<void()> cancel;

    void pagePrinted(const ReportPage &page)
    {
        pages.push_back(page);
        // A job's file exists from its start, under its temporary name
        // until the job ends: a new one means a new job.
        const QStringList now = QDir(pdfFolder).entryList(
            {QStringLiteral("*.pdf"), QStringLiteral("*.pdf.orvane-tmp-*")}, QDir::Files, QDir::Name);
        // A temporary name is cut back to its final name, so a job first seen mid-print and later
        // finished counts as one file. New names are appended in the order they are first seen;
        // names that appear between the same two pages are added in name order.
        for (QString f : now) {
            // The test is at > 0, so a name that starts with the marker is kept whole.
            if (const qsizetype at = f.indexOf(QLatin1String(".orvane-tmp-")); at > 0)
                f.truncate(at);
            if (!files.contains(f))
                files << f;
        }
        if (cancelAfter > 0 && int(pages.size()) == cancelAfter && cancel)
            cancel();
    }
};

// Non-null only inside CaseRunner::run. WithPrintingCancel reads it to wire the cancel; outside a
// case it only runs start().
Recording *g_recording = nullptr;

// On failure this sets *error and returns empty text. Callers test the error and not the text,
// because an empty file is valid. The error is not cleared on success, so callers pass it in
// empty.
QString readText(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return QString();
    }
    QString text = QString::fromUtf8(f.readAll());
    // The leading byte-order mark is dropped so that the first key or check line reads as written.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// case.ini: [section] lines, key=value (the value is everything after
// '='), comments start with ';' or '#'.
bool readIni(const QString &path, QMap<QString, QMap<QString, QString>> *out, QString *error)
{
    const QString text = readText(path, error);
    if (!error->isEmpty())
        return false;
    QString section;
    int lineNo = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            (*out)[section];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 rejects a line with no '=' and a line with an empty key such as "=x". A key
        // before any header also fails the case.
        if (eq <= 0 || section.isEmpty()) {
            *error = QStringLiteral("case.ini line %1 is not key=value in a section").arg(lineNo);
            return false;
        }
        (*out)[section][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return true;
}

// Text compared without any white space (blanks, U+3000, line ends): the
// PDF's extraction places blanks by position only.
QString squeezed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// A found text for a FAIL line: one line, not too long.
QString shown(const QString &text, int max = 300)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    t = t.simplified();
    // A 350-character text, for example, becomes its first 300 characters plus "...".
    return t.size() > max ? t.left(max) + QStringLiteral("...") : t;
}

bool runSqlFile(const QString &db, const QString &file, QString *error)
{
    // A missing script is no error; the case keeps the shipped data.
    if (!QFileInfo::exists(file))
        return true;
    const QString script = readText(file, error);
    if (!error->isEmpty())
        return false;
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open ") + db;
        // Close is called even after a failed open, because SQLite can hand back a handle on
        // failure.
        sqlite3_close(h);
        return false;
    }
    char *msg = nullptr;
    // The whole file at once: SQLite splits the statements itself, so a ';'
    // inside a string literal is no end of statement.
    const QByteArray utf8 = script.toUtf8();
    // Execution stops at the first failing statement. Statements before it stay applied, since no
    // transaction wraps them.
    const int rc = sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        *error = QFileInfo(file).fileName() + QStringLiteral(": ") + QString::fromUtf8(msg ? msg : "error");
        sqlite3_free(msg);
    }
    sqlite3_close(h);
    return rc == SQLITE_OK;
}

// Accepts "N" or "N-M" with blanks around the parts. "5" gives pages 5..5 and "2 - 4" gives 2..4;
// a first page of 0 is refused.
bool parseRange(const QString &text, PrintChoice *choice)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$")).match(text);
    if (!m.hasMatch())
        return false;
    choice->firstPage = m.captured(1).toInt();
    choice->lastPage = m.captured(2).isEmpty() ? choice->firstPage : m.captured(2).toInt();
    return choice->firstPage > 0;
}

// The result of a query: columns joined by '|', rows by ';', NULL empty.
QString queryResult(const QString &sql, QString *error)
{
    // Runs on the connection TDM1::DBIryo() returns, the database the case's iryo.sql seeded.
    QSqlQuery q(TDM1::DBIryo());
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return QString();
    }
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        // Rows (1,'a') and (2,NULL), for example, give "1|a;2|".
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? QString() : q.value(i).toString());
        rows << cols.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// Everything the checks look at for one case, gathered after the form printed.
struct Output {
    std::vector<ReportPage> models;
    QStringList pdfPages;   // over all files, in job order
    int pageCount = 0;
    // Counts only the files that still existed and were read back.
    int fileCount = 0;
    QStringList messages;   // shown boxes and questions
};

// Holds one check line against the output; empty when it holds, else what
// was found.
QString check(const QStringList &f, const Output &o)
{
    // f is one expect.txt line split on tabs. Its first field picks the check: a page or file
    // count, a message substring, an SQL query with its exact expected result, '*' for any printed
    // page, or a page number with an optional '!' and '='.
    const QString kind = f.value(0);
    // The number of fields must match exactly; a trailing tab adds an empty field and fails the
    // check.
    const auto needFields = [&](int n) { return f.size() == n ? QString() : QStringLiteral("needs %1 fields").arg(n); };
    if (kind == QLatin1String("pages") || kind == QLatin1String("files")) {
        if (QString e = needFields(2); !e.isEmpty())
            return e;
        bool number = false;
        // The count is trimmed before it is read, so " 3" counts as 3.
        const int wanted = f.at(1).trimmed().toInt(&number);
        if (!number)
            return QStringLiteral("\"%1\" is not a count").arg(f.at(1));
        const int found = kind == QLatin1String("pages") ? o.pageCount : o.fileCount;
        return found == wanted ? QString() : QStringLiteral("found %1").arg(found);
    }
    if (kind == QLatin1String("message")) {
        if (QString e = needFields(2); !e.isEmpty())
            return e;
        // Passes when any shown message or question contains the text.
        for (const QString &m : o.messages)
            if (m.contains(f.at(1)))
                return QString();
        return o.messages.isEmpty() ? QStringLiteral("no message") : QStringLiteral("messages: ") + shown(o.messages.join(QStringLiteral(" / ")));
    }
    if (kind == QLatin1String("sql")) {
        if (QString e = needFields(3); !e.isEmpty())
            return e;
        QString error;
        const QString found = queryResult(f.at(1), &error);
        if (!error.isEmpty())
            return QStringLiteral("query failed: ") + shown(error);
        // The result is compared as a string in queryResult's '|' and ';' form.
        return found == f.at(2) ? QString() : QStringLiteral("found \"%1\"").arg(shown(found));
    }
    if (QString e = needFields(2); !e.isEmpty())
        return e;
    const QString &text = f.at(1);
    // White space is removed from both the page text and the sought text before comparing.
    if (kind == QLatin1String("*")) {
        for (const QString &p : o.pdfPages)
            if (squeezed(p).contains(squeezed(text)))
                return QString();
        return QStringLiteral("on no page of %1").arg(o.pdfPages.size());
    }
    // "2" means the text is on printed page 2 and "!2" means it is not. "=2" means an item of
    // painted model 2 equals the text exactly, and "!=2" means no item does.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(!?=?)(\\d+)$")).match(kind);
    if (!m.hasMatch())
        return QStringLiteral("unknown check");
    const QString op = m.captured(1);
    const int page = m.captured(2).toInt();
    // The '=' forms compare whole painted items without squeezing. The other forms search the PDF
    // text, where page numbers run across all files in job order.
    if (op.contains(QLatin1Char('='))) {
        if (page < 1 || page > int(o.models.size()))
            return QStringLiteral("no page %1 (%2 painted)").arg(page).arg(o.models.size());
        const QStringList items = o.models.at(size_t(page - 1)).texts();
        const bool has = items.contains(text);
        // For "=" the item must be there; for "!=" it must be absent.
        if (has == (op == QLatin1String("=")))
            return QString();
        if (has)
            return QStringLiteral("the item is there");
        return QStringLiteral("no such item; items: ") + shown(QLatin1Char('"') + items.join(QStringLiteral("\", \"")) + QLatin1Char('"'));
    }
    if (page < 1 || page > o.pdfPages.size())
        return QStringLiteral("no page %1 (%2 printed)").arg(page).arg(o.pdfPages.size());
    const QString pageText = squeezed(o.pdfPages.at(page - 1));
    const bool has = pageText.contains(squeezed(text));
    // With no operator the text must be found; with "!" it must not be.
    if (has == op.isEmpty())
        return QString();
    return has ? QStringLiteral("found on page %1").arg(page) : QStringLiteral("page %1 reads \"%2\"").arg(page).arg(shown(pageText));
}

// The cases under a folder, sorted.
void findCases(const QString &folder, QStringList *cases)
{
    // A folder holding case.ini is a case, and its subfolders are not searched. Otherwise each
    // subfolder is searched in name order, so the cases come out sorted level by level.
    if (QFileInfo::exists(folder + QStringLiteral("/case.ini"))) {
        *cases << folder;
        return;
    }
    const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &s : subs)
        findCases(folder + QLatin1Char('/') + s, cases);
}

} // namespace

QString FormRun::option(const QString &name, const QString &def)
{
    return m_options.value(name, def);
}

// A friend of FormRun, so it alone fills m_options from the [options] section.
class CaseRunner {
public:
    // Empty when every check held, else the FAIL reason.
    static QString run(const QString &folder, const std::vector<FormEntry> &forms);
};

QString CaseRunner::run(const QString &folder, const std::vector<FormEntry> &forms)
{
    QString error;
    QMap<QString, QMap<QString, QString>> ini;
    if (!readIni(folder + QStringLiteral("/case.ini"), &ini, &error))
        return error;
    // A missing [case] section gives an empty map, so the form name is empty and no form is found.
    const QMap<QString, QString> c = ini.value(QStringLiteral("case"));
    const QString formName = c.value(QStringLiteral("form"));
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const FormEntry &e) { return e.name == formName; });
    if (form == forms.end())
        return QStringLiteral("unknown form \"%1\"").arg(formName);

    FormRun run;
    run.folder = folder;
    run.month = c.value(QStringLiteral("month"));
    // Only the shape is checked: six digits, or no month at all.
    if (!run.month.isEmpty() && !QRegularExpression(QStringLiteral("^\\d{6}$")).match(run.month).hasMatch())
        return QStringLiteral("month \"%1\" is not YYYYMM").arg(run.month);
    run.today = QDate::fromString(c.value(QStringLiteral("today")), QStringLiteral("yyyy-MM-dd"));
    if (!run.today.isValid())
        return QStringLiteral("today \"%1\" is not YYYY-MM-DD").arg(c.value(QStringLiteral("today")));
    run.m_options = ini.value(QStringLiteral("options"));
    // "range" and "cancel-after" are taken by every form. Any other key must be listed in the
    // form's options, or the case fails before anything is printed.
    for (auto it = run.m_options.cbegin(); it != run.m_options.cend(); ++it) {
        if (it.key() == QLatin1String("range")) {
            if (!parseRange(it.value(), &run.print))
                return QStringLiteral("range \"%1\" is not N or N-M").arg(it.value());
        } else if (it.key() == QLatin1String("cancel-after")) {
            bool ok = false;
            run.print.cancelAfter = it.value().toInt(&ok);
            if (!ok || run.print.cancelAfter < 1)
                return QStringLiteral("cancel-after \"%1\" is not a page count").arg(it.value());
        } else if (!form->options.contains(it.key())) {
            return QStringLiteral("unknown option \"%1\" of form %2").arg(it.key(), formName);
        }
    }
    // Unlike the SQL scripts, expect.txt is required; without it the case fails.
    const QString expect = readText(folder + QStringLiteral("/expect.txt"), &error);
    if (!error.isEmpty())
        return error;

    // A program folder of its own: settings, database files, PDF folder.
    TestSupport::TestEnv env;
    // Two printers, with the PDF printer as the default.
    env.setPrinters({QStringLiteral("Printer A"), Printers::pdfPrinterName()}, Printers::pdfPrinterName());
    env.copyShippedDatabases();
    // The scripts change the copied files before they are opened, so each case starts from the
    // shipped data plus its own changes.
    if (!runSqlFile(env.path(QStringLiteral("IryoData.Mdb")), folder + QStringLiteral("/iryo.sql"), &error)
        || !runSqlFile(env.path(QStringLiteral("YakuzaiData.Mdb")), folder + QStringLiteral("/yakuzai.sql"), &error))
        return error;

    Recording rec;
    rec.pdfFolder = env.pdfDir();
    rec.cancelAfter = run.print.cancelAfter;
    // Set before the observer is installed and before printing, so that WithPrintingCancel finds
    // the Recording.
    g_recording = &rec;
    // The lambda holds rec by reference. It is removed below, before rec goes out of scope.
    SetPrintedPageObserver([&rec](const ReportPage &p) { rec.pagePrinted(p); });
    // The fixed time is 09:00 on the case's day, so dates printed on the forms are the same on
    // every run.
    Clock::setFixed(QDateTime(run.today, QTime(9, 0)));
    QString verdict;
    if (!env.openCopiedDatabases()) {
        verdict = QStringLiteral("the database files did not open");
    } else if (form->startUp && !form->startUp()) {
        verdict = QStringLiteral("the program's start failed");
    } else {
        // As the program starts: its own start step (above), the clinic
        // record and the law-name cache.
        LoadIryoKikan(TDM1::DBIryo(), &IryoKikan);
        CreateHoubetuBango(nullptr);
        verdict = form->print(run);
        // Windows a form left behind go with their case.
        delete rptPreview;
        delete frmPrintSet;
        delete frmPrinting;
        delete frmPreviewing;
        // Objects a form scheduled with deleteLater are destroyed now, before the environment is
        // torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SetPrintedPageObserver({});
    g_recording = nullptr;

    // The PDFs are read back only when the form reported no failure.
    if (verdict.isEmpty()) {
        Output out;
        out.models = std::move(rec.pages);
        for (const QString &f : rec.files) {
            const QString path = rec.pdfFolder + f;
            if (!QFileInfo::exists(path))
                continue;  // an aborted job leaves no file
            const TestSupport::PrintedReport pdf = TestSupport::readPdf(path);
            if (!pdf.ok) {
                verdict = QStringLiteral("cannot read back ") + f;
                break;
            }
            ++out.fileCount;
            out.pageCount += pdf.pageCount;
            // The pages are appended file by file in job order, so page N in a check counts across
            // all files.
            out.pdfPages << pdf.pages;
        }
        for (const auto &m : env.messages.shown)
            out.messages << m.text;
        out.messages << env.messages.questions;
        int lineNo = 0;
        // Only the first failing line is reported; once the verdict is set, the remaining lines
        // are skipped.
        for (QString line : expect.split(QLatin1Char('\n'))) {
            ++lineNo;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || !verdict.isEmpty())
                continue;
            const QString found = check(line.split(QLatin1Char('\t')), out);
            if (!found.isEmpty())
                verdict = QStringLiteral("line %1 \"%2\": %3").arg(lineNo).arg(QString(line).replace(QLatin1Char('\t'), QStringLiteral("<TAB>")), found);
        }
        // Every form keeps its texts clear of its rules on paper, whatever
        // the case's own checks.
        if (verdict.isEmpty())
            if (const QString ink = TestSupport::inkClearanceFault(out.models); !ink.isEmpty())
                verdict = QStringLiteral("text too near a rule, ") + ink;
    }

    // Resets the globals the start step filled, so the next case begins without them.
    FreeHoubetuBango();
    IryoKikan = TIryoKikan();
    SetMenuPrinterName(QString());
    return verdict;  // env restores the clock, paths, backends and closes the files
}

// A 5 ms poll watches the windows. The print dialog is checked first, because it opens while the
// preview is still visible. The preview's print is pressed once, and its close is pressed only
// after that click has returned.
void PrintListReport(const PrintChoice &choice, const std::function<void()> &start)
{
    // Shared with the posted answers, which may run after this returns.
    struct State {
        bool printAsked = false, printDone = false, okAsked = false, closeAsked = false;
    };
    const auto state = std::make_shared<State>();
    // Each answer is posted, so that the poll returns before a modal window's
    // loop starts inside the answer.
    const auto post = [](std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [state, choice, post] {
        if (frmPrintSet && frmPrintSet->isVisible()) {
            // okAsked makes the dialog get one answer, even though the poll sees it on many ticks.
            if (state->okAsked)
                return;
            state->okAsked = true;
            post([choice] {
                if (!frmPrintSet)
                    return;
                frmPrintSet->ComboPrinter->setCurrentText(Printers::pdfPrinterName());
                if (choice.firstPage > 0) {
                    frmPrintSet->EditStartPage->setText(QString::number(choice.firstPage));
                    frmPrintSet->EditEndPage->setText(QString::number(choice.lastPage));
                    // The range texts are set before the radio button is clicked, so the chosen
                    // range already holds them.
                    frmPrintSet->RadioPage->click();
                }
                frmPrintSet->btnPrint->click();
                // A refused range leaves the dialog open: it is cancelled.
                if (frmPrintSet && frmPrintSet->isVisible())
                    frmPrintSet->btnCancel->click();
            });
            return;
        }
        // Until the preview shows, there is nothing to answer.
        if (!rptPreview || !rptPreview->isVisible())
            return;
        if (!state->printAsked) {
            state->printAsked = true;
            post([state] {
                if (rptPreview)
                    rptPreview->btnPrint->click();
                // The click returns only after the print run triggered from the preview ends, so
                // printDone means the print has finished.
                state->printDone = true;
            });
        } else if (state->printDone && !state->closeAsked) {
            state->closeAsked = true;
            post([] {
                if (rptPreview)
                    rptPreview->btnClose->click();
            });
        }
    });
    poll.start(5);
    WithPrintingCancel(start);
    // The poll stops when start returns. Answers already posted can still run later, and they test
    // the window pointers for null first.
    poll.stop();
}

void WithPrintingCancel(const std::function<void()> &start)
{
    // Outside a case g_recording is null; start() then runs with no cancel wired.
    if (g_recording)
        g_recording->cancel = [] {
            if (frmPrinting)
                frmPrinting->btnPrintCancel->click();
        };
    start();
    // Cleared so that pages printed after start() returns press nothing.
    if (g_recording)
        g_recording->cancel = nullptr;
}

int RunCases(const QStringList &folders, const std::vector<FormEntry> &forms, QTextStream &out)
{
    bool allPassed = true;
    for (const QString &given : folders) {
        const QString folder = QDir::cleanPath(given);
        if (!QFileInfo(folder).isDir()) {
            out << "FAIL " << folder << ": no such folder" << Qt::endl;
            allPassed = false;
            continue;
        }
        QStringList cases;
        findCases(folder, &cases);
        // A folder without cases counts as a failure, and the remaining folders are still run.
        if (cases.isEmpty()) {
            out << "FAIL " << folder << ": no case folder (with case.ini) found" << Qt::endl;
            allPassed = false;
        }
        for (const QString &c : cases) {
            const QString why = CaseRunner::run(c, forms);
            if (why.isEmpty()) {
                out << "PASS " << c << Qt::endl;
            } else {
                out << "FAIL " << c << ": " << why << Qt::endl;
                allPassed = false;
            }
        }
    }
    // Exit code 0 when every case in every folder passed, 1 otherwise.
    return allPassed ? 0 : 1;
}

} // namespace FormCase
