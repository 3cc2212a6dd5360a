/*
 * Maps between the current row and its item data, and reports a new row as a changed value.
 */
#include "qt/qvaluecombobox.h"

QValueComboBox::QValueComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QValueComboBox::handleSelectionChanged);
}

QVariant QValueComboBox::currentValue() const
{
    return itemData(currentIndex(), role);
}

void QValueComboBox::selectValue(const QVariant& value)
{
    setCurrentIndex(findData(value, role, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Emits nothing, although currentValue may now differ; choose the role before selecting a value.
void QValueComboBox::useRole(int role)
{
    this->role = role;
}

void QValueComboBox::handleSelectionChanged(int /*index*/)
{
    emit valueChanged();
}
