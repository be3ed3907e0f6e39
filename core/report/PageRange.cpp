#include "core/report/PageRange.h"

namespace {

bool readPage(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

QString PageRangeInvalidMessage() { return QStringLiteral("印刷範囲が正しくありません。"); }
QString PageStartBeyondEndMessage() { return QStringLiteral("終了ページを超えています。"); }
QString PageNotNumberMessage() { return QStringLiteral("ページ数を指定してください。"); }
QString PageEndBeforeStartMessage() { return QStringLiteral("開始ページより小さい値になっています。"); }

PageRangeResult ResolvePageRange(PageRangeKind kind, int pageCount, int currentPage, const QString &startText,
                                 const QString &endText)
{
    PageRangeResult r;
    switch (kind) {
    case PageRangeKind::All:
        r.first = 1;
        r.last = pageCount;
        return r;
    case PageRangeKind::Current:
        r.first = r.last = currentPage;
        return r;
    case PageRangeKind::Pages:
        break;
    }
    int start = 0, end = 0;
    if (!readPage(startText, &start) || !readPage(endText, &end)) {
        r.ok = false;
        r.message = PageRangeInvalidMessage();
        return r;
    }
    r.first = start <= 0 ? 1 : start;
    r.last = end > pageCount ? pageCount : end;
    if (r.last < r.first) {
        r.ok = false;
        r.message = PageRangeInvalidMessage();
    }
    return r;
}

PageFieldResult CheckStartPage(const QString &text, const QString &endText, int reportFirst, int reportLast)
{
    PageFieldResult r;
    int n = 0;
    if (!readPage(text, &n)) {
        r.message = PageNotNumberMessage();
        r.value = reportFirst;
        r.text = QString::number(reportFirst);
        r.keepFocus = true;
        return r;
    }
    if (n > 0 && n > reportLast) {
        r.message = PageStartBeyondEndMessage();
        r.text = endText;
        int end = 0;
        r.value = readPage(endText, &end) ? end : reportLast;
        r.keepFocus = true;
        return r;
    }
    if (n <= 0) {
        r.text = QStringLiteral("1");
        r.value = 1;
        return r;
    }
    r.text = text;
    r.value = n;
    return r;
}

PageFieldResult CheckEndPage(const QString &text, int pageCount, int reportFirst, int reportLast)
{
    PageFieldResult r;
    int n = 0;
    if (!readPage(text, &n)) {
        r.message = PageNotNumberMessage();
        r.value = reportLast;
        r.text = QString::number(reportLast);
        r.keepFocus = true;
        return r;
    }
    r.text = text;
    if (n > pageCount) {
        n = pageCount;
        r.text = QString::number(n);
    }
    if (n < reportFirst) {
        r.message = PageEndBeforeStartMessage();
        r.value = reportFirst;
        r.text = QString::number(reportFirst);
        r.keepFocus = true;
        return r;
    }
    r.value = n;
    return r;
}
