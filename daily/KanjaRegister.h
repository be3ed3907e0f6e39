#pragma once
#include "daily/KanjaData.h"
#include "daily/KanjaRecord.h"

#include "core/PatientHold.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The record life cycle of the patient register, without its widgets: the
// two modes, the function keys, the number box, the name check, moving in
// reading order and the search round trip. The window shows what this
// holds and forwards its keys and field exits here.
class TKanjaRegister {
public:
    using Mode = TKanjaData::Mode;

    explicit TKanjaRegister(const QSqlDatabase &db);

    Mode mode() const { return m_mode; }
    TKanjaRecord &record() { return m_record; }
    const TKanjaRecord &record() const { return m_record; }

    // The number box as typed; the window keeps it in step.
    QString numberBox;

    // Whether the entry panels take input: in new mode only once the name
    // has been accepted.
    // A patient edited in another program (or whose hold file cannot be
    // opened) is shown read-only: its panels stay locked and nothing is
    // saved or deleted.
    bool panelsEnabled() const { return m_panelsEnabled && !readOnly(); }
    bool deleteEnabled() const { return m_mode == Mode::Edit && !m_deleteBlocked && !readOnly(); }
    // The patient in edit mode is held by the register (core/PatientHold.h)
    // while it can; read-only while another program holds it.
    bool readOnly() const { return m_mode == Mode::Edit && !m_hold.held(); }
    // While read-only: takes the hold when the other program has let go and
    // reads the patient again. True when it did.
    bool RetryHold();
    bool newEnabled() const { return m_mode != Mode::New; }
    // The patient the browse position is on (0 when there is none).
    int cursorId() const { return m_cursorId; }

    // How the search dialog is shown; returns the chosen number or 0.
    // Tests replace it.
    std::function<int()> searchFunction;

    // F8: asks to save changes, then starts a new record. False when the
    // save chosen failed.
    bool New();
    // A new, empty record; the number box is emptied.
    void StartNew();
    // Goes to a patient in edit mode (pending changes are dropped).
    bool Open(int kanjaId);

    // F1 (step 1) and F2 (step -1): asks to save changes, then moves in
    // reading order. False when the user's save failed and nothing moved.
    bool Move(int step);
    // F3: asks to save changes, shows the search and goes to the chosen
    // patient; a cancel goes back to the mode held before.
    bool Search();
    // F5: saves; after success the window is ready for the next new patient.
    int Register();
    // F6: asks and deletes the shown patient by its own number.
    bool Delete();
    // F7: drops the changes (asking first) and edits the current patient.
    bool Cancel();

    // Leaving the number box: normalises it and jumps to an existing
    // patient. True when the window went to another patient.
    bool NumberBoxLeft();
    // Leaving the name field: in new mode checks for the same name and
    // enables the panels; false when the focus stays on the name. In edit
    // mode an empty name cancels the changes.
    bool NameLeft();
    // Closing: offers to save changes; the window closes in any case.
    void CloseQuery();

    // Saves in the current mode, with the name checks. Returns the number.
    int Save();

private:
    // The question before leaving a changed record: false when the save
    // chosen failed (the caller stays).
    bool askSaveChanges();
    QString nameText() const;

    QSqlDatabase m_db;
    TKanjaRecord m_record;
    Mode m_mode = Mode::None;
    bool m_panelsEnabled = false;
    bool m_deleteBlocked = false;
    int m_cursorId = 0;
    QString m_acceptedName; // the name last confirmed in new mode
    TPatientHold m_hold;
};
