/*
 * Builds the usage texts once, in the constructor, and offers them in two ways: as a modal box or
 * as text on standard output. Both ways draw on the same three stored strings, so a change to an
 * option's text shows up in each.
 */
#include "qt/helpmessagebox.h"

#include "qt/corebridge.h"

#include <cstdio>

namespace GUIUtil {

HelpMessageBox::HelpMessageBox(QWidget* parent) : QMessageBox(parent)
{
    header = tr("Quorvella-qt") + " " + tr("version") + " " + ClientVersionText() + "\n\n" + tr("Usage:") + "\n" +
             "  Quorvella-qt [" + tr("command-line options") + "]                     " + "\n";
    coreOptions = CoreOptionsHelpText();
    uiOptions = tr("UI options") + ":\n" + "  -lang=<lang>           " +
                tr("Set language, for example \"de_DE\" (default: system locale)") + "\n" +
                "  -min                   " + tr("Start minimized") + "\n" + "  -splash                " +
                tr("Show splash screen on startup (default: 1)") + "\n";

    setWindowTitle(tr("Quorvella-qt"));
    setTextFormat(Qt::PlainText);
    // The em spaces widen the box, so that the header does not wrap.
    setText(header + QString(50, QChar(0x2003)));
    setDetailedText(coreOptions + "\n" + uiOptions);
}

void HelpMessageBox::present()
{
    exec();
}

void HelpMessageBox::printUsage()
{
    const QString strUsage = header + "\n" + coreOptions + "\n" + uiOptions;
    fputs(strUsage.toLocal8Bit().constData(), stdout);
    // Flushed at once, so that the usage does not sit in the stdio buffer if the process ends
    // without a normal exit.
    fflush(stdout);
}

}  // namespace GUIUtil
