/*
 * Compares the caller's thread with the application object's, which must exist; a blocking queued
 * call within one thread would deadlock.
 */
#include "qt/guithread.h"

#include <QCoreApplication>
#include <QThread>

namespace GUIUtil {

Qt::ConnectionType guiThreadConnectionType()
{
    return QThread::currentThread() != QCoreApplication::instance()->thread() ? Qt::BlockingQueuedConnection
                                                                              : Qt::DirectConnection;
}

}  // namespace GUIUtil
