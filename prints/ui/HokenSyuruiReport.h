#pragma once
#include "core/ui/ListReport.h"
#include "prints/HokenSyuruiLines.h"

// 総括表: one page per month, national and social side by side.
class TrptSinryoHokenSyurui : public TListReport {
    Q_OBJECT
public:
    explicit TrptSinryoHokenSyurui(QObject *owner = nullptr);

    // Reads the month and shows the preview modally (always one page). A
    // failed query throws std::runtime_error with its text.
    bool PreviewMonth(int yearMonth);
    bool BuildMonth(int yearMonth);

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
    THokenSyuruiSide m_kokuho, m_syaho;
};
