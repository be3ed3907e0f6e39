#pragma once
#include <QSqlDatabase>
#include <QString>

// The clinic record: the first row of T_医療機関マスター.
struct TIryoKikan {
    QString 表示名称;
    QString 名称１;
    QString 名称２;
    QString 郵便番号;
    QString 住所１;
    QString 住所２;
    QString 電話番号;
    QString 県番号;
    QString 機関コード;

    // The name the menu shows: 表示名称, else 名称１.
    QString MenuName() const { return 表示名称.isEmpty() ? 名称１ : 表示名称; }
};

// Reads the clinic row; false when the table is empty or cannot be read.
bool LoadIryoKikan(const QSqlDatabase &db, TIryoKikan *out);

// Writes the clinic row: appended to an empty table, else the first row is
// replaced. Empty fields are stored as NULL. False with the error text on
// failure.
bool SaveIryoKikan(const QSqlDatabase &db, const TIryoKikan &record, QString *error = nullptr);

// The clinic name printed on lists, as the menu shows it: 表示名称, else
// 名称１, read now so that an edit shows at once; noRow without a row.
QString CurrentClinicName(const QSqlDatabase &db, const QString &noRow = QString());

// The menu caption after the clinic was edited: 表示名称 trimmed, else
// 名称１ trimmed, else "医療機関名".
QString ClinicMenuCaption(const TIryoKikan &record);

// The program's clinic record, loaded when the main menu is first shown.
extern TIryoKikan IryoKikan;
