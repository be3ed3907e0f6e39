#pragma once
#include <QDateTime>
#include <QString>

// Settings of the programs, in two settings files: the machine-wide values
// in ORVANE.ini beside the programs (shared by the programs of one
// installation), the per-user values in the user's configuration folder.
// The database folders stay in IRYO.INI beside the programs.
//
// A value keeps the type it was written with: a value stored as text does
// not read as an integer, so that a setting of another kind under the same
// name is never taken for a number. None of these functions throws; errors
// give the stated result.

// IRYO.INI beside the running program, read and written as Windows does
// (see IniFile).
QString IniReadString(const QString &section, const QString &ident, const QString &def);
// The message that IRYO.INI is there but cannot be read, naming it and
// why; empty when it can be read or is not there. A program does not
// start on such a file: its data folders are not known.
QString IniFileUnreadableText();
// *why: the reason of a failed write, in the clinic's words.
bool IniWriteString(const QString &section, const QString &ident, const QString &value, QString *why = nullptr);

// Machine-wide values (ORVANE.ini beside the programs).
bool RegWriteInteger(const QString &name, int value);
int RegReadInteger(const QString &name, int def);
bool RegWriteDate(const QString &name, const QDateTime &value);
QDateTime RegReadDate(const QString &name, const QDateTime &def);
bool RegWriteString(const QString &name, const QString &value);
// Returns def and sets *ok to false when the value is missing or not text.
QString RegReadString(const QString &name, const QString &def, bool *ok = nullptr);

// Per-user values (the settings file in the user's configuration folder).
bool RegWriteUserInteger(const QString &name, int value);
int RegReadUserInteger(const QString &name, int def);

// The files behind the stores, for tests and diagnostics.
QString IniFilePath();
QString MachineSettingsPath();
QString UserSettingsPath();
