// RPCConsole: the "Debug window". Its information tab shows facts about the
// running node and opens the debug log and the command-line help; its
// console tab runs RPC commands through the node's command table on the
// executor thread (qt/rpcexecutor.h) and shows requests, replies and errors
// in a message view, each row with its time and an icon of its category.
// The last 50 commands form a history browsed with Up and Down.
//
// The console never waits for a reply: commands are queued to the executor
// thread and the replies queued back, so the GUI stays responsive and the
// replies come in the order typed.
#ifndef QUORVELLA_QT_RPCCONSOLE_H
#define QUORVELLA_QT_RPCCONSOLE_H

#include <QDialog>
#include <QStringList>

class ClientModel;

namespace Ui {
class RPCConsoleForm;
}

class RPCConsole : public QDialog
{
    Q_OBJECT

public:
    explicit RPCConsole(QWidget* parent = nullptr);
    // Ends the executor and its thread (stopExecutor).
    ~RPCConsole() override;

    // Not owned; may be null.
    void attachClientModel(ClientModel* model);

    // The categories of the message rows; any other number shows as "misc".
    enum MessageCategory {
        CommandRequest = 2,
        CommandReply = 3,
        CommandError = 4,
    };

protected:
    // Up and Down browse the history, Page Up and Page Down scroll the
    // messages from the command line; typing or pasting in the message view
    // goes to the command line.
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void stopExecutor();
    void cmdRequest(const QString& command);

public slots:
    void on_lineEdit_returnPressed();
    void on_tabWidget_currentChanged(int index);
    void on_openDebugLogfileButton_clicked();
    void on_showCLOptionsButton_clicked();
    // Empties the messages and shows the welcome text; keeps the history.
    void clear();
    // One row: the text as it is with html, else escaped with its line
    // breaks kept.
    void message(int category, const QString& message, bool html);
    void message(int category, const QString& message) { this->message(category, message, false); }
    void setNumConnections(int count);
    void setNumBlocks(int count, int countOfPeers);
    // offset -1 for an older entry, +1 for a newer one.
    void browseHistory(int offset);
    void scrollToEnd();

private:
    Ui::RPCConsoleForm* ui;
    ClientModel* clientModel;
    QStringList history;
    int historyPtr;

    void launchExecutor();
};

#endif  // QUORVELLA_QT_RPCCONSOLE_H
