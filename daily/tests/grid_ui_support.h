#pragma once
// Helpers of the treatment-entry window tests.
#include <QString>

class QWidget;
class TfrmSinryoSinryo;

// A text as the input method commits it (how an editor gets kana).
void commitText(QWidget *w, const QString &text);
// The text the item window's grid shows in a cell (row from 1).
QString shown(const TfrmSinryoSinryo &page, int row, int col);
