#pragma once
#include "core/ui/GridHelpers.h"
#include "prints/ui/FormSinryoFutankinList.h"
#include "prints/ui/FormSinryoSeikyuPrint.h"
#include "testsupport/ui/GridFit.h"

#include <QTableWidget>

#include <memory>

// The longest values the grids of the copayment list and of the bill
// selection must show whole, in both programs.
using TestSupport::GridSamples;

// Numbers to 999999, names and readings of 20 characters, amounts to
// 9,999,999, 請求額 last.
inline GridSamples CopayListSamples()
{
    GridSamples samples = {{TfrmSinryoFutankinList::ColNo, GridSampleDigits(6)},
                           {TfrmSinryoFutankinList::ColName, GridSampleWide(20)},
                           {TfrmSinryoFutankinList::ColKana, QString(20, QChar(0xFF71))},
                           {TfrmSinryoFutankinList::ColSex, QStringLiteral("女")}};
    for (int c = TfrmSinryoFutankinList::ColIryoHi; c <= TfrmSinryoFutankinList::ColSeikyu; ++c)
        samples << qMakePair(c, GridSampleAmount());
    return samples;
}

// Numbers of the list to 9999, names of 20 full-width characters, insurer
// numbers of 8 digits, symbols and numbers of 12 full-width characters.
inline GridSamples BillSelectionSamples()
{
    return {{TfrmSinryoSeikyuPrint::ColNo, QStringLiteral("9999")},
            {TfrmSinryoSeikyuPrint::ColName, GridSampleWide(20)},
            {TfrmSinryoSeikyuPrint::ColSex, QStringLiteral("女")},
            {TfrmSinryoSeikyuPrint::ColHokenNo, GridSampleDigits(8)},
            {TfrmSinryoSeikyuPrint::ColKigo, GridSampleWide(12)}};
}

// The selection windows of a program, for a table of window tests.
enum SelectionWindow { ReceiptSelection, CopayList, BillSelection };

// Makes the program's window of the kind (kept when closed) and gives its
// grid.
template <typename Receipt, typename Copay, typename Bill>
std::unique_ptr<QWidget> MakeSelectionWindow(int window, QTableWidget **grid)
{
    std::unique_ptr<QWidget> w;
    switch (window) {
    case ReceiptSelection: {
        auto *sel = new Receipt;
        *grid = sel->GridList;
        w.reset(sel);
        break;
    }
    case CopayList: {
        auto *list = new Copay;
        *grid = list->GridList;
        w.reset(list);
        break;
    }
    default: {
        auto *sel = new Bill;
        *grid = sel->GridList;
        w.reset(sel);
        break;
    }
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}
