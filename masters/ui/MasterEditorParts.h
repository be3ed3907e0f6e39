#pragma once
#include <QSize>
#include <QStringList>
#include "masters/MasterPreset.h"

#include <QColor>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

// Pieces the master editors share.

// A colour given as $00BBGGRR.
QColor FromBgr(QRgb value);
// Fills a label's background.
void PaintLabel(QLabel *label, const QColor &colour);
// The mode label: "新規登録" on green or "修正登録" on aqua.
void ShowModeLabel(QLabel *label, bool edit);

// The top of a preset or set editor: the tab's caption on its colour, the
// mode label, and the code field with its note.
struct TEditorTop {
    QHBoxLayout *header = nullptr;
    QLabel *mode = nullptr;
    QHBoxLayout *codeLine = nullptr;
    QLineEdit *code = nullptr;
};
TEditorTop MakeEditorTop(QWidget *parent, const QString &tab, QRgb tabColour, int codeDigits);

// A grid of preset lines: No., code, name, quantity, unit, at the designed
// widths widened to the longest values (samples, in column order), at
// least minimumSize and as wide as its columns.
void SetupPresetGrid(QTableWidget *grid, const int (&widths)[5], const QStringList &samples, QSize minimumSize);
void FillPresetGrid(QTableWidget *grid, const QList<TPresetLine> &lines);
