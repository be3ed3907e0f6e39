#pragma once
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Law names (法別名) by law number, read once from T_法別番号. The main
// window creates the program's cache at start-up; the law-number window
// rebuilds it when it closes, so that edited names show at once.
class THoubetuBango : public QObject {
    Q_OBJECT
public:
    // Reads the cache from the main database ("Orvane"), or from db.
    explicit THoubetuBango(QObject *owner = nullptr);
    THoubetuBango(const QSqlDatabase &db, QObject *owner);
    ~THoubetuBango() override;

    // The law name of number n when 0 < n < Size(), else empty.
    QString GetName(int n) const;
    // The highest law number in the table + 1 (1 for an empty table).
    qint64 Size() const { return m_size; }
    // Releases the names; GetName then gives empty texts.
    void ClearNames();

    // The program's cache (nullptr before it is created).
    static THoubetuBango *Instance();

private:
    void Load(const QSqlDatabase &db);

    QHash<int, QString> m_names;
    qint64 m_size = 1;
};

// The program's cache, owned by the main window.
extern THoubetuBango *HoubetuBango;

// Creates the program's cache with the given owner (replacing one that
// exists) and returns it.
THoubetuBango *CreateHoubetuBango(QObject *owner);
// Reads the cache again, with the owner of the one it replaces.
THoubetuBango *RebuildHoubetuBango();
// Frees the program's cache.
void FreeHoubetuBango();
// The law name of number n from the program's cache; empty when there is
// no cache or no such number.
QString HoubetuName(int n);
