/*
 * Builds the rows shared by the receipt selection windows and sizes their patient grid. Each Add
 * function creates its widgets under parent and hands them back through the reference parameters,
 * so the caller's members point at them. It then appends its rows to layout, and the caller wires
 * and fills the widgets afterwards. FitReceiptSelColumns sizes the grid's first eight columns from
 * fixed sample values.
 */
#include "prints/ui/ReceiptSelRows.h"

#include "core/CodeTables.h"
#include "core/ui/GridHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

void AddReceiptChoiceRow(QWidget *parent, QBoxLayout *layout, QComboBox *&cmbYYMM, QComboBox *&cmbReceptType,
                         QPushButton *&btnSyaho, QPushButton *&btnKokuho)
{
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("診療年月"), parent));
    cmbYYMM = new QComboBox(parent);
    // A stretch factor of 1 on both combo boxes splits the spare width between them, while the
    // labels and buttons keep their natural size.
    top->addWidget(cmbYYMM, 1);
    top->addWidget(new QLabel(QStringLiteral("保険の種類"), parent));
    cmbReceptType = new QComboBox(parent);
    // The code is stored as item data, so callers read the selected type from currentData instead
    // of parsing the displayed text.
    for (const TComboType &t : HokenTypeList)
        cmbReceptType->addItem(t.Name, t.Code);  // the name carries its code: "00:社保本人"
    top->addWidget(cmbReceptType, 1);
    btnSyaho = new QPushButton(QStringLiteral("社保様式"), parent);
    btnKokuho = new QPushButton(QStringLiteral("国保様式"), parent);
    top->addWidget(btnSyaho);
    top->addWidget(btnKokuho);
    layout->addLayout(top);
}

void AddReceiptModeRows(QWidget *parent, QBoxLayout *layout, QLabel *&lblCount, QRadioButton *&RadioButtonNew,
                        QRadioButton *&RadioButtonAll, QRadioButton *&RadioButtonSyobyo, QCheckBox *&chkTeikei)
{
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("適用人数"), parent));
    lblCount = new QLabel(parent);
    countRow->addWidget(lblCount);
    // The stretch keeps the count label next to its caption when the window widens.
    countRow->addStretch();
    layout->addLayout(countRow);

    auto *modeRow = new QHBoxLayout;
    RadioButtonNew = new QRadioButton(QStringLiteral("新規発行印刷"), parent);
    RadioButtonAll = new QRadioButton(QStringLiteral("再発行を含む印刷"), parent);
    RadioButtonSyobyo = new QRadioButton(QStringLiteral("傷病欄までの印刷"), parent);
    chkTeikei = new QCheckBox(QStringLiteral("定型用紙に印刷する"), parent);
    modeRow->addWidget(RadioButtonNew);
    modeRow->addWidget(RadioButtonAll);
    modeRow->addWidget(RadioButtonSyobyo);
    modeRow->addWidget(chkTeikei);
    layout->addLayout(modeRow);
}

void FitReceiptSelColumns(QTableWidget *grid)
{
    // samples[i] belongs to column i; column 1 and column 7 are given empty samples.
    const QString samples[8] = {QStringLiteral("9999"), QString(), GridSampleWide(20), QStringLiteral("女"),
                                GridSampleDigits(8), GridSampleWide(12), QStringLiteral("済"), QString()};
    for (int c = 0; c < 8; ++c) {
        // Hidden columns are skipped so their width is left untouched and they stay out of view.
        if (grid->isColumnHidden(c))
            continue;
        // Narrow to what the column needs (the "No." column was far wider
        // than its numbers), then widen to its sample and caption.
        grid->setColumnWidth(c, 0);
        FitGridColumn(grid, c, samples[c]);
    }
}
