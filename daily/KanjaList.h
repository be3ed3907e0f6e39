#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The lines of the registered-patient list: one per patient, every cell as
// it prints.
struct TKanjaListOptions {
    int PrintOrder = 0;  // 0 by reading, 1 by patient number
    int TypeMode = 0;    // 0 all receipt types, 1 only ReceiptType
    int ReceiptType = 0; // 0 .. 10
};

struct TKanjaListLine {
    QString KanjaID;     // "%.8d"
    QString Simei;       // 氏名
    QString Furigana;    // フリカナ
    QString Birth;       // S07.09.30, empty without a birth date
    QString Age;         // at today, empty without a birth date
    QString HokenType;   // "00:社保本人", empty outside 0..10
    QString HokenNo;     // padded and cut to 8
    QString Kigo;        // 保険者記号・番号
    QString Honnin;      // 本人 / 家族
    QString Futan;       // outpatient share, empty for 0
    QString SinryoKubun; // "01:name", or "00:未指定"
    QString AgeType;     // 老８ / 老９ / ３歳
    QString SichoFutanNo, SichoJukyuNo, SichoWari;
    QString Kouhi1FutanNo, Kouhi1JukyuNo, Kouhi1Wari;
    QString Kouhi2FutanNo, Kouhi2JukyuNo, Kouhi2Wari;
    QString Hojo;        // subsidy per cent, empty for 0
};

class TKanjaList {
public:
    // Reads the patients and the treatment classes. today is YYYYMMDD.
    static QList<TKanjaListLine> Build(const QSqlDatabase &db, const TKanjaListOptions &options, int today,
                                       QString *error = nullptr);

    // The header's title and type line.
    static QString Title(int printOrder);
    static QString TypeLine(const TKanjaListOptions &options);
    // "印刷日：2024年 1月10日"
    static QString PrintDateText(int today);

    // A payer or recipient number as printed: the stored cells without the
    // closing "$", padded with blanks and cut to width.
    static QString PayerCells(const QString &stored, int width);
};
