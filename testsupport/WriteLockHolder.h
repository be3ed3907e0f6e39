#pragma once
// Another program writing to the same file, for the tests of what a write
// says when it cannot wait for it.
#include <QSqlDatabase>
#include <QString>

namespace TestSupport {

// Another program holding the write lock of the file behind db. While it
// lives, a write on db waits for it only a moment (not the program's ten
// seconds) and then fails as it does when that wait runs out.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QSqlDatabase &db);
    ~WriteLockHolder();
    WriteLockHolder(const WriteLockHolder &) = delete;
    WriteLockHolder &operator=(const WriteLockHolder &) = delete;
    bool held() const { return m_held; }

private:
    QSqlDatabase m_db;
    QString m_connection;
    int m_wait = 0;
    bool m_held = false;
};
// What is wrong with a message about a write refused while another program
// writes: it must say so in the system's words on the line after heading
// (on its first line when heading is empty), with the database's own text
// on the line after that. Empty when it does.
QString anotherProgramWritingFault(const QString &message, const QString &heading = {});

} // namespace TestSupport
