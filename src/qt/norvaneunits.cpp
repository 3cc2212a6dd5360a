/*
 * Converts between integer base units and decimal text with integer arithmetic alone, so nothing
 * is rounded. unitFactor and fractionDigits express the same power of ten: formatAmount divides by
 * the factor and pads the remainder to the digit count, while parseAmount pads the fraction to
 * that count and reads everything as one integer. The list model serves the same names and
 * descriptions from the ids in unitlist.
 */
#include "qt/norvaneunits.h"

#include <QStringList>

#include <cstdint>

namespace {

enum Unit { VORTA = 0, mVANT = 1, uVANT = 2 };

// The longest joined digit text that stays below 2^63.
constexpr int MAX_AMOUNT_DIGITS = 18;

}  // namespace

NorvaneUnits::NorvaneUnits(QObject* parent)
    : QAbstractListModel(parent), unitlist(unitList())
{
}

QList<int> NorvaneUnits::unitList()
{
    return {VORTA, mVANT, uVANT};
}

bool NorvaneUnits::isValidUnit(int unit)
{
    // The cast turns a negative id into a large unsigned value, so one comparison refuses both
    // ends of the range.
    return static_cast<unsigned>(unit) < 3;
}

QString NorvaneUnits::unitName(int unit)
{
    switch (unit) {
    case VORTA: return QStringLiteral("VORTA");
    case mVANT: return QStringLiteral("mVANT");
    case uVANT: return QString::fromUtf8("\xCE\xBC" "VANT");
    default: return QStringLiteral("???");
    }
}

QString NorvaneUnits::unitDescription(int unit)
{
    switch (unit) {
    case VORTA: return QStringLiteral("Vantimers");
    case mVANT: return QStringLiteral("Milli-Vantimers (1 / 1,000)");
    case uVANT: return QStringLiteral("Micro-Vantimers (1 / 1,000,000)");
    default: return QStringLiteral("???");
    }
}

qint64 NorvaneUnits::unitFactor(int unit)
{
    switch (unit) {
    case mVANT: return 100000;
    case uVANT: return 100;
    // Covers unit 0 and invalid ids alike, so the factor is never zero as a divisor.
    default: return 100000000;
    }
}

int NorvaneUnits::fractionDigits(int unit)
{
    switch (unit) {
    // Each count is the number of zeros in the unit's unitFactor; change one and the other must
    // follow, or formatting and parsing shift the point.
    case VORTA: return 8;
    case mVANT: return 5;
    case uVANT: return 2;
    default: return 0;
    }
}

int NorvaneUnits::totalDigits(int unit)
{
    switch (unit) {
    case VORTA: return 8;
    case mVANT: return 11;
    case uVANT: return 14;
    default: return 0;
    }
}

QString NorvaneUnits::formatAmount(int unit, qint64 amount, bool plusSign)
{
    if (!isValidUnit(unit))
        return QString();
    const auto factor = static_cast<std::uint64_t>(unitFactor(unit));
    const int decimals = fractionDigits(unit);

    // The magnitude as unsigned, so that the smallest 64-bit amount has one.
    const std::uint64_t magnitude = amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount)
                                               : static_cast<std::uint64_t>(amount);
    const std::uint64_t whole = magnitude / factor;
    const std::uint64_t remainder = magnitude % factor;

    // Leading zeros must be restored: 5000 base units in unit 0 leave remainder 5000, padded to
    // "00005000" and trimmed to "00005"; unpadded, it would read as 0.50.
    QString fraction = QString::number(remainder).rightJustified(decimals, '0');
    int keep = fraction.size();
    while (keep > 2 && fraction[keep - 1] == '0')
        --keep;
    fraction.truncate(keep);

    QString text = QString::number(whole);
    if (amount < 0)
        text.prepend('-');
    else if (amount > 0 && plusSign)
        text.prepend('+');
    return text + '.' + fraction;
}

QString NorvaneUnits::formatAmountLabelled(int unit, qint64 amount, bool plusSign)
{
    return formatAmount(unit, amount, plusSign) + ' ' + unitName(unit);
}

bool NorvaneUnits::parseAmount(int unit, const QString& text, qint64* out)
{
    if (!isValidUnit(unit) || text.isEmpty())
        return false;
    const int decimals = fractionDigits(unit);

    // Keeping empty parts lets "1." and ".5" split in two, and parts[0] exists even without a
    // point.
    const QStringList parts = text.split('.', Qt::KeepEmptyParts);
    if (parts.size() > 2)
        return false;
    const QString whole = parts[0];
    const QString fraction = parts.size() > 1 ? parts[1] : QString();
    if (fraction.size() > decimals)
        return false;

    // "1.5" in unit 0 becomes "1" + "50000000", hence 150000000; the sign stays in front, so
    // "-0.025" becomes -2500000.
    const QString digits = whole + fraction.leftJustified(decimals, '0');
    if (digits.size() > MAX_AMOUNT_DIGITS)
        return false;

    // At most 18 characters cannot overflow 64 bits, so ok is false only for text that is not a
    // number.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    if (out)
        *out = ok ? value : 0;
    return ok;
}

int NorvaneUnits::rowCount(const QModelIndex& /*parent*/) const
{
    return unitlist.size();
}

QVariant NorvaneUnits::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= unitlist.size())
        return QVariant();
    const int unit = unitlist.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return unitName(unit);
    case Qt::ToolTipRole:
        return unitDescription(unit);
    case Qt::UserRole:
        return unit;
    default:
        return QVariant();
    }
}
