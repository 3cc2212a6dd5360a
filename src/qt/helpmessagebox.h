// GUIUtil::HelpMessageBox: the usage box that "-?" and "--help" show: a
// header with the version and the command line, and as detailed text the
// core options (BuildOptionsHelpText) and the GUI's own ("-lang", "-min",
// "-splash"). Texts are translated in the class's context.
#ifndef QUORVELLA_QT_HELPMESSAGEBOX_H
#define QUORVELLA_QT_HELPMESSAGEBOX_H

#include <QMessageBox>
#include <QString>

namespace GUIUtil {

class HelpMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit HelpMessageBox(QWidget* parent = nullptr);

    // Runs the box modally.
    void present();
    // The header, a line feed, the core options, a line feed and the GUI
    // options to standard output, in the local 8-bit encoding.
    void printUsage();

private:
    QString header;
    QString coreOptions;
    QString uiOptions;
};

}  // namespace GUIUtil

#endif  // QUORVELLA_QT_HELPMESSAGEBOX_H
