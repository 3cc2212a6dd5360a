// GUIUtil::guiThreadConnectionType: how a call reaches the GUI thread from
// the calling thread. Apart from qt/guiutil.h, since the core bridges
// (qt/corebridge.h), which GUIUtil itself uses, call it; any thread may.
#ifndef QUORVELLA_QT_GUITHREAD_H
#define QUORVELLA_QT_GUITHREAD_H

#include <Qt>

namespace GUIUtil {

// A blocking queued call from any thread but the GUI thread, a direct call
// on it.
Qt::ConnectionType guiThreadConnectionType();

}  // namespace GUIUtil

#endif  // QUORVELLA_QT_GUITHREAD_H
