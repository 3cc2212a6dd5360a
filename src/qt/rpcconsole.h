// RPCConsole: the debug window (node information and the command console).
// For now a blank window with the members the main window uses; the
// console itself comes later.
#ifndef QUORVELLA_QT_RPCCONSOLE_H
#define QUORVELLA_QT_RPCCONSOLE_H

#include <QDialog>

class ClientModel;

class RPCConsole : public QDialog
{
    Q_OBJECT

public:
    explicit RPCConsole(QWidget* parent = nullptr);

    // Not owned; null accepted.
    void attachClientModel(ClientModel* model);

private:
    ClientModel* clientModel = nullptr;
};

#endif  // QUORVELLA_QT_RPCCONSOLE_H
