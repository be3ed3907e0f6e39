#include "grid_ui_support.h"
#include "daily/ui/FormSinryoSinryo.h"
#include "daily/ui/FormSinryoView.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTableWidget>

void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent composing(text, {});
    QCoreApplication::sendEvent(w, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

QString shown(const TfrmSinryoSinryo &page, int row, int col)
{
    const QTableWidgetItem *item = page.GridMeisai->item(row - 1, col);
    return item ? item->text() : QString();
}
