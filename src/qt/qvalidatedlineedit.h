// QValidatedLineEdit: a line edit that its owner can mark invalid (a light
// red background) and that marks itself valid again as soon as the user
// edits or focuses it.
#ifndef QUORVELLA_QT_QVALIDATEDLINEEDIT_H
#define QUORVELLA_QT_QVALIDATEDLINEEDIT_H

#include <QLineEdit>

class QValidatedLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QValidatedLineEdit(QWidget* parent = nullptr);

    // Marks the field valid, then empties it.
    void clearAndMarkValid();

public slots:
    // Changes the style only when the state changes.
    void setValid(bool valid);
    void markValid();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool valid = true;
};

#endif  // QUORVELLA_QT_QVALIDATEDLINEEDIT_H
