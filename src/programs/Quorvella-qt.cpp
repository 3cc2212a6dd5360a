// Quorvella-qt: the desktop wallet and node, the GUI over the node
// (qt/guientry.h).
//   Quorvella-qt [options]      "-?" or "--help" shows the options
#include "qt/guientry.h"

int main(int argc, char* argv[])
{
    return RunGuiProgram(argc, argv);
}
