// QValueComboBox: a combo box whose value is a piece of item data of the
// current row (Qt::UserRole unless told otherwise), not the row itself. Its
// "value" property is the user property, so data mappers and item-view
// editors bind it: a setting stored as an id (a display unit, a SOCKS
// version, a language code) is edited with rows that show names.
#ifndef QUORVELLA_QT_QVALUECOMBOBOX_H
#define QUORVELLA_QT_QVALUECOMBOBOX_H

#include <QComboBox>
#include <QVariant>

class QValueComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ currentValue WRITE selectValue NOTIFY valueChanged USER true)

public:
    explicit QValueComboBox(QWidget* parent = nullptr);

    // The current row's data for the role; invalid when no row is current.
    QVariant currentValue() const;
    // Makes current the first row whose data for the role equals the value
    // (exactly, case-sensitive); no row is current when none matches.
    void selectValue(const QVariant& value);
    // The item data role read and matched from now on.
    void useRole(int role);

signals:
    // The current row changed, by the user or by selectValue.
    void valueChanged();

private slots:
    void handleSelectionChanged(int index);

private:
    int role = Qt::UserRole;
};

#endif  // QUORVELLA_QT_QVALUECOMBOBOX_H
