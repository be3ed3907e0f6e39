#pragma once
#include "core/CodeTables.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

// The treatment classes a patient can be given: entry 0 is "未登録" (code
// 0), then the registered classes of T_診療区分 by code.
class TSinryoKubunList {
public:
    TSinryoKubunList();

    // Reads the registered classes; on an error only entry 0 remains and
    // false is returned.
    bool Load(const QSqlDatabase &db);

    const QVector<TComboType> &Items() const { return m_items; }
    // What the drop-down list shows: code left-padded to 2 digits, ":",
    // name ("00:未登録").
    QStringList Captions() const;
    // Index of the entry with the code; -1 when none.
    int IndexOf(int code) const;
    // Code of entry index; -1 outside the list.
    int CodeAt(int index) const;

    // Writes the class of a patient to T_患者 at once.
    static bool WritePatientClass(const QSqlDatabase &db, int patientId, int code,
                                  QString *error = nullptr);

private:
    QVector<TComboType> m_items;
};
