#pragma once
#include <QSqlDatabase>
#include <QString>

#include <memory>

struct TConnectionHolds;

// Which program edits a patient. The patient register in edit mode and
// treatment entry on a patient hold that patient; another program that
// opens the same patient shows it read-only until the hold ends.
//
// A hold is a lock on one byte of a file beside the database (its name
// with "-edit" added), at the patient's number. The lock belongs to the
// program's connection: windows of one program share their holds, another
// connection (another program) is refused them. The lock goes with the
// process, so a program that ends in any way, killed included, leaves no
// hold behind. A connection without a file on disk holds every patient.
// The hold file lies beside the database file's real path and gets its
// mode (core/SideFile.h); when it cannot be opened, the patient is not
// held and the next hold tries again.
class TPatientHold {
public:
    TPatientHold() = default;
    ~TPatientHold() { release(); }
    TPatientHold(TPatientHold &&other) noexcept;
    TPatientHold &operator=(TPatientHold &&other) noexcept;
    TPatientHold(const TPatientHold &) = delete;
    TPatientHold &operator=(const TPatientHold &) = delete;

    // Holds the patient for the connection's program; not held when
    // another program holds it or the hold file cannot be opened.
    static TPatientHold take(const QSqlDatabase &db, int patientID);

    bool held() const { return m_patientID > 0; }
    int patientID() const { return m_patientID; }
    void release();

    // Why a patient taken was not held: the message to show beside the
    // read-only patient.
    QString refusalMessage() const;

    // The hold file of a database file.
    static QString holdFilePath(const QString &databaseFile);
    // The file a connection works on; empty for a database in memory.
    static QString databaseFile(const QSqlDatabase &db);
    // Drops every hold of the connection (it is being closed).
    static void closeConnection(const QString &connectionName);

private:
    std::weak_ptr<TConnectionHolds> m_holds;
    int m_patientID = 0;
    QString m_deniedFile;   // the hold file that could not be opened, when that was why
};

// The message of a patient held by another program.
QString PatientHeldElsewhereMessage();
// The message of a patient not held because its hold file could not be
// opened.
QString PatientHoldFileDeniedMessage(const QString &holdFile);
