#pragma once
#include <QString>

#include <array>

// Display masks of report items and grid columns, as the form designs
// write them: "#,##0", "#,###", "###0.##", "0000", with optional literal
// text around the digits ("#,##0円") and up to three sections separated by
// ';' (positive;negative;zero). '0' is a digit always shown, '#' a digit
// shown when significant, ',' groups thousands, '.' is the decimal point.
// A zero under "#,###" prints as an empty text. The result does not depend
// on the locale. Rounding is half away from zero.
//
// A mask is read once when it is made; formatting a value then reads no
// more of the mask's text (an item formats every cell of a column).
class DisplayMask {
public:
    DisplayMask() = default;
    explicit DisplayMask(const QString &mask);

    bool isEmpty() const { return m_empty; }
    QString format(double value) const;
    // The mask applied when the text reads as a number (blanks around it
    // allowed), else the text unchanged. An empty mask leaves every text
    // unchanged.
    QString apply(const QString &text) const;

private:
    struct Section {
        bool present = false;   // written and not empty
        bool literalOnly = true;  // no digit placeholder: the literal text alone
        QString prefix, suffix;
        bool thousands = false;
        int minInt = 0, minFrac = 0, maxFrac = 0;
        QString format(double value) const;
    };
    bool m_empty = true;
    int m_sectionCount = 0;
    std::array<Section, 3> m_sections;
};

QString FormatMask(const QString &mask, double value);
QString ApplyDisplayMask(const QString &mask, const QString &text);
