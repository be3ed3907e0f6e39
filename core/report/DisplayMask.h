#pragma once
#include <QString>

// Display masks of report items and grid columns, as the form designs
// write them: "#,##0", "#,###", "###0.##", "0000", with optional literal
// text around the digits ("#,##0円") and up to three sections separated by
// ';' (positive;negative;zero). '0' is a digit always shown, '#' a digit
// shown when significant, ',' groups thousands, '.' is the decimal point.
// A zero under "#,###" prints as an empty text. The result does not depend
// on the locale. Rounding is half away from zero.
QString FormatMask(const QString &mask, double value);

// The text an item prints: the mask applied when the text reads as a
// number (blanks around it allowed), else the text unchanged. An empty
// mask leaves every text unchanged.
QString ApplyDisplayMask(const QString &mask, const QString &text);
