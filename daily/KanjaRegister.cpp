#include "daily/KanjaRegister.h"

#include "core/Clock.h"
#include "core/Messages.h"

TKanjaRegister::TKanjaRegister(const QSqlDatabase &db) : m_db(db)
{
    m_record.Clear(m_db);
    const QList<int> order = TKanjaData::ReadingOrder(m_db);
    m_cursorId = order.isEmpty() ? 0 : order.first();
}

QString TKanjaRegister::nameText() const
{
    return m_record.text(QStringLiteral("氏名"));
}

bool TKanjaRegister::New()
{
    if (!askSaveChanges())
        return false;
    StartNew();
    return true;
}

void TKanjaRegister::StartNew()
{
    m_hold.release();
    m_record.Clear(m_db);
    m_mode = Mode::New;
    m_panelsEnabled = false;
    m_deleteBlocked = false;
    m_acceptedName.clear();
    numberBox.clear();
}

bool TKanjaRegister::Open(int kanjaId)
{
    TKanjaRecord rec;
    if (!rec.Load(m_db, kanjaId))
        return false;
    // Taken before the old one is let go: the same patient stays held.
    m_hold = TPatientHold::take(m_db, kanjaId);
    m_record = rec;
    m_mode = Mode::Edit;
    m_panelsEnabled = true;
    m_deleteBlocked = false;
    m_cursorId = kanjaId;
    numberBox = QString::number(kanjaId);
    if (readOnly())
        Messages::info(m_hold.refusalMessage());
    return true;
}

bool TKanjaRegister::RetryHold()
{
    if (!readOnly())
        return false;
    // Not held either: the latest reason is kept for the next message.
    m_hold = TPatientHold::take(m_db, m_record.loadedId());
    if (!m_hold.held())
        return false;
    // The other program may have changed the patient: shown as stored now.
    if (!Open(m_record.loadedId()))
        StartNew();
    return true;
}

bool TKanjaRegister::askSaveChanges()
{
    if (!m_record.isModified())
        return true;
    if (Messages::question(nameText() + QStringLiteral("さんのデータは変更されています．登録しますか？"),
                           QStringLiteral("登録の確認")))
        return Save() != 0;
    m_record.revert();
    return true;
}

int TKanjaRegister::Save()
{
    const QString name = nameText().trimmed();
    if (m_mode == Mode::New && !name.isEmpty() && name != m_acceptedName) {
        if (!TKanjaData::ConfirmName(m_db, name))
            return 0;
        m_acceptedName = name;
    }
    if (readOnly()) {
        Messages::warning(m_hold.refusalMessage());
        return 0;
    }
    bool changedElsewhere = false;
    const int id = TKanjaData::Save(m_db, m_record, m_mode, numberBox, Clock::today(), &changedElsewhere);
    if (changedElsewhere) {
        // Shown again as stored; a patient that is gone is no longer shown.
        const int shown = m_record.loadedId();
        if (!Open(shown))
            StartNew();
        return 0;
    }
    if (id == 0)
        return 0;
    if (id != m_hold.patientID())
        m_hold = TPatientHold::take(m_db, id);
    m_mode = Mode::Edit;
    m_panelsEnabled = true;
    m_cursorId = id;
    numberBox = QString::number(id);
    return id;
}

bool TKanjaRegister::Move(int step)
{
    if (!askSaveChanges())
        return false;
    const QList<int> order = TKanjaData::ReadingOrder(m_db);
    if (order.isEmpty()) {
        StartNew();
        return true;
    }
    const int at = order.indexOf(m_cursorId);
    const int to = at < 0 ? 0 : std::clamp(at + step, 0, int(order.size()) - 1);
    return Open(order.at(to));
}

bool TKanjaRegister::Search()
{
    const Mode before = m_mode;
    const int beforeId = m_record.loadedId();
    if (!askSaveChanges())
        return false;
    const int chosen = searchFunction ? searchFunction() : 0;
    if (chosen != 0 && Open(chosen))
        return true;
    const int back = before == Mode::Edit ? (m_record.loadedId() ? m_record.loadedId() : beforeId) : 0;
    if (back == 0 || !Open(back))
        StartNew();
    return false;
}

int TKanjaRegister::Register()
{
    const int id = Save();
    if (id != 0 && Open(id))
        StartNew();
    return id;
}

bool TKanjaRegister::Delete()
{
    const QString name = nameText();
    if (name.trimmed().isEmpty() || !deleteEnabled())
        return false;
    if (!Messages::question(name + QStringLiteral("さんを削除してもよろしいですか？"), QStringLiteral("削除の確認"), true))
        return false;
    const int id = m_record.loadedId();
    const QList<int> order = TKanjaData::ReadingOrder(m_db);
    if (!TKanjaData::Delete(m_db, id))
        return false;
    const int at = order.indexOf(id);
    const int next = at >= 0 && at + 1 < order.size() ? order.at(at + 1) : 0;
    const int prev = at > 0 ? order.at(at - 1) : 0;
    if (next != 0 && Open(next))
        return true;
    if (prev != 0 && Open(prev)) {
        // Nothing follows the deleted patient: no further delete until the
        // user moves to a patient again.
        m_deleteBlocked = true;
        return true;
    }
    m_cursorId = 0;
    StartNew();
    return true;
}

bool TKanjaRegister::Cancel()
{
    const QList<int> order = TKanjaData::ReadingOrder(m_db);
    if (order.isEmpty())
        return false;
    if (m_record.isModified()
        && !Messages::question(nameText() + QStringLiteral("さんは修正されています。キャンセルしますか？")))
        return false;
    int target = m_mode == Mode::Edit ? m_record.loadedId() : m_cursorId;
    if (!order.contains(target))
        target = order.first();
    return Open(target);
}

bool TKanjaRegister::NumberBoxLeft()
{
    const int n = TKanjaData::NumberOf(numberBox);
    numberBox = n == 0 ? QString() : QString::number(n);
    if (n == 0 || (m_mode == Mode::Edit && n == m_record.loadedId()) || !TKanjaData::KanjaExists(m_db, n))
        return false;
    if (m_record.isModified() && !Messages::question(QStringLiteral("変更があります。患者を移動しますか？")))
        return false;
    return Open(n);
}

bool TKanjaRegister::NameLeft()
{
    const QString name = nameText().trimmed();
    if (m_mode == Mode::New) {
        if (name.isEmpty())
            return true;
        if (name != m_acceptedName) {
            if (!TKanjaData::ConfirmName(m_db, name))
                return false;
            m_acceptedName = name;
        }
        m_panelsEnabled = true;
        return true;
    }
    if (m_mode == Mode::Edit && name.isEmpty())
        Cancel();
    return true;
}

void TKanjaRegister::CloseQuery()
{
    if (m_record.isModified()
        && Messages::question(nameText() + QStringLiteral("さんのデータは変更されています．登録しますか？"),
                              QStringLiteral("登録の確認")))
        Save();
}
