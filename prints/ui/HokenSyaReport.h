#pragma once
#include "core/ui/ListReport.h"
#include "prints/HokenSyaLines.h"

// 保険者別報告書: one page per month on fixed grids. The two classes differ
// only in the rules of the month (before October 2002 and from it), which
// the builder takes from the month itself.
class TrptSinryoHokenSya : public TListReport {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSya(QObject *owner = nullptr);

    // Reads the month and the month before and shows the preview modally
    // (always one page). Kinds beyond the printed rows are named in a
    // warning first. A failed query throws std::runtime_error.
    bool PreviewMonth(int yearMonth);
    bool BuildMonth(int yearMonth);

    const THokenSyaReport &Data() const { return m_data; }

protected:
    bool OpenData() override;
    void StartPass() override { m_done = false; }
    bool HasMorePages() override { return !m_done; }
    void PageDone() override { m_done = true; }

private:
    void Design();

    int m_month = 0;
    bool m_done = false;
    QString m_clinic;
    THokenSyaReport m_data;
};

class TrptSinryoHokenSya2 : public TrptSinryoHokenSya {
    Q_OBJECT
public:
    using TrptSinryoHokenSya::TrptSinryoHokenSya;
};
