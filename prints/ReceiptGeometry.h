#pragma once
#include <QRectF>

// Every position of the outpatient receipt (診療報酬明細書 医科入院外), in
// report units of 1/96 inch. The form stands on A4 portrait inside the
// margins; its bands run from x 35 to 765 of the page, top down from y 9.
// Rectangles are relative to their band.
namespace ReceiptGeometry {

// Page.
inline constexpr qreal MarginTop = 8, MarginLeft = 34, MarginRight = 28, MarginBottom = 66;
inline constexpr QRectF Form{1, 1, 730, 1047};  // in the content area: x 35 .. 765 of the page

// Band heights, top down.
inline constexpr qreal BandMark = 37, BandTop = 23, BandHoken = 108, BandName = 86, BandSyobyo = 87,
                       BandMiddle = 559, BandSyukei = 105, BandEnd1 = 22, BandGenbaku = 20;

// Fonts: character heights.
inline constexpr int FontLabel = 10, FontSmall = 9, FontData = 13, FontDigit = 14, FontName = 20,
                     FontTitle = 15, FontMaru = 30, FontRow = 11;
// The rows of a section block of two rows.
inline constexpr int FontTwoRows = 10;
// The height of a kanji's ink in the rows' font, and how far its middle
// stands over the middle of the font's box, to its size.
inline constexpr qreal RowInk = 0.89, RowInkRise = 0.03;
// The circle round a mark of other expenses.
inline constexpr int FontCircle = 12;

// National mark band.
inline constexpr QRectF Marukoku{226, 1, 36, 35};
inline constexpr QRectF Koku{226, 1, 36, 35};
inline constexpr QRectF MarkRightEnd{690, 0, 40, 37};

// Header band.
inline constexpr QRectF Title{0, 2, 150, 19};
inline constexpr QRectF TitleKind{150, 2, 90, 19};
inline constexpr QRectF Era{244, 2, 28, 19};
inline constexpr QRectF Year{272, 2, 20, 19};
inline constexpr QRectF YearLabel{292, 2, 14, 19};
inline constexpr QRectF Month{306, 2, 20, 19};
inline constexpr QRectF MonthLabel{326, 2, 28, 19};
inline constexpr QRectF KenLabel{358, 2, 26, 19};
inline constexpr QRectF KenCode{384, 2, 24, 19};
inline constexpr QRectF IkaLabel{412, 2, 26, 19};
inline constexpr QRectF IkaCode{438, 2, 100, 19};
inline constexpr QRectF Ika{542, 2, 46, 19};
inline constexpr qreal IkaBoxLeft = 592, IkaBoxWidth = 46;  // ItemIka1..3, the band's height

// Insurance band: three rows of 36.
inline constexpr qreal HokenRow = 36;
inline constexpr qreal HokenCaptionWidth = 40, HokenDigitWidth = 20;  // left: caption, 8 + caption, 7 boxes
inline constexpr qreal HokenRight = 380;                               // right half begins
inline constexpr qreal HokenRightCaption = 50, InsurerDigitWidth = 29, WariaiWidth = 68;
inline constexpr QRectF KigoFrame{430, 36, 300, 72};
inline constexpr QRectF Kigo{442, 50, 276, 44};

// Name band.
inline constexpr QRectF NameStrip{0, 0, 18, 60};
inline constexpr QRectF Name{22, 2, 212, 32};
inline constexpr QRectF Sex{236, 2, 22, 32};
inline constexpr QRectF BirthDay{22, 36, 212, 22};
inline constexpr QRectF BirthLabel{236, 36, 22, 22};
inline constexpr QRectF SyokumuLabel{0, 60, 80, 26};
inline constexpr QRectF Syokumu{80, 60, 178, 26};
inline constexpr QRectF TokkiLabel{258, 0, 108, 16};
inline constexpr QRectF Tokki{262, 18, 102, 66};
inline constexpr QRectF ClinicStrip{366, 0, 44, 86};  // five lines of its caption
// The clinic's lines start 1 mm under the band's top rule.
inline constexpr QRectF IryoKikanName{414, 5, 289, 79};
inline constexpr QRectF Zenko{414, 31, 289, 24};
// The bed count, right-aligned at the clinic name's line.
inline constexpr QRectF BedCount{623, 37, 80, 16};

// Disease band: three columns of five rows (placed by their font, 1 mm from
// the band's rules), the day boxes at the right.
inline constexpr QRectF SyobyoStrip{0, 0, 18, 87};
inline constexpr qreal SyobyoNameLeft = 18, SyobyoNameWidth = 262;
inline constexpr QRectF StartStrip{280, 0, 18, 87};
inline constexpr qreal StartLeft = 298, StartWidth = 120;
inline constexpr QRectF TenkiStrip{418, 0, 18, 87};
inline constexpr qreal TenkiLeft = 436, TenkiWidth = 82;
inline constexpr QRectF NisuStrip{518, 0, 18, 87};
inline constexpr qreal NisuLeft = 536, NisuRow = 29, NisuCaptionWidth = 24, NisuValueWidth = 140, NisuUnitWidth = 30;

// Middle: the section area at the left, the remark column at the right.
inline constexpr QRectF SectionArea{0, 0, 366, 559};  // x 35, y 350 of the page
inline constexpr QRectF RemarkArea{366, 0, 364, 559};
inline constexpr int RemarkRows = 35;
// The remark column's rows: the code column, the disease line's name, date
// and outcome, the entry line's points at the right.
inline constexpr qreal RemarkCode = 36, RemarkSyobyoName = 213, RemarkSyobyoDate = 68, RemarkSyobyoTenki = 47;
inline constexpr qreal RemarkGokei = 90, RemarkGokeiMargin = 8;
inline constexpr qreal RemarkName = RemarkArea.width() - RemarkCode - RemarkGokei;  // an entry line's text
inline constexpr qreal SectionStrip = 18, SectionRow = 16, SectionBox = 74;
// A section block of one row (11 初診, 13 指導) is taller than a row, so
// that its row prints in the rows' size 1 mm clear of the block's two
// rules; blocks 14 and 20, whose rows have room to spare, give it. The
// last block (80) takes what is left of the area.
inline constexpr qreal OneRowBlock = 20;
constexpr qreal SectionBlockHeight(int section, int rows)
{
    if (rows == 1)
        return OneRowBlock;
    if (section == 14 || section == 20)
        return rows * SectionRow - (OneRowBlock - SectionRow);
    return rows * SectionRow;
}
// How far a block's number stands over the bottom of its box.
inline constexpr qreal SectionNumberLift = 2.2;
inline constexpr qreal SectionGridWidth = 366 - 18 - 74;  // 274
// The row panel's items, left to right.
inline constexpr QRectF RowID{0, 0, 25, 16};
inline constexpr qreal NameLeft = 25, NameWidth = 52;  // sections 20 and 30; others 14 further left, 14 wider
inline constexpr qreal NameShift = 14, NameLongExtra = 30;
inline constexpr QRectF RowTanka{77, 0, 62, 16};
inline constexpr QRectF RowKake{139, 0, 16, 16};
inline constexpr QRectF RowCount{155, 0, 29, 16};
inline constexpr QRectF RowTani{184, 0, 16, 16};
inline constexpr QRectF RowGokei{200, 0, 74, 16};
inline constexpr qreal RowGokeiMargin = 10;

// Totals band: a caption row and three rows (保険, ①, ②).
inline constexpr QRectF SyukeiStrip{0, 0, 18, 105};
inline constexpr qreal SyukeiHead = 21, SyukeiRow = 28;
inline constexpr qreal SyukeiLabelLeft = 18, SyukeiLabelWidth = 40;
inline constexpr qreal SeikyuLeft = 58, SeikyuWidth = 170;
inline constexpr qreal KetteiLeft = 228, KetteiWidth = 170;
inline constexpr qreal YakuzaiLeft = 398, YakuzaiWidth = 110;
inline constexpr qreal ItibuLeft = 508, ItibuWidth = 110;
inline constexpr qreal SonotaLeft = 618, SonotaWidth = 112;
inline constexpr qreal SonotaMarkTop = 1, SonotaMarkWidth = 26, SonotaMarkHeight = 20;  // 交 乳 障 母
inline constexpr qreal ValueMargin = 6;

// End bands.
inline constexpr QRectF End1Box{690, 0, 40, 22};
inline constexpr QRectF Genbaku{680, 0, 50, 20};

} // namespace ReceiptGeometry
