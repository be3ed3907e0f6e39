/*
 * Two social-insurance fee claim reports share one layout, and their builders differ only in the
 * version flag. Groups that TSyahoHousyuLines::Build reports as unfit are turned into one warning
 * message.
 */
#include "prints/ui/SyahoHousyuReport.h"

#include "prints/SyahoHousyuLines.h"

namespace {

TrptMonthLines::Builder builder(bool version2)
{
    return [version2](const QSqlDatabase &db, int month, QList<TMonthLine> *lines, QStringList *warnings,
                      QString *error) {
        QList<TSyahoHousyu> unfit;
        if (!TSyahoHousyuLines::Build(db, month, version2, lines, &unfit, error))
            return false;
        // An empty message means nothing to warn about, so no warning is appended.
        const QString message = TSyahoHousyuLines::UnfitMessage(unfit, version2);
        if (!message.isEmpty())
            warnings->append(message);
        return true;
    };
}

} // namespace

TrptSinryoSyahoHousyu::TrptSinryoSyahoHousyu(QObject *owner)
    : TrptMonthLines(TSyahoHousyuLines::Layout(), builder(false), owner)
{
}

TrptSinryoSyahoHousyu2::TrptSinryoSyahoHousyu2(QObject *owner)
    : TrptMonthLines(TSyahoHousyuLines::Layout(), builder(true), owner)
{
    // The version-2 report builds without a shown progress.
    ShowProgress = BuildProgress::Hidden;
}
