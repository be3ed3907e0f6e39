#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// 保険者別報告書: a month's patient-months summed per insurance kind, in a
// social block (types 0, 1, 3, 5, 6, 9), a national block (2, 4, 7, 8) and
// the patient-months paid in full, with the amounts to claim and the
// previous month's claims.

struct THokenRecord {
    QString Title;          // the kind label
    qint64 Kensu = 0;       // patient-months
    qint64 JituNiti = 0;    // treatment days
    qint64 Tensu = 0;       // per patient-month 保険請求点 div 10, summed
    qint64 YakuzaiFutan = 0;
    qint64 ItibuFutan = 0;

    void AddInto(const THokenRecord &other);
    bool operator==(const THokenRecord &) const = default;
};

// The public-expense short names of the kind labels.
struct TKouhiShortName {
    int Law;
    QString Name;
};
extern const QList<TKouhiShortName> KouhiShortNames;

struct THokenSyaMonth {
    int Month = 0;
    bool Version2 = false;
    QList<THokenRecord> SyahoList, KokuhoList, SonotaList;
    // 0 social, 1 national, 2 合　計, 3 全額自己負担, 4 総 合 計.
    THokenRecord TotalList[5];
    qint64 WelfareAmount = 0;  // 福祉医療費

    // The amounts to claim: social points x 10 less its copayments;
    // national points x 10 with the welfare amount less its copayments.
    qint64 SyahoClaim() const;
    qint64 KokuhoClaim() const;
};

struct THokenSyaReport {
    THokenSyaMonth This;
    THokenSyaMonth Prior;  // the previous month, built by its own rules
    qint64 PriorSyaho() const { return Prior.SyahoClaim(); }
    qint64 PriorKokuho() const;
    qint64 PriorWelfare() const { return Prior.WelfareAmount; }
};

// What the insurer report's page prints, whichever rules built it.
struct THokenSyaSheet {
    QList<THokenRecord> Syaho, Kokuho;  // the kinds of the two blocks, in order
    // 0 social, 1 national, 2 合計, 3 全額自己負担, 4 総合計.
    THokenRecord Totals[5];
    qint64 SyahoClaim = 0, KokuhoClaim = 0;  // 請求額
    qint64 Welfare = 0;                      // 福祉医療費
    qint64 PriorSyaho = 0, PriorKokuho = 0;  // the previous month's claims
};

// The fixed texts and sizes of the insurer report's page.
struct THokenSyaStyle {
    int BlockRows = 12;      // rows of each block, the last one the subtotal
    qreal RowHeight = 18;
    QStringList TotalTitles = {QStringLiteral("合　計"), QStringLiteral("全額自己負担の為請求できないもの"),
                               QStringLiteral("総 合 計")};
    QString ClaimHeading = QStringLiteral("請　求　額　　");
    QString ClaimMask = QStringLiteral("#,###");
    QString DateLabel = QStringLiteral("印刷日 ");
    QString NoClinicName;    // printed for the clinic when there is no clinic row
};

namespace HokenSya {

// Rows of the social and national blocks; the last one is the subtotal.
constexpr int BlockRows = 12;

// The kinds of a list added up.
THokenRecord SumOf(const QList<THokenRecord> &list);

// The page of the month and the month before, built by the main rules.
THokenSyaSheet Sheet(const THokenSyaReport &report);

// The month before: YYYY01 gives (YYYY-1)12.
int PrevMonth(int yearMonth);

// The kind label of a patient-month: the receipt-type name, from the
// revision the family and age marks, then ",short name" of slot 1, one
// blank, ",short name" of slot 2 (03:老人社保,老健「27」 ).
QString KindLabel(int receptType, int honninKazoku, int ageType, const QVariant &law1, const QVariant &law2,
                  bool version2);

// One month by the rules of that month; false with the error when a query
// failed.
bool BuildMonth(const QSqlDatabase &db, int yearMonth, THokenSyaMonth *month, QString *error);
// The month and the month before it.
bool Build(const QSqlDatabase &db, int yearMonth, THokenSyaReport *report, QString *error);

// The kinds of a block beyond the printed rows (counted in its subtotal).
QStringList LeftOutKinds(const QList<THokenRecord> &list, int blockRows = BlockRows);

// "（令和０６年１２月分）" of the month before.
QString PriorMonthText(int yearMonth);

} // namespace HokenSya
