#pragma once
#include <QString>

// Starts the program file at path as a new process without arguments, in
// the caller's folder and environment, and does not watch it. On failure
// shows "起動できませんでした " with the system's error number and returns
// false (a missing file gives 2).
bool ExecProgram(const QString &path);

// The same without the message: 0 on success, else the error number.
int StartProgram(const QString &path);
