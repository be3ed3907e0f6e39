#pragma once
#include "core/Step.h"
#include "masters/MasterList.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

// Where the clerk registers the receipt categories (table Ｐコード): the
// main menu's group and button, as a refusal names them.
QString IjiKubunRegisteredAt();

// A receipt category the item editor offers: "2100|内服薬剤".
struct TIjiKubunItem {
    int Code = 0;
    QString Name;
    QString Text() const { return QString::number(Code) + QLatin1Char('|') + Name; }
};

// The texts of the item editor's fields.
struct TMasterItemFields {
    QString Code;     // ID
    QString IjiKubun; // Ｐコード
    QString Name;     // 薬剤名
    QString Keisan;   // 計算区分 0-4
    QString Siyo;     // 使用区分 0-5
    QString Meisai;   // 明細区分 0-2
    QString Tenma;    // 点麻区分 0-2
    QString Sinryo;   // 診療日数 0-1
    QString Tensu;    // 点数・薬価
    QString Tani;     // 単位
    QString InitSuryo; // プリセット
};

// What a column of the points/drug master (T_薬剤) may hold, as the item
// editor holds it to: its fields' widths, code ranges and tables. The CSV
// import refuses any other value alike.
struct TMasterColumnRule {
    QString Column;
    double Min = 0;         // a number: its range
    double Max = 0;
    bool Whole = false;     // a number: whole numbers only
    int MaxLength = 0;      // a text: at most this many characters
    bool Category = false;  // a code of the category table (checked where it is written)
};
// The rule of a column; nothing for a column without one (such a column
// still holds what its type holds: no control characters in a text, a
// finite number, a whole number within 32 bits).
const TMasterColumnRule *MasterColumnRule(const QString &column);

// One row of the points/drug master (T_薬剤) as the item editor creates
// or changes it. The editor shows what Fields() gives and saves what it
// holds then; a field left as it was shown keeps the stored value, so
// values the editor cannot show (計算区分 5-9, a fractional quantity, a
// fifth decimal) survive a save.
class TMasterItemEditor {
public:
    // The one-digit code fields and their highest code.
    enum CodeField { cfKeisan, cfSiyo, cfMeisai, cfTenma, cfSinryo };
    static int CodeFieldMax(CodeField field);
    // The option captions of a code field ("0:計算無" ...).
    static QStringList CodeFieldOptions(CodeField field);

    // The next free code (NextMasterId): the highest ID plus 1; 1 for an
    // empty table; nothing when no code is free.
    static std::optional<qint64> NextId(const QSqlDatabase &db);
    // The categories offered for a kind: the kind's own for kinds 1-3,
    // every category but 2100-2300 for kind 4, by code.
    static QList<TIjiKubunItem> IjiKubunList(const QSqlDatabase &db, int kind);
    // The first item whose code begins with typed; -1 for an empty text or
    // when none does.
    static int CompleteIndex(const QList<TIjiKubunItem> &items, const QString &typed);
    // The amount as shown for a 計算区分: "#,##0" for 1, "#,##0.00" for
    // the others; empty when either does not read as a number.
    static QString FormatTensu(const QString &keisan, const QString &amount);
    // An amount as typed or shown (digit-group commas allowed, no sign);
    // nothing when it does not read as one.
    static std::optional<double> ParseAmount(const QString &text);
    // The caption of the amount for a 計算区分 ("点数", "割増", "金額",
    // "薬価"); the amount is enabled for 1-4.
    static QString TensuCaption(int keisan);

    // A new item of a kind: fresh fields with the next code.
    void StartNew(const QSqlDatabase &db, int kind);
    // An existing item; false when no row holds id.
    bool StartEdit(const QSqlDatabase &db, qint64 id, int kind);
    // The fields as they start (a new item's category is the first offered).
    const TMasterItemFields &Fields() const { return m_shown; }
    const QList<TIjiKubunItem> &IjiKubunItems() const { return m_items; }
    int Kind() const { return m_kind; }
    bool IsEdit() const { return m_edit; }

    // Saves the fields. Refuses an empty name, a name or unit with a control
    // character, a category that is no number or not in the category table,
    // a code outside 1 to MasterIdMax, an amount or quantity that does not
    // read; asks before a new item overwrites another under the same code
    // (call again with overwrite after a Yes). savedId: the code used.
    StepResult Save(const QSqlDatabase &db, const TMasterItemFields &fields, bool overwrite, qint64 *savedId);

    // Refusal texts.
    static QString NameMissingText();
    // A code outside 1 to MasterIdMax.
    static QString CodeRangeText();

private:
    QVariant keep(const QString &typed, const QString &shown, const QVariant &stored, const QVariant &value) const;

    int m_kind = 1;
    bool m_edit = false;
    QList<TIjiKubunItem> m_items;
    TMasterItemFields m_shown;
    // Stored values of an edited row: 計算区分..診療日数, 点数・薬価, プリセット.
    QVariant m_keisan, m_siyo, m_meisai, m_tenma, m_sinryo, m_tensu, m_preset;
};
