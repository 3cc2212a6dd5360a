// NorvaneUnits: the one place where the GUI turns an amount of base units
// (signed 64-bit, 100,000,000 per coin) into text and text back into base
// units, in one of three display units:
//
//   id  name     factor       decimals  whole digits
//   0   "VORTA"  100,000,000  8         8
//   1   "mVANT"  100,000      5         11
//   2   "μVANT"  100          2         14
//
// Texts never depend on the user's locale: ASCII digits, "." and signs, no
// group separators. An invalid id has the name and description "???", no
// decimals or whole digits, and the factor of unit 0.
//
// As an object it is a read-only list model of the three units, for the
// unit choosers: display and edit role the name, tool-tip role the
// description, Qt::UserRole the id.
#ifndef QUORVELLA_QT_NORVANEUNITS_H
#define QUORVELLA_QT_NORVANEUNITS_H

#include <QAbstractListModel>
#include <QList>
#include <QString>

class NorvaneUnits : public QAbstractListModel
{
public:
    explicit NorvaneUnits(QObject* parent = nullptr);

    // The unit ids 0, 1, 2 in list order.
    static QList<int> unitList();
    // Whether the id is 0, 1 or 2.
    static bool isValidUnit(int unit);
    static QString unitName(int unit);
    static QString unitDescription(int unit);
    // Base units per unit.
    static qint64 unitFactor(int unit);
    // Decimals an amount in the unit may carry.
    static int fractionDigits(int unit);
    // Digits before the point an amount entry may hold in the unit.
    static int totalDigits(int unit);

    // The amount in the unit: the whole part, ".", at least two decimals
    // (trailing zeros beyond the second trimmed), "-" for a negative amount
    // and "+" for a positive one when plusSign is set. Empty for an invalid
    // unit.
    static QString formatAmount(int unit, qint64 amount, bool plusSign = false);
    // formatAmount, a blank and the unit's name ("1.00 VORTA").
    static QString formatAmountLabelled(int unit, qint64 amount, bool plusSign = false);
    // Reads text in the unit ("1", "1.", ".5", "-0.025") into base units.
    // Refused, with out untouched: an invalid unit, an empty text, more than
    // one point, more decimals than the unit has, more than 18 digits in all.
    // Otherwise the digits are converted as one integer; a text that is not
    // a number (a comma, letters) is refused with out set to 0. Zero and
    // negative amounts are accepted. out may be null.
    [[nodiscard]] static bool parseAmount(int unit, const QString& text, qint64* out);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<int> unitlist;
};

#endif  // QUORVELLA_QT_NORVANEUNITS_H
