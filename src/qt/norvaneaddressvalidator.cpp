/*
 * Cleans what is typed or pasted into an address field and then judges each remaining character
 * against the base58 alphabet.
 */
#include "qt/norvaneaddressvalidator.h"

namespace {

bool IsRemovedCharacter(QChar ch)
{
    // isSpace does not cover the two zero-width characters, so they are named here.
    return ch.isSpace() || ch == QChar(0x200B) || ch == QChar(0xFEFF);
}

bool IsBase58Character(QChar ch)
{
    const ushort c = ch.unicode();
    // Starts at '1' because base58 has no zero.
    if (c >= '1' && c <= '9')
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return c != 'I' && c != 'O' && c != 'l';
    return false;
}

}  // namespace

NorvaneAddressValidator::NorvaneAddressValidator(QObject* parent) : QValidator(parent)
{
}

QValidator::State NorvaneAddressValidator::validate(QString& input, int& /*pos*/) const
{
    QString cleaned;
    cleaned.reserve(input.size());
    for (const QChar ch : qAsConst(input)) {
        if (!IsRemovedCharacter(ch))
            cleaned.append(ch);
    }
    input = cleaned;

    // Intermediate and not Invalid, so that the user can empty the field. This also covers input
    // of nothing but blanks, as the check follows the cleaning.
    if (input.isEmpty())
        return Intermediate;
    for (const QChar ch : qAsConst(input)) {
        if (!IsBase58Character(ch))
            return Invalid;
    }
    return Acceptable;
}
