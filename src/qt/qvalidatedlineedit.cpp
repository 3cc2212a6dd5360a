/*
 * Shows invalid input by a style sheet that the owner turns on through setValid and that a text
 * change or focus turns off.
 */
#include "qt/qvalidatedlineedit.h"

namespace {

const char* const INVALID_STYLE = "background:#FF8080";

}  // namespace

QValidatedLineEdit::QValidatedLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &QValidatedLineEdit::markValid);
}

void QValidatedLineEdit::setValid(bool valid)
{
    // Spares the widget a restyling on every keystroke while the state stays the same.
    if (valid == this->valid)
        return;
    setStyleSheet(valid ? QString() : QString(INVALID_STYLE));
    this->valid = valid;
}

void QValidatedLineEdit::markValid()
{
    setValid(true);
}

void QValidatedLineEdit::clearAndMarkValid()
{
    setValid(true);
    clear();
}

void QValidatedLineEdit::focusInEvent(QFocusEvent* event)
{
    setValid(true);
    QLineEdit::focusInEvent(event);
}
