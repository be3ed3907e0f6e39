#pragma once
#include "core/ui/ListReport.h"
#include "masters/MasterPrintList.h"

#include <functional>

// The points/drug master list ("医事登録の印刷"): A4 landscape, 39 rows a
// page, all items or one treatment group. An item whose name wraps takes
// the rows its lines need, on one page.
class TrptYakuzaiList : public TListReport {
    Q_OBJECT
public:
    explicit TrptYakuzaiList(int groupCode, QObject *owner = nullptr);
    ~TrptYakuzaiList() override;

    static constexpr int RowsPerPage = 39;
    int GroupCode = 0;  // 0: every item

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;

private:
    void Design();

    QList<TYakuzaiListLine> m_lines;
    std::vector<int> m_spans;  // rows of each item
    qreal m_nameWidth = 0;     // the name column's room for text
    int m_next = 0;
    int m_covered = 0;         // rows still under the item printed last
    int m_today = 0;
    QString m_clinic;
};

// How a preset or set-examination list differs from the other: its titles
// and the columns of its bands. The last column of each band takes the rest
// of the width.
struct TMasterGroupColumn {
    const char *Heading;
    qreal Width;  // 0: the rest
};
struct TMasterGroupReportRules {
    QString Title;           // "約 束 処 方 印 刷"
    QString Caption;         // "約束処方登録の印刷"
    std::vector<TMasterGroupColumn> HeaderColumns;  // subTitle and subDiteil
    std::vector<TMasterGroupColumn> LineColumns;    // mainTitle and mainDetail
    std::function<QList<TMasterGroup>(const QSqlDatabase &, int order)> Build;
    std::function<QStringList(const TMasterGroupHeader &)> HeaderCells;
    std::function<QStringList(const TMasterGroupLine &)> LineCells;
};

// A list of groups with their lines: A4 portrait, 60 rows a page, each row
// one band (masters/MasterPrintList.h, LayoutMasterGroups).
class TrptMasterGroupList : public TListReport {
    Q_OBJECT
public:
    TrptMasterGroupList(TMasterGroupReportRules rules, int order, QObject *owner = nullptr);

    static constexpr int RowsPerPage = 60;

protected:
    bool OpenData() override;
    void StartPass() override;
    bool HasMorePages() override;
    void PageDone() override;

private:
    void Design();

    TMasterGroupReportRules m_rules;
    int m_order = 0;
    QList<TMasterGroup> m_groups;
    QList<QList<TMasterBandRow>> m_pages;
    int m_page = 0;
    int m_today = 0;
    QString m_clinic;
};

// "約束処方登録の印刷": the presets with their lines.
class TrptMasterYakusoku : public TrptMasterGroupList {
    Q_OBJECT
public:
    explicit TrptMasterYakusoku(int order, QObject *owner = nullptr);
    ~TrptMasterYakusoku() override;
    static TMasterGroupReportRules Rules();
};

// "セット検査登録の印刷": the set examinations with their content lines.
class TrptMasterSetKensa : public TrptMasterGroupList {
    Q_OBJECT
public:
    explicit TrptMasterSetKensa(int order, QObject *owner = nullptr);
    ~TrptMasterSetKensa() override;
    static TMasterGroupReportRules Rules();
};

extern TrptYakuzaiList *rptYakuzaiList;
extern TrptMasterYakusoku *rptMasterYakusoku;
extern TrptMasterSetKensa *rptMasterSetKensa;
