/*
 * Handles the coin list's keys: Space flips the current row's check box, Escape accepts the parent
 * dialog, and QTreeWidget gets the rest.
 */
#include "qt/coincontroltreewidget.h"

#include <QDialog>
#include <QKeyEvent>

CoinControlTreeWidget::CoinControlTreeWidget(QWidget* parent) : QTreeWidget(parent) {}

CoinControlTreeWidget::~CoinControlTreeWidget() = default;

void CoinControlTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        // A partly checked row becomes checked; with no current row nothing happens.
        if (QTreeWidgetItem* item = currentItem())
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    } else if (event->key() == Qt::Key_Escape) {
        event->ignore();
        if (auto* dialog = qobject_cast<QDialog*>(parentWidget()))
            dialog->done(QDialog::Accepted);
    } else {
        QTreeWidget::keyPressEvent(event);
    }
}
