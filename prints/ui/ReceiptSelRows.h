#pragma once
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The rows of the receipt selection windows (the main program's and the
// print program's), made into the windows' members of these names: above
// the grid the month, the receipt type ("00:社保本人" .. "10:その他", the
// type as item data) and the two group buttons; below it the count and the
// issue modes with the paper.
void AddReceiptChoiceRow(QWidget *parent, QBoxLayout *layout, QComboBox *&cmbYYMM, QComboBox *&cmbReceptType,
                         QPushButton *&btnSyaho, QPushButton *&btnKokuho);
void AddReceiptModeRows(QWidget *parent, QBoxLayout *layout, QLabel *&lblCount, QRadioButton *&RadioButtonNew,
                        QRadioButton *&RadioButtonAll, QRadioButton *&RadioButtonSyobyo, QCheckBox *&chkTeikei);

class QTableWidget;
// The patient grid's first eight columns (No., the hidden 患者ID, 氏名,
// 性別, 保険者番号, 記号・番号, 発行済, 修正) take the width of their
// longest value: numbers of the list to 9999, names of 20 full-width
// characters, insurer numbers of 8 digits, symbols and numbers of 12
// full-width characters. The caller fits any further column, then calls
// KeepGridColumnsInView.
void FitReceiptSelColumns(QTableWidget *grid);
