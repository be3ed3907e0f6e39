/*
 * Binds the national-insurance category summary to the shared line report: each class passes the
 * matching layout and a builder forwarding to TKubunKokuhoLines::Build with the same flag; the
 * builder ignores the warnings list. Only the first class hides its progress.
 */
#include "prints/ui/KubunKokuhoReport.h"

#include "prints/KubunKokuhoLines.h"

namespace {

TrptMonthLines::Builder builder(bool version2)
{
    return [version2](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QStringList *, QString *error) {
        return TKubunKokuhoLines::Build(db, month, version2, lines, error);
    };
}

} // namespace

TrptSinryoKubunKokuho::TrptSinryoKubunKokuho(QObject *owner)
    : TrptMonthLines(TKubunKokuhoLines::Layout(false), builder(false), owner)
{
    ShowProgress = BuildProgress::Hidden;
}

TrptSinryoKubunKokuho2::TrptSinryoKubunKokuho2(QObject *owner)
    : TrptMonthLines(TKubunKokuhoLines::Layout(true), builder(true), owner)
{
}
