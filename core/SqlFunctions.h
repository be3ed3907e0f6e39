#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Functions and the collation that the queries of the programs use, which
// SQLite does not have (or has with another meaning); each is registered
// with the meaning the queries rely on:
//   IsNumeric(x)     1 when x is a number or text that reads as one, else 0
//                    (NULL gives 0)
//   CInt(x), CLng(x) x rounded to a whole number, halves to even; NULL and
//                    text that is no number give NULL
//   Left(s, n), Right(s, n), Mid(s, start[, n])   by characters; NULL passes;
//                    LEFT and RIGHT are SQLite keywords: write "Left"(s, n)
//   Year(d), Month(d), Day(d)   of a stored date 'YYYY-MM-DD' (or with '/')
//   IIf(c, a, b)     a when c is true (not 0, not NULL), else b
//   KanaFold(s)      s folded for comparison: width, case and
//                    hiragana/katakana differences removed
//   COLLATE JAPANESE Japanese order (五十音; ガ after カ, small kana with
//                    their large ones, half and full width alike)
//   JapaneseKey(s)   the sort key of s in the order of COLLATE JAPANESE:
//                    "ORDER BY JapaneseKey(x), y" gives the rows of
//                    "ORDER BY x COLLATE JAPANESE, y", each text converted
//                    once instead of on every comparison
// Registered once per connection when it opens.
bool RegisterSqlFunctions(const QSqlDatabase &db);

// The folding of KanaFold, for code that compares outside SQL.
QString KanaFold(const QString &text);

// Escapes LIKE wildcards so that text matches as typed; use with ESCAPE '\'.
QString EscapeLike(const QString &text);

// Compares two texts in the Japanese order of COLLATE JAPANESE.
int JapaneseCompare(const QString &a, const QString &b);

// The first column of the first row of a query with positional values;
// an invalid value when there is no row or the query fails.
QVariant SqlFirstValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
