#pragma once
#include <QString>

// What the point arithmetic needs of the 35 receipt rows: the row of a
// receipt code, the row's own code, its multiplier mark and its unit.
// The calculation takes it as a parameter so that it can be driven by the
// shared code table or by a small table in a test.
class TSinryoSections {
public:
    static constexpr int Count = 35;
    virtual ~TSinryoSections() = default;
    // Row 0..34 of a receipt code, -1 for a code without a row.
    virtual int IndexOf(int code) const = 0;
    // The receipt code a row is stored under.
    virtual int CodeOf(int section) const = 0;
    // True for the rows printed with "×" (unit price times count).
    virtual bool Marked(int section) const = 0;
    // "回", "単位" or empty.
    virtual QString Unit(int section) const = 0;
};

// The receipt rows of the shared code table (SinryoCodeList).
class TCodeTableSections : public TSinryoSections {
public:
    int IndexOf(int code) const override;
    int CodeOf(int section) const override;
    bool Marked(int section) const override;
    QString Unit(int section) const override;
};

// The program's receipt rows.
const TSinryoSections &DefaultSinryoSections();
