/*
 * Binds the social-insurance category summary to the shared line report: each class passes the
 * matching layout and a builder forwarding to TKubunSyahoLines::Build with the same flag, ignoring
 * the warnings list. Only the first class sets Flash progress.
 */
#include "prints/ui/KubunSyahoReport.h"

#include "prints/KubunSyahoLines.h"

namespace {

TrptMonthLines::Builder builder(bool version2)
{
    return [version2](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QStringList *, QString *error) {
        return TKubunSyahoLines::Build(db, month, version2, lines, error);
    };
}

} // namespace

TrptSinryoKubunSyaho::TrptSinryoKubunSyaho(QObject *owner)
    : TrptMonthLines(TKubunSyahoLines::Layout(false), builder(false), owner)
{
    ShowProgress = BuildProgress::Flash;
}

TrptSinryoKubunSyaho2::TrptSinryoKubunSyaho2(QObject *owner)
    : TrptMonthLines(TKubunSyahoLines::Layout(true), builder(true), owner)
{
}
