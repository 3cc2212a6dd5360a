// NorvaneAmountField: the widget in which the user types an amount, a
// number box and beside it a chooser of the display unit. The amount is read
// from the box's text in the chosen unit and converted to and from base
// units only through NorvaneUnits. Its "value" property (base units) is the
// user property, so data mappers bind it.
//
// Choosing another unit keeps the amount in base units and writes it again
// in the new unit (a text that does not parse is emptied). The box takes a
// point whatever the locale, and the comma key enters a point too.
#ifndef QUORVELLA_QT_NORVANEAMOUNTFIELD_H
#define QUORVELLA_QT_NORVANEAMOUNTFIELD_H

#include <QWidget>

class QDoubleSpinBox;
class QValueComboBox;

class NorvaneAmountField : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint64 value READ amount WRITE setAmount NOTIFY textChanged USER true)

public:
    explicit NorvaneAmountField(QWidget* parent = nullptr);

    // The text read in the current unit; 0 when it does not parse. valid,
    // when given, receives whether it parsed.
    qint64 amount(bool* valid = nullptr) const;
    // Shows the amount in the current unit, without a plus sign.
    void setAmount(qint64 amount);
    // True when the box's number is not 0 and its text parses in the
    // current unit; marks the box valid or invalid accordingly.
    bool checkAmount();
    // Marks the box valid (normal background) or invalid (light red).
    void showValidity(bool valid);
    // Empties the box and selects the first unit.
    void reset();
    // Selects the chooser's row of that unit id.
    void selectUnit(int unit);
    // Puts the number box after prev in the tab order and returns it, so
    // that callers chain their widgets.
    QWidget* chainTabOrder(QWidget* prev);
    // The box's text as shown, empty when the box is empty.
    QString amountText() const;
    // Sets the box's number from a text (empty: empties the box).
    void fillFromText(const QString& text);

signals:
    // The box's text changed.
    void textChanged();

protected:
    // On the number box: a focus-in clears the invalid mark; the comma key
    // is delivered as the period key.
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void unitChanged(int index);

private:
    QDoubleSpinBox* amountBox;
    QValueComboBox* unitChooser;
    int currentUnit = -1;
};

#endif  // QUORVELLA_QT_NORVANEAMOUNTFIELD_H
