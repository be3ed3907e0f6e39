#pragma once
#include <QString>

// The page-range rules of the print dialogs, free of any window.

enum class PageRangeKind { All, Current, Pages };

struct PageRangeResult {
    bool ok = true;
    int first = 1;
    int last = 1;
    QString message;  // shown when !ok
};

// The range of a choice: All = 1..pageCount; Current = the current page
// only; Pages = the typed start and end, a start of 0 or less becoming 1
// and an end past the page count becoming the page count. An end before
// the start, or a field that is not a number, is refused with
// "印刷範囲が正しくありません。".
PageRangeResult ResolvePageRange(PageRangeKind kind, int pageCount, int currentPage, const QString &startText,
                                 const QString &endText);

// What leaving a page field does: the text the field gets, the page it
// stands for, a message to show (empty for none) and whether the field
// keeps the focus.
struct PageFieldResult {
    QString text;
    int value = 1;
    QString message;
    bool keepFocus = false;
};

// Leaving the start field. reportFirst/reportLast: the range the report
// holds at that moment.
PageFieldResult CheckStartPage(const QString &text, const QString &endText, int reportFirst, int reportLast);
// Leaving the end field.
PageFieldResult CheckEndPage(const QString &text, int pageCount, int reportFirst, int reportLast);

// Messages of the page fields.
QString PageRangeInvalidMessage();   // "印刷範囲が正しくありません。"
QString PageStartBeyondEndMessage(); // "終了ページを超えています。"
QString PageNotNumberMessage();      // "ページ数を指定してください。"
QString PageEndBeforeStartMessage(); // "開始ページより小さい値になっています。"
