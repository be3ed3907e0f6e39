#pragma once
#include "core/Step.h"
#include "masters/MasterItem.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The text the editors show for a stored date: "----/--/--" when empty.
QString PresetDateText(const QVariant &stored);
// Today as the editors show it: 2002/11/5.
QString PresetTodayText();
// The save failure both editors report; a failure of the database adds
// its reason on the lines below.
QString PresetSaveFailedText();

// One line of a preset as the editor's grid shows it; an empty Code is
// the empty row.
struct TPresetLine {
    QString Code;
    QString Name;
    QString Suryo; // "###0.00"
    QString Tani;
    bool operator==(const TPresetLine &) const = default;
};

// A quantity as the grid shows it.
QString PresetSuryoText(double value);

// A preset prescription (T_約束処方名 with its lines in T_約束処方).
class TPresetEditor {
public:
    // The next free code (NextMasterId); nothing when none is free.
    static std::optional<qint64> NextId(const QSqlDatabase &db);
    // The master item of id as a line (quantity empty); none when missing.
    static std::optional<TPresetLine> ItemLine(const QSqlDatabase &db, qint64 id);
    // The picker's items of one category, by name.
    static QList<TPresetLine> CategoryItems(const QSqlDatabase &db, int pcode);
    // Every category, by code.
    static QList<TIjiKubunItem> Categories(const QSqlDatabase &db);

    // Puts picked items into rows from row current on: the first pick
    // fills the current row, each further pick gets a row inserted below
    // the one before. The rows always end with one empty row. Returns the
    // row of the last pick.
    static int PlacePicks(QList<TPresetLine> &rows, int current, const QList<TPresetLine> &picks);
    // Fills row with item, keeping its quantity; adds the empty row when
    // the last row was filled.
    static void SetLine(QList<TPresetLine> &rows, int row, const TPresetLine &item);

    void StartNew(const QSqlDatabase &db);
    // Loads the preset; its header loads even when no line is left.
    bool StartEdit(const QSqlDatabase &db, qint64 id);

    bool IsEdit() const { return m_edit; }
    QString Code() const { return m_code; }
    QString Name() const { return m_name; }
    QString EntryDate() const { return m_entry; }
    QString UseDate() const { return m_use; }
    // The lines, ending with the empty row.
    const QList<TPresetLine> &Lines() const { return m_lines; }

    // Checks and saves in one transaction; savedId: the code used.
    StepResult Save(const QSqlDatabase &db, const QString &code, const QString &name,
                    const QList<TPresetLine> &lines, qint64 *savedId) const;

private:
    bool m_edit = false;
    QString m_code, m_name, m_entry, m_use;
    QList<TPresetLine> m_lines;
};

// The fields of the set-examination editor.
struct TSetKensaFields {
    QString Code;
    QString IjiKubun;
    QString Name;
    QString Tensu;
    QString Kensa[4];
};

// A set examination (T_セット検査名 with its content in T_セット検査).
class TSetKensaEditor {
public:
    // The next free code (NextMasterId); nothing when none is free.
    static std::optional<qint64> NextId(const QSqlDatabase &db);
    // The category typed: the first item whose text ("6020|検査") holds it
    // anywhere, in its code or its name; -1 for an empty text or none.
    static int CompleteIndex(const QList<TIjiKubunItem> &items, const QString &typed);
    // Points as shown ("#,##0"); "0" for a text that does not read.
    static QString FormatTensu(const QString &text);
    // Points as typed or shown, digit-group commas allowed.
    static std::optional<qint64> ParseTensu(const QString &text);

    void StartNew(const QSqlDatabase &db);
    bool StartEdit(const QSqlDatabase &db, qint64 id);
    bool IsEdit() const { return m_edit; }
    const TSetKensaFields &Fields() const { return m_fields; }
    QString EntryDate() const { return m_entry; }
    QString UseDate() const { return m_use; }
    const QList<TIjiKubunItem> &IjiKubunItems() const { return m_items; }

    // Checks (name, category selected, content) and saves in one
    // transaction. categoryIndex: the list's selection.
    StepResult Save(const QSqlDatabase &db, const TSetKensaFields &fields, int categoryIndex, qint64 *savedId) const;

private:
    bool m_edit = false;
    TSetKensaFields m_fields;
    QString m_entry, m_use;
    QList<TIjiKubunItem> m_items;
};
