#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The queries of the patient search: every patient, or those whose reading
// and name begin with the typed texts. The comparison folds width, case and
// hiragana/katakana, so a reading typed in hiragana finds the stored
// half-width one; the typed texts are plain text (no wildcards).
class TKanjaSearch {
public:
    struct Row {
        int kanjaId = 0;
        QString simei;    // 氏名
        QString furigana; // フリカナ
    };

    // Number of patients.
    static int CountAll(const QSqlDatabase &db);
    // Every patient in reading order.
    static QList<Row> ListAll(const QSqlDatabase &db);
    // Patients whose reading begins with furigana and whose name begins with
    // simei, in reading order and then by number. Patients without a reading
    // or a name are never found.
    static QList<Row> Search(const QSqlDatabase &db, const QString &furigana, const QString &simei);

    // The LIKE pattern of a typed prefix, for use with
    // "KanaFold(col) LIKE ? ESCAPE '\'".
    static QString PrefixPattern(const QString &typed);
};
