#pragma once
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The points/drug master (T_薬剤) as a CSV file: the export writes it, the
// import reads it back, adding its rows or replacing the whole master.
//
// The file: CP932 ("windows-31j") without a byte-order mark (UTF-8 with a
// BOM is read as well), CR LF after every line including the last; line 1
// the column names in table order, each quoted; then the rows in ID order.
// Texts are quoted with '"' doubled inside (NULL as ""), numbers unquoted
// (up to 15 significant digits, "." as decimal point, NULL as 0), dates
// quoted as "2002/11/05" (a stored time of day follows after a blank, NULL
// as "").

// The kind of a column as the file writes and reads it.
enum class TFieldKind { Text, Float, Date, Integer };

struct TFieldInfo {
    QString Name;
    TFieldKind Kind = TFieldKind::Integer;
};

// The columns of T_薬剤 in table order, with their kinds: text columns are
// text except the date columns, REAL columns floating point, every other
// column integer. Empty on a database error.
QList<TFieldInfo> MasterCsvFields(const QSqlDatabase &db);

// Splits CSV text into records of values. Records end at CR, LF or CR LF
// outside quotes; a quoted value runs to its closing quote ("" inside is
// one quote, line breaks inside are kept); an unquoted value runs to the
// next comma with blanks and control characters around it dropped.
// Blank lines give no record.
struct TCsvRecord {
    int Line = 0;          // line of the file where the record starts, from 1
    QStringList Values;
    QList<bool> Quoted;    // whether each value was quoted
    int Written = 0;       // values as written, an empty one at the line's end counted
    bool Ended = true;     // the record ends with a line end (not with the file)
};
struct TCsvParseError {
    int Line = 0;
    int Column = 0;        // value number, from 1
    QString Reason;
};
std::optional<QList<TCsvRecord>> ParseCsv(const QString &text, TCsvParseError *error = nullptr);

// A value quoted for the file: "a""b".
QString CsvQuote(const QString &text);

// Called after each row of the export and of the file check with the rows
// done of total; returning false stops the work.
using TCsvProgress = std::function<bool(int done, int total)>;

// The export's content.
struct TMasterExport {
    QByteArray Bytes;        // the file as written (CP932)
    int Rows = 0;
    QList<qint64> BadIds;    // rows holding characters CP932 has no code for
    QList<qint64> UnreadableIds;  // rows holding a value the import refuses
    bool Stopped = false;
    QString Error;           // a database error
    bool ok() const { return !Stopped && Error.isEmpty() && BadIds.isEmpty() && UnreadableIds.isEmpty(); }
};

class TMasterCsv {
public:
    // Builds the whole file in memory. Rows holding a character CP932
    // cannot hold are listed in BadIds (nothing is replaced by "?"); rows
    // holding a value Read refuses (a control character in a text, a text
    // or number beyond its column's rule, an ID that is none or given
    // twice) in UnreadableIds, so that a file written is one that imports.
    static TMasterExport Export(const QSqlDatabase &db, const TCsvProgress &progress = {});
    // The refusal of an export with BadIds.
    static QString UnencodableText(const QList<qint64> &ids);
    // The refusal of an export with UnreadableIds.
    static QString UnreadableText(const QList<qint64> &ids);
    // The refusal of an export with either list (both, one after the other).
    static QString RefusalText(const TMasterExport &out);
    // Writes an export's file at path (SafeWrite: a new file beside it,
    // synced and renamed over it; a link or pipe under the name is
    // replaced, never written through). False with the reason in the
    // clinic's words.
    static bool SaveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // A file read and checked, ready to be written.
    struct Plan {
        QList<TFieldInfo> Fields;        // the table's columns
        QList<int> Present;              // indexes into Fields of the columns the file has
        int Unmatched = 0;               // table columns the file lacks
        QList<QVariantList> Rows;        // per row: values of Present, in that order
        QList<qint64> Ids;               // per row: its ID
        QList<int> Lines;                // per row: its line in the file
        QList<int> Categories;           // positions in Present of columns holding category codes
        QList<int> CategoryColumns;      // ... and their columns in the file, from 1
        bool Stopped = false;
        QString Error;                   // why the file was refused (shown as it stands)
        bool ok() const { return !Stopped && Error.isEmpty(); }
    };

    // Reads and checks the whole file: its encoding, the header (an ID
    // column is required, unknown names are ignored, a name given twice is
    // refused), a last line cut short (no line end and fewer values than
    // the header), any row with fewer values than the header (an empty
    // value at a line's end counts) and every value by its column's kind and its rule
    // (MasterColumnRule: what the item editor allows; numbers finite and
    // fitting their column, texts without control characters). IDs are
    // compared as numbers, each at most once in the file. A bad value is
    // refused with its line and column.
    static Plan Read(const QByteArray &bytes, const QList<TFieldInfo> &fields, const TCsvProgress &progress = {});

    // The largest file the import reads (a master of 100,000 items is
    // about 15 MB).
    static constexpr qint64 MaxFileBytes = 100 * 1024 * 1024;
    // The bytes of the file a clerk chose to import: a link is followed,
    // the file opened without waiting and read only when it is a plain
    // file of at most limit bytes (reading stops there should it grow).
    // Nothing, with the refusal naming the file in *error, otherwise.
    static std::optional<QByteArray> LoadFile(const QString &path, QString *error, qint64 limit = MaxFileBytes);

    // The question when the header lacks table columns: "項目の数が ３ 個一致しません" ...
    static QString UnmatchedQuestion(int unmatched);

    // Writes a checked file in one write transaction: replaceAll deletes
    // the master first and inserts every row; otherwise rows whose ID
    // exists have the file's columns updated and the others are inserted.
    // A category code the category table lacks (read inside the
    // transaction) refuses the file with its line and column; so does a
    // new row of a file without the category column when the empty code
    // (0) is no category (an existing row keeps its own when adding).
    // Columns the file lacks are inserted as an empty text, 0 or no date.
    // All or nothing: false with the reason, the master unchanged.
    static bool Write(const QSqlDatabase &db, const Plan &plan, bool replaceAll, QString *error = nullptr);

    // A file's bytes as text: UTF-8 after a BOM, else strict CP932.
    // Nothing (with the offending line in *badLine) when they do not decode.
    static std::optional<QString> DecodeFile(const QByteArray &bytes, int *badLine = nullptr);
};
