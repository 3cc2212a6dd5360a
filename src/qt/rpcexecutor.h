// RPCExecutor: runs the RPC console's commands on a thread of its own, so
// that a slow command never blocks the GUI. The console moves it to its
// thread, queues each typed line to request and receives one reply per
// line (none for a line of blanks) with the console's message category.
#ifndef QUORVELLA_QT_RPCEXECUTOR_H
#define QUORVELLA_QT_RPCEXECUTOR_H

#include <QObject>
#include <QString>

class RPCExecutor : public QObject
{
    Q_OBJECT

public:
    // The categories of reply, RPCConsole::CommandReply and
    // RPCConsole::CommandError (checked there).
    static constexpr int CategoryReply = 3;
    static constexpr int CategoryError = 4;

    ~RPCExecutor() override;

signals:
    // category: CategoryReply or CategoryError; the text is plain (the
    // console escapes it).
    void reply(int category, const QString& message);

public slots:
    // Connected to the thread's started(); nothing to do.
    void start();
    // Runs one line through the node's command table (its locks, safe mode
    // and error objects) on the calling thread, then emits reply.
    void request(const QString& command);
};

#endif  // QUORVELLA_QT_RPCEXECUTOR_H
