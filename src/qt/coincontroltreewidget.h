// CoinControlTreeWidget: the coin control dialog's list. Space toggles the
// current row's check box; Escape ends the dialog it sits in (accepted).
#ifndef QUORVELLA_QT_COINCONTROLTREEWIDGET_H
#define QUORVELLA_QT_COINCONTROLTREEWIDGET_H

#include <QTreeWidget>

class CoinControlTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CoinControlTreeWidget(QWidget* parent = nullptr);
    ~CoinControlTreeWidget() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif  // QUORVELLA_QT_COINCONTROLTREEWIDGET_H
