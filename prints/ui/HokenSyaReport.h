#pragma once
#include "prints/HokenSyaLines.h"
#include "prints/ui/MonthPageReport.h"

// The page of an insurer report (保険者別報告書): the social and national
// blocks, the totals, the claims and the previous month, painted from the
// sheet that the subclass reads, with the texts and sizes of its style.
class TrptHokenSyaSheet : public TrptMonthPage {
    Q_OBJECT
public:
    explicit TrptHokenSyaSheet(const THokenSyaStyle &style, QObject *owner = nullptr);

    const THokenSyaSheet &Sheet() const { return m_sheet; }

protected:
    // Kinds beyond the printed rows are named in a warning after the build
    // (the subclass calls it once the sheet is read).
    void WarnLeftOutKinds();

    THokenSyaSheet m_sheet;

private:
    void Design();

    THokenSyaStyle m_style;
};

// 保険者別報告書: one page per month on fixed grids. The two classes differ
// only in the rules of the month (before October 2002 and from it), which
// the builder takes from the month itself.
class TrptSinryoHokenSya : public TrptHokenSyaSheet {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSya(QObject *owner = nullptr);

    const THokenSyaReport &Data() const { return m_data; }

protected:
    void ReadMonth(const QSqlDatabase &db, int yearMonth) override;

private:
    THokenSyaReport m_data;
};

class TrptSinryoHokenSya2 : public TrptSinryoHokenSya {
    Q_OBJECT
public:
    using TrptSinryoHokenSya::TrptSinryoHokenSya;
};
