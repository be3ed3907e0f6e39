#include "core/PatientHold.h"
#include "core/SideFile.h"

#include <QFile>
#include <QHash>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// The holds of one connection: one open file whose locks are its holds,
// and how many holders of the program share each patient.
struct TConnectionHolds {
    QString file;
    int fd = -1;
    QHash<int, int> holders;
    ~TConnectionHolds()
    {
        if (fd >= 0)
            ::close(fd);   // closing drops every lock of the file
    }
};

namespace {

QHash<QString, std::shared_ptr<TConnectionHolds>> &connections()
{
    static QHash<QString, std::shared_ptr<TConnectionHolds>> all;
    return all;
}

// A lock of the open file itself (not of the process): two connections of
// one process exclude each other as two programs do.
bool lockByte(int fd, int patientID, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(patientID);
    fl.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

QString PatientHeldElsewhereMessage()
{
    return QStringLiteral("この患者は他のプログラムで編集中です．\n"
                          "編集が終わるまで読み取り専用で表示します．");
}

QString PatientHoldFileDeniedMessage(const QString &holdFile)
{
    return SideFile::cannotOpenText(holdFile) + QStringLiteral("\nそれまでこの患者は読み取り専用で表示します．");
}

QString TPatientHold::refusalMessage() const
{
    return m_deniedFile.isEmpty() ? PatientHeldElsewhereMessage() : PatientHoldFileDeniedMessage(m_deniedFile);
}

QString TPatientHold::holdFilePath(const QString &databaseFile)
{
    return SideFile::pathOf(databaseFile, QStringLiteral("-edit"));
}

QString TPatientHold::databaseFile(const QSqlDatabase &db)
{
    const QString name = db.databaseName().section(QLatin1Char('?'), 0, 0);
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return {};
    return name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name;
}

void TPatientHold::closeConnection(const QString &connectionName)
{
    connections().remove(connectionName);
}

TPatientHold::TPatientHold(TPatientHold &&other) noexcept
    : m_holds(std::move(other.m_holds)), m_patientID(other.m_patientID), m_deniedFile(std::move(other.m_deniedFile))
{
    other.m_patientID = 0;
}

TPatientHold &TPatientHold::operator=(TPatientHold &&other) noexcept
{
    if (this != &other) {
        release();
        m_holds = std::move(other.m_holds);
        m_patientID = other.m_patientID;
        m_deniedFile = std::move(other.m_deniedFile);
        other.m_patientID = 0;
    }
    return *this;
}

TPatientHold TPatientHold::take(const QSqlDatabase &db, int patientID)
{
    TPatientHold h;
    if (patientID <= 0)
        return h;
    const QString file = databaseFile(db);
    std::shared_ptr<TConnectionHolds> &c = connections()[db.connectionName()];
    if (!c || c->file != file) {
        c = std::make_shared<TConnectionHolds>();
        c->file = file;
    }
    // Opened at the first hold; a file that could not be opened is tried
    // again at the next one (its folder may have been put right).
    if (c->fd < 0 && !file.isEmpty()) {
        const QString holdFile = holdFilePath(file);
        c->fd = SideFile::open(file, holdFile, false);
        if (c->fd < 0) {
            h.m_deniedFile = holdFile;
            return h;
        }
    }
    int &holders = c->holders[patientID];
    if (holders == 0 && !file.isEmpty() && !lockByte(c->fd, patientID, F_WRLCK)) {
        c->holders.remove(patientID);
        return h;
    }
    ++holders;
    h.m_holds = c;
    h.m_patientID = patientID;
    return h;
}

void TPatientHold::release()
{
    if (m_patientID <= 0)
        return;
    const int id = m_patientID;
    m_patientID = 0;
    const std::shared_ptr<TConnectionHolds> holds = m_holds.lock();
    m_holds.reset();
    if (!holds)
        return;   // the connection was closed, and its locks with it
    TConnectionHolds &c = *holds;
    const auto holder = c.holders.find(id);
    if (holder == c.holders.end())
        return;
    if (--*holder > 0)
        return;
    c.holders.erase(holder);
    if (c.fd >= 0)
        lockByte(c.fd, id, F_UNLCK);
}
