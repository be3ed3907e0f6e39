/*
 * Builds the widgets shared by the patient print-selection windows. It adds the order and
 * insurance-type radio groups, with a type combo filled from HokenTypeList, and a print/close
 * button row. PrintSelKey turns Esc and Enter into clicks on those buttons. No radio button is
 * checked and no signal is connected here; the caller does both.
 */
#include "core/ui/PrintSelGroups.h"
#include "core/CodeTables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPrintSelGroups AddPrintSelGroups(QWidget *parent, QBoxLayout *layout)
{
    // Value-initialised, so every pointer starts null until it is set below.
    TPrintSelGroups g{};
    auto *orderBox = new QGroupBox(QStringLiteral("印刷順番を選択してください"), parent);
    auto *orderLayout = new QVBoxLayout(orderBox);
    g.rbFurigana = new QRadioButton(QStringLiteral("ﾌﾘｶﾞﾅ順で印刷する"), orderBox);
    g.rbNo = new QRadioButton(QStringLiteral("患者番号順で印刷する"), orderBox);
    orderLayout->addWidget(g.rbFurigana);
    orderLayout->addWidget(g.rbNo);
    layout->addWidget(orderBox);

    auto *typeBox = new QGroupBox(QStringLiteral("保険種別を選択してください"), parent);
    g.typeLayout = new QVBoxLayout(typeBox);
    g.rbAll = new QRadioButton(QStringLiteral("すべてを印刷する"), typeBox);
    g.rbType = new QRadioButton(QStringLiteral("種別を選択して印刷する"), typeBox);
    // The combo is parented to the type group but not placed in its layout; the caller positions
    // it, for example through typeLayout.
    g.cmbType = new QComboBox(typeBox);
    // Items follow HokenTypeList's order, so a combo index is an index into that list.
    for (const TComboType &t : HokenTypeList)
        g.cmbType->addItem(t.Name);
    g.typeLayout->addWidget(g.rbAll);
    g.typeLayout->addWidget(g.rbType);
    layout->addWidget(typeBox);
    return g;
}

void AddPrintCloseButtons(QWidget *parent, QBoxLayout *layout, QPushButton **print, QPushButton **close)
{
    // A layout with no parent is owned by the outer layout once addLayout takes it.
    auto *buttons = new QHBoxLayout;
    *print = new QPushButton(QStringLiteral("印　刷"), parent);
    (*print)->setToolTip(QStringLiteral("(ENTER)"));
    *close = new QPushButton(QStringLiteral("閉じる"), parent);
    (*close)->setToolTip(QStringLiteral("(ESC)"));
    // The stretch pushes both buttons to the row's right end.
    buttons->addStretch();
    buttons->addWidget(*print);
    buttons->addWidget(*close);
    layout->addLayout(buttons);
}

bool PrintSelKey(const QKeyEvent *e, QPushButton *print, QPushButton *close)
{
    // A true result tells the caller the key was consumed.
    if (e->key() == Qt::Key_Escape) {
        close->click();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        print->click();
        return true;
    }
    return false;
}
