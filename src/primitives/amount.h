// Amounts: 64-bit integers of base units, 100,000,000 per coin, and their
// text form. White space is that of support/util.h; nothing depends on the
// locale.
#ifndef QUORVELLA_PRIMITIVES_AMOUNT_H
#define QUORVELLA_PRIMITIVES_AMOUNT_H

#include <cstdint>
#include <string>

constexpr int64_t UNITS_PER_COIN = 100000000;
// 0.01 coin: among others the margin above the target that coin selection
// aims for, and the change below which a payment moves its change into the
// fee.
constexpr int64_t UNITS_PER_CENT = 1000000;
// The bound of every amount range test, in units.
constexpr int64_t MAX_MONEY = 100000000000000000LL;

// Whether the amount lies within 0..MAX_MONEY.
constexpr bool MoneyRange(int64_t nValue) { return nValue >= 0 && nValue <= MAX_MONEY; }

// Adds nValue to the running total nTotal when the value and the new total
// both lie within 0..MAX_MONEY; otherwise false and nTotal unchanged. Every
// step of a sum tested so cannot overflow, however many terms it has.
[[nodiscard]] constexpr bool AddMoney(int64_t& nTotal, int64_t nValue)
{
    if (!MoneyRange(nValue) || !MoneyRange(nTotal) || nValue > MAX_MONEY - nTotal)
        return false;
    nTotal += nValue;
    return true;
}

// An amount in base units (100,000,000 per coin) as text: always a point and
// at least two decimals, trailing zeros beyond them dropped ("1.00", "1.50",
// "0.12345678"); "-" before negative amounts, "+" before positive ones when
// fPlus. Zero never gets a sign.
std::string AmountToText(int64_t n, bool fPlus = false);

// Parses an amount: optional white space, up to ten integer digits, an
// optional point with up to eight decimals, optional white space. An empty
// text, white space or a lone point give 0. On any other text returns false
// and leaves nRet unchanged.
bool TextToAmount(const char* psz, int64_t& nRet);
bool TextToAmount(const std::string& str, int64_t& nRet);

#endif  // QUORVELLA_PRIMITIVES_AMOUNT_H
