/*
 * Couples a number box with a unit chooser and keeps the amount the same when the unit changes.
 * The box's text is the only store of the amount: reading parses it in the current unit, writing
 * formats base units and puts the number back. A unit change therefore reads in the old unit,
 * switches the box's limits, and writes in the new one. Changes of the text are passed on as the
 * notify signal of the value property.
 */
#include "qt/norvaneamountfield.h"

#include "qt/norvaneunits.h"
#include "qt/qvaluecombobox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>

#include <cmath>

namespace {

const char* const INVALID_STYLE = "background:#FF8080";

}  // namespace

NorvaneAmountField::NorvaneAmountField(QWidget* parent) : QWidget(parent)
{
    amountBox = new QDoubleSpinBox(this);
    amountBox->setLocale(QLocale::c());
    amountBox->setDecimals(8);
    amountBox->installEventFilter(this);
    amountBox->setMaximumWidth(170);
    amountBox->setSingleStep(0.001);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(amountBox);
    unitChooser = new QValueComboBox(this);
    unitChooser->setModel(new NorvaneUnits(this));
    layout->addWidget(unitChooser);
    layout->addStretch(1);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(amountBox);

    connect(amountBox, &QDoubleSpinBox::textChanged, this, &NorvaneAmountField::textChanged);
    // Connected after the model is set, so the selection made while filling the chooser does not
    // arrive here; the call below sets up the first unit instead.
    connect(unitChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NorvaneAmountField::unitChanged);

    unitChanged(unitChooser->currentIndex());
}

qint64 NorvaneAmountField::amount(bool* valid) const
{
    qint64 value = 0;
    const bool parsed = NorvaneUnits::parseAmount(currentUnit, amountBox->text(), &value);
    if (valid)
        *valid = parsed;
    return parsed ? value : 0;
}

void NorvaneAmountField::setAmount(qint64 amount)
{
    fillFromText(NorvaneUnits::formatAmount(currentUnit, amount));
}

bool NorvaneAmountField::checkAmount()
{
    bool parsed = false;
    (void)amount(&parsed);
    // A zero is refused even when it parses, so an untouched or emptied box is marked invalid.
    const bool valid = amountBox->value() != 0.0 && parsed;
    showValidity(valid);
    return valid;
}

void NorvaneAmountField::showValidity(bool valid)
{
    amountBox->setStyleSheet(valid ? QString() : QString(INVALID_STYLE));
}

void NorvaneAmountField::reset()
{
    // Emptied before the unit changes, so that the old amount is not converted into the first
    // unit.
    amountBox->clear();
    unitChooser->setCurrentIndex(0);
}

void NorvaneAmountField::selectUnit(int unit)
{
    unitChooser->selectValue(unit);
}

QWidget* NorvaneAmountField::chainTabOrder(QWidget* prev)
{
    QWidget::setTabOrder(prev, amountBox);
    return amountBox;
}

QString NorvaneAmountField::amountText() const
{
    const QString text = amountBox->text();
    return text.isEmpty() ? QString() : text;
}

void NorvaneAmountField::fillFromText(const QString& text)
{
    // Text that is no number reads as 0, and setValue limits the number to the box's range, whose
    // minimum is Qt's default of 0.
    if (text.isEmpty())
        amountBox->clear();
    else
        amountBox->setValue(text.toDouble());
}

bool NorvaneAmountField::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        showValidity(true);
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Comma) {
            // Press and release are both replaced, so the box gets a matching pair. The new event
            // passes through this filter again, but its key is the period, so it is not replaced a
            // second time.
            QKeyEvent periodKeyEvent(event->type(), Qt::Key_Period, keyEvent->modifiers(),
                                     QStringLiteral("."), keyEvent->isAutoRepeat(),
                                     static_cast<ushort>(keyEvent->count()));
            QApplication::sendEvent(object, &periodKeyEvent);
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

void NorvaneAmountField::unitChanged(int index)
{
    unitChooser->setToolTip(unitChooser->itemData(index, Qt::ToolTipRole).toString());
    const int newUnit = unitChooser->itemData(index, Qt::UserRole).toInt();

    bool parsed = false;
    // Must be read before currentUnit changes: the text still stands in the old unit.
    const qint64 value = amount(&parsed);

    currentUnit = newUnit;
    const int decimals = NorvaneUnits::fractionDigits(currentUnit);
    // Decimals and maximum are set before the amount is written back, or the box would round or
    // cut it by the old unit's limits. The maximum is the largest number that fits: 3 total digits
    // and 2 decimals would give 1000 - 0.01 = 999.99.
    amountBox->setDecimals(decimals);
    amountBox->setMaximum(std::pow(10.0, NorvaneUnits::totalDigits(currentUnit)) -
                          std::pow(10.0, -decimals));

    if (parsed)
        setAmount(value);
    else
        amountBox->clear();
    showValidity(true);
}
