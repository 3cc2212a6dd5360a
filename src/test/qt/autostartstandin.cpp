// The start-at-log-in link as the options model's tests see it: a flag
// instead of a link file. Weak, so that the GUI utilities' own definitions
// win wherever they are linked in.
#include "test/qt/autostartstandin.h"

bool fAutostartStandInEnabled = false;
bool fAutostartStandInRefuses = false;

namespace GUIUtil {

__attribute__((weak)) bool isAutostartEnabled()
{
    return fAutostartStandInEnabled;
}

__attribute__((weak)) bool setAutostartEnabled(bool fAutoStart)
{
    if (fAutostartStandInRefuses)
        return false;
    fAutostartStandInEnabled = fAutoStart;
    return true;
}

}  // namespace GUIUtil
