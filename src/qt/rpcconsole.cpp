/*
 * Builds a plain dialog and remembers the client model given last.
 */
#include "qt/rpcconsole.h"

RPCConsole::RPCConsole(QWidget* parent) : QDialog(parent) {}

void RPCConsole::attachClientModel(ClientModel* model)
{
    clientModel = model;
}
