#pragma once
// Form cases: a folder with case.ini, optional iryo.sql / yakuzai.sql and
// expect.txt. Each case prints one form through its real print path to the
// built-in PDF printer on fresh database files, and its checks are held
// against the PDF read back and the page models that were painted.
// The forms themselves are a table the runner program passes in.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTextStream;

namespace FormCase {

// The choices every form's print dialog is answered with.
struct PrintChoice {
    int firstPage = 0;  // 0: all pages; else the range typed into the print dialog
    int lastPage = 0;
    int cancelAfter = 0; // press cancel once this many pages went to the printer (0: never)
};

// What a form's entry gets: the case's settings, its options and the print
// choices. The environment (databases open, clock fixed) is ready.
class FormRun {
public:
    QString folder;
    QString month;   // YYYYMM, empty when the case gives none
    QDate today;
    PrintChoice print;

    // A form option's value (def when absent).
    QString option(const QString &name, const QString &def = QString());
    bool hasOption(const QString &name) const { return m_options.contains(name); }

private:
    friend class CaseRunner;
    QMap<QString, QString> m_options;
};

// Prints the form; returns why it could not (an unusable option ...), or empty.
using FormPrinter = std::function<QString(FormRun &)>;

struct FormEntry {
    QString name;
    QStringList options;  // the form's own options; any other one fails the case
    FormPrinter print;
    // The start step of the program the form belongs to, run after the
    // main upgrade as that program runs it (the print program's added
    // columns); none for the main program's forms. False: the program
    // would end after its message.
    std::function<bool()> startUp = {};
};

// Drives a list report's windows while start() runs: the preview's print
// button, the print dialog answered with the choices (PDF printer, the
// range typed in), the printing window's cancel, then the preview's close.
void PrintListReport(const PrintChoice &choice, const std::function<void()> &start);

// Runs start() with the case's cancel-after wired to the printing window's
// cancel button (for forms whose print path is not a list report).
void WithPrintingCancel(const std::function<void()> &start);

// Runs the cases found under each folder (a folder holding case.ini is a
// case; any other is searched below, in sorted order), writing one line
// per case. Returns the process exit code: 0 when every case passed.
int RunCases(const QStringList &folders, const std::vector<FormEntry> &forms, QTextStream &out);

} // namespace FormCase
