#pragma once
#include <QString>
#include <QVariant>

// One disease row of a patient as stored in T_傷病名. Dates are
// 'YYYY-MM-DD' or empty (stored as no date).
struct TSyobyoRow {
    QString Name;
    QString StartDate;
    int Tenki = 0;
    QString TenkiDate;
    QVariant SyuSyobyo; // 主傷病 as loaded; written back unchanged
};
