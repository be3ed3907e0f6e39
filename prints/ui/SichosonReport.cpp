/*
 * Two month-line reports share the municipality layout. Each constructor passes a builder that
 * differs only in the version flag handed to TSichosonLines::Build.
 */
#include "prints/ui/SichosonReport.h"

#include "prints/SichosonLines.h"

namespace {

TrptMonthLines::Builder builder(bool version2)
{
    // This builder never adds warnings.
    return [version2](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QStringList *, QString *error) {
        return TSichosonLines::Build(db, month, version2, lines, error);
    };
}

} // namespace

TrptSinryoSichoson::TrptSinryoSichoson(QObject *owner) : TrptMonthLines(TSichosonLines::Layout(), builder(false), owner) {}

TrptSinryoSichoson2::TrptSinryoSichoson2(QObject *owner) : TrptMonthLines(TSichosonLines::Layout(), builder(true), owner) {}
