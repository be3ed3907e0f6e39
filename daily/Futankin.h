#pragma once
#include <QString>

#include <optional>

// Rules of the billing panel that need neither a window nor a database:
// how amounts are shown and read back, and where the welfare recipient
// number comes from.
namespace Futankin {

// Yen with thousands separators and no decimals ("#,##0").
QString FormatYen(qint64 yen);

// A typed amount: every "," removed, read as an integer; 0 when the rest
// is not an integer.
int AmountOf(const QString &text);

// The most a copay field holds: six digits.
inline constexpr int MaxFieldYen = 999999;
// A typed amount the copay fields hold: empty is 0; else digits (with
// thousands separators and blanks around) up to MaxFieldYen, or up to
// maxDigits digits where a field holds more. Empty when the text is no
// such amount ("-5", "1e5", "12.5", seven digits).
std::optional<int> TypedAmount(const QString &text, int maxDigits = 6);
// The refusal of a typed amount.
QString AmountRefusal();

// The deduction of a month (控除金額): the copayments (drug copay plus
// copay) times the subsidy per cent over 100, to the nearest yen, an exact
// half going to the even neighbour (105 at 50 % gives 52, 115 gives 58).
// Whole-number arithmetic throughout, so 90 at 35 % gives 32.
qint64 DeductionYen(qint64 copaySum, int ratePercent);

// Law number of public assistance (生活保護).
inline constexpr int SeihoHoubetu = 12;

// The welfare number a patient's public expenses give: the first 7
// characters of the recipient number of the first public expense under
// law 12, empty when neither is.
QString WelfareNumberFromKouhi(int law1, const QString &jukyu1, int law2, const QString &jukyu2);

// The welfare field takes input when either public expense is under law 12
// or it already holds a number.
bool WelfareEditable(int law1, int law2, const QString &shown);

// The stored number as the field shows it: its first 7 characters, trimmed.
QString WelfareNumberShown(const QString &stored);

} // namespace Futankin
