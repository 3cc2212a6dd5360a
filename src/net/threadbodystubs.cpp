// Stand-ins for the network thread bodies whose loops are not built yet:
// each returns at once.
#include "net/threadbodies.h"

void ThreadSocketHandlerBody() {}
void ThreadOpenConnectionsBody() {}
void ThreadOpenAddedConnectionsBody() {}
void ThreadMessageHandlerBody() {}
