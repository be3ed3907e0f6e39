/*
 * Builds the widget pieces the master editors share: the colour helpers, the mode label, the
 * editor top with its code field, and the five-column preset grid. SetupPresetGrid must run on a
 * grid before FillPresetGrid, which writes into the five columns it creates.
 */
#include "masters/ui/MasterEditorParts.h"

#include "core/ui/DigitsValidator.h"
#include "core/ui/GridHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

QColor FromBgr(QRgb v)
{
    // The low byte is read as red, the next byte as green and the third as blue; the top byte is
    // ignored. For example, 0x00000080 gives red 128, green 0 and blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void PaintLabel(QLabel *label, const QColor &colour)
{
    // A QLabel paints its Window colour only when autoFillBackground is on, so the palette alone
    // would show nothing.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, colour);
    label->setPalette(pal);
}

void ShowModeLabel(QLabel *label, bool edit)
{
    label->setText(edit ? QStringLiteral("修正登録") : QStringLiteral("新規登録"));
    PaintLabel(label, FromBgr(edit ? 0x00FFFF00 : 0x0000FF00));
}

// The caller adds header and codeLine to its own layout. The code field accepts up to codeDigits
// digits, and the red note beside it says that an empty code is assigned automatically.
TEditorTop MakeEditorTop(QWidget *parent, const QString &tab, QRgb tabColour, int codeDigits)
{
    TEditorTop top;
    auto *tabLabel = new QLabel(tab, parent);
    tabLabel->setAlignment(Qt::AlignCenter);
    tabLabel->setMinimumWidth(100);
    PaintLabel(tabLabel, FromBgr(tabColour));
    top.mode = new QLabel(parent);
    top.mode->setAlignment(Qt::AlignCenter);
    top.mode->setMinimumWidth(100);
    top.header = new QHBoxLayout;
    top.header->addWidget(tabLabel);
    top.header->addStretch(1);
    top.header->addWidget(top.mode);

    top.code = new QLineEdit(parent);
    InstallDigitsValidator(top.code, codeDigits);
    top.code->setMaximumWidth(90);
    auto *note = new QLabel(QStringLiteral("コードに入力がない場合、自動で任意に割り当てます。"), parent);
    note->setStyleSheet(QStringLiteral("color: red"));
    top.codeLine = new QHBoxLayout;
    top.codeLine->addWidget(top.code);
    top.codeLine->addWidget(note, 1);
    return top;
}

void SetupPresetGrid(QTableWidget *grid, const int (&widths)[5], const QStringList &samples, QSize minimumSize)
{
    static const char *const Headers[5] = {"No.", "薬剤コード", "薬　　　剤　　　名", "数　量", "単位"};
    grid->setColumnCount(5);
    for (int c = 0; c < 5; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(Headers[c])));
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetGridColumns(grid, QList<int>(std::begin(widths), std::end(widths)), samples);
    // The minimum width is the larger of the width asked for and the grid's own minimum after
    // SetGridColumns.
    grid->setMinimumSize(std::max(minimumSize.width(), grid->minimumWidth()), minimumSize.height());
}

void FillPresetGrid(QTableWidget *grid, const QList<TPresetLine> &lines)
{
    grid->clearContents();
    grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TPresetLine &l = lines.at(r);
        const QStringList cells = {QString::number(r + 1), l.Code, l.Name, l.Suryo, l.Tani};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 0 || c == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
}
