// orvane-formcase DIR...: runs the form cases in or below each folder and
// prints PASS/FAIL per case; exits 0 only when every case passed.
#include "testsupport/formcase/Forms.h"

#include "core/Messages.h"
#include "core/ui/OrvaneApp.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    // No display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    Messages::setAppTitle(QStringLiteral("Orvane"));
    ApplyOrvaneLook();
    // The empty database files the build made lie beside the runner.
    qputenv("ORVANE_BIN_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()));

    const QStringList folders = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    if (folders.isEmpty()) {
        QTextStream(stderr) << "usage: orvane-formcase DIR..." << Qt::endl;
        return 2;
    }
    return FormCase::RunCases(folders, FormTable(), out);
}
