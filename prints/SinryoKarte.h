#pragma once
#include "core/report/ReportLayout.h"
#include "prints/PreviewSinryoOwner.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

// The medical-record listing of one treatment month: every detail row of
// every patient (or of the patients of one receipt type), one block per
// patient starting on a new page, with the day's date on the first row of
// a day and of a page, the master's classification of each item and the
// patient's subtotal of points. Built without windows: the patients and
// their rows are read, cut into pages of RowsPerPage rows and laid out as
// page models that the preview shows and the printer prints.

struct TSinryoKarteOptions {
    int Month = 0;          // YYYYMM
    int PrintOrder = 2;     // 1 by patient number, 2 by reading
    int ReceiptType = -1;   // 0 .. 10, -1 every type
};

// One detail row as it prints.
struct TSinryoKarteDetail {
    int Day = 0;            // ページ日
    QString Date;           // "mm/dd"
    QString Kubun;          // Ｐコード
    QString Name;           // 診療行為名
    QString Meisai;         // 未表示 / 表示 / 表示２ (single items only)
    QString Tenma;          // 点滴 / 麻毒薬
    QString TensuKaisu;     // 点数・薬価
    QString Suryo;          // 数量, empty for 0
    QString Tani;           // 単位
    QString Tensu;          // 点数, empty for 0
    QString Kaisu;          // 回数, empty for 0
    QString TensuSum;       // 回数 × 点数, empty for 0
    double Sum = 0;         // 回数 × 点数
};

struct TSinryoKartePatient {
    int KanjaID = 0;
    QString Simei;          // 氏名
    QString Furigana;       // フリカナ
    QString Birth;          // S25.03.04, empty without a birth date
    QString Sex;            // 男 / 女
    QString HokenType;      // "00:社保本人", empty outside 0..10
    QList<TSinryoKarteDetail> Rows;
    double Total = 0;       // Σ 回数 × 点数
};

// One row of a page.
struct TSinryoKarteRow {
    enum class Kind { Detail, Subtotal, Blank };
    Kind kind = Kind::Blank;
    int detail = -1;        // index into the patient's Rows (Detail)
    bool showDate = false;  // the date prints on this row
    bool dayEnd = false;    // the last row of a day: a rule below it
};

struct TSinryoKartePage {
    int patient = 0;        // index into the patient list
    QList<TSinryoKarteRow> rows;
};

class TSinryoKarte {
public:
    static constexpr int RowsPerPage = 50;

    // Reads the month's patients with their detail rows in the order asked
    // (reading: フリカナ, then patient number). The master's items come from
    // the drug database. False with the error when a query fails.
    static bool Load(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, const TSinryoKarteOptions &options,
                     QList<TSinryoKartePatient> *patients, QString *error = nullptr);

    // The months of the monthly records, newest first (YYYYMM).
    static QList<int> Months(const QSqlDatabase &iryo, QString *error = nullptr);

    // Cuts the patients into pages: each patient starts on a new page; its
    // rows, the subtotal, then blank rows to the page's end.
    static QList<TSinryoKartePage> Paginate(const QList<TSinryoKartePatient> &patients);

    // "診 療 記 録 印 刷" and, on a second line, the month in full width:
    // "（令和０１年０５月分）".
    static QString Title(int yearMonth);
    // A stored birth date as "S25.03.04"; empty when it is no date.
    static QString BirthText(const QVariant &stored);
    // A number as the listing prints it: "1.5", "2", "1,234" never.
    static QString NumberText(double value);
};

// The page layout of the listing: A4 portrait, the header with the title,
// clinic, print date and page number, the patient header, the column
// headings and 50 rows. Render() lays out one page of a pagination.
class TSinryoKarteForm {
public:
    TSinryoKarteForm();

    ReportLayout LightRep1;

    // What every page shows besides the rows.
    int Month = 0;
    QString Clinic;
    QString PrintDate;      // "印刷日 2024/05/10"

    // The page with the given number (from 1) of pages, for its patient.
    ReportPage Render(const TSinryoKartePage &page, const TSinryoKartePatient &patient, int pageNumber);

private:
    void Design();

    const TSinryoKartePage *m_page = nullptr;
    const TSinryoKartePatient *m_patient = nullptr;
    int m_pageNumber = 0;
};

// The listing's pages and their patients, for the preview frame: builds
// and keeps the page models; the page index tells each page's patient.
class TSinryoKarteListing {
public:
    TSinryoKarteOptions Options;
    QList<TSinryoKartePatient> Patients;
    QList<TSinryoKartePage> Pages;
    std::vector<ReportPage> Rendered;
    TSinryoKarteForm Form;

    // Reads and renders every page; false with the error when a query
    // failed. An empty month gives true and no pages.
    // The two steps of Build: reading the patients, rendering the pages
    // (progress(n) runs after the pages of the n-th patient).
    bool Load(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, QString *error = nullptr);
    void Render(const QString &clinic, int today, const std::function<void(int)> &progress = {});
    bool Build(const QSqlDatabase &iryo, const QSqlDatabase &yakuzai, const QString &clinic, int today,
               QString *error = nullptr, const std::function<void(int)> &progress = {});

    int PageCount() const { return int(Rendered.size()); }
    // The patient of page n (from 1); 0 outside the pages.
    int PatientOfPage(int n) const;
    // The first page of a patient; 0 when no page starts with it.
    int FirstPageOf(int kanjaID) const;
    // The jump's candidates: the listing's patients in its own order.
    QList<TPreviewSinryoCandidate> Candidates() const;
};
