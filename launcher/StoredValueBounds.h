#pragma once
// What the numeric columns of the two database files may hold: the figures
// their entry fields accept (or, for a column the programs compute, what
// its sum of such figures can reach). A file from outside (a backup to
// restore) is taken only when every value is within them.
#include "launcher/Maintenance.h"

#include <QString>

#include <sqlite3.h>

namespace Maintenance::Internal {

struct ValueBound {
    const char *table;
    const char *column;
    double min;
    double max;
    bool real;          // a fraction is taken (a price, a quantity)
    const char *source; // the entry field or the sum whose figures bound it
};

// A value a column does not take, as found in a file.
struct ValueOutOfBounds {
    const ValueBound *bound = nullptr;   // null: every value is within its bounds
    QString value;                       // as stored, quoted as SQL quotes it
    QString error;                       // the file could not be read
    bool found() const { return bound != nullptr; }
};

// The first value of db (a file of kind) that its column does not take:
// a blob, a text other than '' or digits, a fraction where none is taken,
// a figure beyond the bound. NULL, 0 and '' are taken alike.
ValueOutOfBounds firstValueOutOfBounds(sqlite3 *db, Kind kind);

} // namespace Maintenance::Internal
