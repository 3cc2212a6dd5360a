// NorvaneAddressValidator: the input validator of payment-address fields.
// It removes white space and the zero-width characters U+200B and U+FEFF
// from the input in place (a pasted address with a line break or inner
// blanks still fits) and accepts only the base58 alphabet: digits 1 to 9
// and ASCII letters other than 'I', 'O' and 'l'. Empty input is
// intermediate. Length and checksum are checked elsewhere.
#ifndef QUORVELLA_QT_NORVANEADDRESSVALIDATOR_H
#define QUORVELLA_QT_NORVANEADDRESSVALIDATOR_H

#include <QValidator>

class NorvaneAddressValidator : public QValidator
{
    Q_OBJECT

public:
    explicit NorvaneAddressValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
};

#endif  // QUORVELLA_QT_NORVANEADDRESSVALIDATOR_H
