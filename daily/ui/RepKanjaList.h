#pragma once
#include "core/ui/ListReport.h"
#include "daily/KanjaList.h"

// The registered-patient list: A4 landscape, 21 patients a page.
class TrptKanjaList : public TListReport {
    Q_OBJECT
public:
    explicit TrptKanjaList(const TKanjaListOptions &options, QObject *owner = nullptr);
    ~TrptKanjaList() override;

    static constexpr int LinesPerPage = 21;
    // Heights in report units, top down under the top margin (54): the page
    // header, the column heads (two lines at most) and the lines, which
    // fill the rest of the page above the bottom margin (36).
    static constexpr qreal HeaderHeight = 82, HeadingHeight = 31, LinesHeight = 794 - 54 - 36 - HeaderHeight - HeadingHeight;

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;

private:
    void Design();

    TKanjaListOptions m_options;
    QList<TKanjaListLine> m_lines;
    int m_next = 0;
    int m_today = 0;
    QString m_clinic;
};

extern TrptKanjaList *rptKanjaList;
