#pragma once
#include "daily/KanjaRecord.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Reads and writes of the patient register on T_患者 and the tables that
// hang on a patient. Message boxes go through Messages; nothing here knows
// a widget, so the tests drive it directly.
class TKanjaData {
public:
    enum class Mode { None, New, Edit };

    // The number a new patient gets: Max(患者ID)+1, 1 for an empty table.
    static int NextKanjaID(const QSqlDatabase &db);
    static bool KanjaExists(const QSqlDatabase &db, int kanjaId);
    // Whether T_傷病名, T_月次診療, T_月次診療点数 or T_月次診療明細 hold
    // rows under the number (left by a patient no longer registered).
    static bool HasPatientRows(const QSqlDatabase &db, int kanjaId);
    // The refusal of such a number.
    static QString LeftoverRowsMessage(int kanjaId);
    // Whether another patient (not excludeId) has exactly this name.
    static bool NameExists(const QSqlDatabase &db, const QString &name, int excludeId = 0);
    // The question for a name that is already registered: true when the name
    // is free or the user goes on with it.
    static bool ConfirmName(const QSqlDatabase &db, const QString &name, int excludeId = 0);

    // Reads the number box: 0 when empty or not a number.
    static int NumberOf(const QString &numberBox);

    // Saves the record in the given mode under the number in the box (empty
    // or 0: a new patient takes Max+1, passing over numbers that still have
    // rows in the patient's tables; an edited one keeps its own number).
    // Refuses an empty name, a number that another patient has and a number
    // that still has rows in the patient's tables, with a message; a
    // patient saved under a new number takes its diseases and monthly rows
    // along. The number is chosen, checked and written in one transaction.
    // Returns the saved number, 0 when nothing was saved.
    // An edited patient that another program changed, renumbered or
    // deleted since it was loaded is not saved: the message says so and
    // changedElsewhere is set (the register then reads it again).
    static int Save(const QSqlDatabase &db, TKanjaRecord &rec, Mode mode, const QString &numberBox,
                    const QDate &today, bool *changedElsewhere = nullptr);
    // The message of such a save.
    static QString ChangedElsewhereMessage();

    // Deletes the patient and its rows of T_傷病名, T_月次診療,
    // T_月次診療点数 and T_月次診療明細 in one transaction; on failure
    // everything stays and a message says so.
    static bool Delete(const QSqlDatabase &db, int kanjaId);

    // Patient numbers in reading order (フリカナ, then number).
    static QList<int> ReadingOrder(const QSqlDatabase &db);
    // The patient step places after (positive) or before (negative) the
    // given one in reading order; 0 when there is none.
    static int Neighbour(const QSqlDatabase &db, int kanjaId, int step);

    // 法別名 of a law number from T_法別番号; empty when there is none.
    static QString LawName(const QSqlDatabase &db, int lawNumber);

    // The treatment classes of T_診療区分 by 診療ID: (診療ID, "NN:診療区分名").
    static QList<QPair<int, QString>> TreatmentClassList(const QSqlDatabase &db);
};
