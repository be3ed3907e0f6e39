#pragma once
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row of T_患者 as the patient register edits it: every column of the
// table, loaded as stored, so that columns without an editor (blood type,
// validity dates, ...) are written back unchanged. The record knows whether
// it was changed since it was loaded or saved.
class TKanjaRecord {
public:
    // Cells of the payer and recipient numbers.
    static constexpr int PayerCells = 8;
    static constexpr int RecipientCells = 7;

    TKanjaRecord() = default;

    // The columns of T_患者 in table order.
    static QStringList Columns(const QSqlDatabase &db);

    // Reads the patient; false (and an empty record) when there is none.
    bool Load(const QSqlDatabase &db, int kanjaId);
    // An empty record for a new patient (every column NULL).
    void Clear(const QSqlDatabase &db);

    QVariant value(const QString &column) const { return m_values.value(column); }
    QString text(const QString &column) const { return m_values.value(column).toString(); }
    void setValue(const QString &column, const QVariant &value);
    const QStringList &columns() const { return m_columns; }

    // The number the record was loaded with; 0 for a new record.
    int loadedId() const { return m_loadedId; }
    bool isNew() const { return m_loadedId == 0; }

    bool isModified() const;
    // Whether the stored row still holds what was loaded (or last saved):
    // false when another program changed or deleted the patient since.
    bool StoredAsLoaded(const QSqlDatabase &db) const;

    // The numeric columns the register edits, each with the highest value
    // it takes (0: no upper limit); none takes a value below 0.
    struct NumberRule {
        const char *column;
        int most;
    };
    static const QList<NumberRule> &NumberRules();
    // The refusal of a number in a column of NumberRules: "" when it holds.
    static QString NumberRefusal(const QString &column, const QVariant &value);
    // The refusal of the first such column that holds a value the register
    // would not take (no integer, below 0, above its limit); "" when none.
    QString NumberRefusal() const;
    // The refusal of the first text column holding a control character
    // (the memo 備考 may hold line breaks); "" when none.
    QString TextRefusal() const;
    // Takes the current values as the stored ones, under the given number.
    void markSaved(int kanjaId);
    // Throws away the changes.
    void revert() { m_values = m_original; }

    // Derivations made just before the row is written: empty reading and
    // insurer fields become NULL, the four law numbers follow the numbers,
    // 登録日 becomes today.
    void Derive(const QDate &today);

    // Law number of an insurer number: 1 for a number of 4 characters, else
    // the first two of the number right-aligned in 8 places (0 when they do
    // not read as a number, so 6-digit numbers give 0).
    static int InsurerLawNumber(const QString &hokenNo);
    // Law number of a payer number: its first two cells as a number, else 0.
    static int PayerLawNumber(const QString &payerNo);

    // Stored form of a digit grid: the cells padded with blanks to cellCount,
    // followed by "$".
    static QString ComposeNumber(const QString &cells, int cellCount);
    // Writes a digit grid's cells into the column, unless the digits are
    // those already stored. Returns true when the column was written.
    bool ApplyNumberCells(const QString &column, const QString &cells, int cellCount);

    // A stored date ('YYYY-MM-DD' or 'YYYY/MM/DD') as a date; invalid when
    // NULL or unreadable.
    static QDate DateOf(const QVariant &stored);
    // The stored form of a date; NULL for an invalid date.
    static QVariant StoredDate(const QDate &date);

private:
    QStringList m_columns;
    QHash<QString, QVariant> m_values;
    QHash<QString, QVariant> m_original;
    int m_loadedId = 0;
};
