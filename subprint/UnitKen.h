#pragma once
#include <QString>

#include <array>

// The prefectures by their two-digit codes "01" (北海道) to "47" (沖縄県).
struct TKen {
    const char16_t *Code;
    const char16_t *Name;
};
extern const std::array<TKen, 47> KenList;

// The name of the prefecture whose code is exactly code ("13" 東京都);
// empty when none is.
QString GetKenName(const QString &code);
