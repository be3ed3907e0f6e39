#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The birth date as the register shows and reads it: an era chosen from a
// list and era year, month and day typed into a mask "  年  月  日".
class TKanjaBirthDate {
public:
    enum class Status { Ok, Empty, NoEra, Invalid };
    struct Read {
        Status status = Status::Empty;
        QDate date; // valid with Ok
    };
    struct Shown {
        int eraIndex = -1;  // -1: no era selected
        QString maskText;   // " 7年 9月30日", or "  年  月  日"
    };

    // The era list: "1:明治", "2:大正", ... one per era of the calendar.
    static QStringList EraItems();
    // The era a key picks in the era list: "1".."5" or the era letter in
    // either case; -1 for any other key.
    static int EraOfKey(const QString &key);

    // The text of the mask for a stored date; no era and an empty mask for
    // an invalid date or one before the first era.
    static Shown Show(const QDate &date);
    // Reads era year, month and day from the mask (blank or not a number is
    // 0). All three 0: Empty. No era: NoEra. A day that the month does not
    // have, era year 0 (and the like): Invalid.
    static Read ReadEraDate(int eraIndex, const QString &maskText);

    // Age in full years at the reference day.
    static int Age(const QDate &birth, const QDate &reference);
};
