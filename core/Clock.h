#pragma once
#include <QDate>
#include <QDateTime>

// "Today" for the whole program; tests fix it.
namespace Clock {
QDate today();
QDateTime now();
// Fixes the clock at the given moment; an invalid value releases it.
void setFixed(const QDateTime &moment);
} // namespace Clock
