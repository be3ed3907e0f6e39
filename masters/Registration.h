#pragma once
#include "core/Step.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The registrations of the code tables (law numbers, medical-affairs
// categories, treatment classes, insurers) share one window and one list
// print. What differs lies in a table's rules: a TRegTable says what its
// rows are, how a row shows in the grid and on paper, how input is checked
// and what its questions ask. TRegistration does the reading and writing
// for any of them.

enum class TRegAlign { Left, Center, Right };

// A column of the grid or of a printed group; width 0 hides a grid column.
struct TRegColumn {
    QString Title;
    int Width = 0;
    TRegAlign Align = TRegAlign::Left;
    QString Sample = QString(); // the longest value the column shows (the grid's)
};

// An input field of the edit panel.
struct TRegField {
    QString Name;       // object name (EditHobetuNo)
    QString Label;      // caption beside it
    int MaxLength = 0;  // text fields: at most this many characters
    int Digits = 0;     // > 0: a numeric field of at most this many digits
};

// What a check or a save ended with.
struct TRegOutcome {
    enum class Kind {
        Saved,     // written (or, from a check: may be written)
        Refused,   // Say is shown (a message, a beep, or nothing); focus on Field
        AskCancel, // Say asks whether to give up the input; No: focus on Field
        Failed,    // the database failed: Error
    };
    Kind kind = Kind::Saved;
    int Field = -1;
    StepResult Say;
    QString Error;
    qint64 Key = 0;      // the saved record's key
    QStringList Cells;   // the saved record as the grid shows it

    bool ok() const { return kind == Kind::Saved; }
    static TRegOutcome refused(int field, const StepResult &say)
    {
        TRegOutcome o;
        o.kind = Kind::Refused;
        o.Field = field;
        o.Say = say;
        return o;
    }
};

// The rules of one registration table.
class TRegTable {
public:
    virtual ~TRegTable() = default;

    QString Caption;           // the window's caption
    QString Table;             // T_法別番号
    bool Yakuzai = false;      // the table lies in YakuzaiData, else IryoData
    QString KeyColumn;         // the column that finds a record
    bool UserKey = false;      // the key is the user's number (StoredColumns[0]), not a generated ID
    QStringList StoredColumns; // what the fields write, in the order of the checked values
    QList<TRegColumn> Columns; // the grid
    int KeyCol = 0;            // the grid column holding the key
    QList<TRegField> Fields;   // the edit panel

    bool StayInputAfterInsert = true;  // else browse mode after an insert
    bool StayInputAfterUpdate = false; // else browse mode after an update
    bool InsertSorted = false;         // a new row goes to its place by key, else last

    QString CancelQuestion, CancelCaption; // empty caption: the application title
    QString DeleteCaption;
    bool DeleteDefaultNo = true;       // the delete question's default button: No, else Yes

    // The list print.
    QString PrintTitle, PreviewCaption;
    int PrintGroups = 2;            // column groups across the page
    static constexpr int PrintRows = 36;
    QList<TRegColumn> PrintColumns; // of one group; widths are weights

    QSqlDatabase Db() const;

    // The query of the list: StoredColumns, then (without UserKey) the key.
    virtual QString LoadSql() const = 0;
    // The query of the list print when it prints every stored row, even
    // those the grid passes over: the grid's cells in their order, taken as
    // stored. Empty: the print lists the grid's records.
    virtual QString PrintSql() const { return QString(); }
    // A record as the grid shows it; nothing skips the record.
    virtual std::optional<QStringList> CellsOf(const QVariantList &stored, qint64 key) const = 0;
    // The fields' texts of a grid row taken for editing.
    virtual QStringList FieldTexts(const QStringList &cells) const = 0;
    // The checks of the fields alone; on success stored holds the values
    // of StoredColumns.
    virtual TRegOutcome Check(const QStringList &texts, QVariantList &stored) const = 0;
    // The checks against the other records, inside the writing transaction
    // (editKey: the record being edited, nothing for a new one).
    virtual TRegOutcome CheckStored(const QSqlDatabase &db, const QVariantList &stored,
                                    std::optional<qint64> editKey) const;
    // Why the record of a grid row may not be deleted (deleting) or have
    // its number changed to stored; empty when it may. Read inside the
    // transaction of the write.
    virtual QString InUse(const QSqlDatabase &db, const QStringList &cells, const QVariantList *stored) const;
    virtual QString DeleteQuestion(const QStringList &cells) const = 0;
    // A record of the list as it prints in one group's cells; lineNo counts
    // the printed records from 1.
    virtual QStringList PrintCells(const QStringList &cells, int lineNo) const = 0;
};

// A row's key: the key cell as a positive integer; nothing for the empty
// row and for a row without a record.
std::optional<qint64> RowKey(const TRegTable &table, const QStringList &cells);

namespace TRegistration {

// The records as grid rows, in list order; false with the reason on a
// database error.
bool Load(const TRegTable &table, QList<QStringList> &rows, QString *error = nullptr);
// Saves the fields' texts as a new record (oldCells empty) or over the
// record of oldCells, all checks first, in one transaction.
TRegOutcome Save(const TRegTable &table, const QStringList &oldCells, const QStringList &texts);
// The step before deleting the record of a grid row: nothing for a row
// without a record, a refusal for a record in use, else the question.
StepResult AskDelete(const TRegTable &table, const QStringList &cells);
// Deletes the record of a grid row; false with the reason (in use, or the
// database's error).
bool Delete(const TRegTable &table, const QStringList &cells, QString *error = nullptr);

// The printed records, in list order, each as the cells of one group;
// false with the reason on a database error.
bool PrintLines(const TRegTable &table, QList<QStringList> &lines, QString *error = nullptr);

// "印刷日：2024年 5月10日"
QString PrintDateText(int today);

} // namespace TRegistration
