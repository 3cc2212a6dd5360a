#include "qt/guientry.h"

#include "qt/clientmodel.h"
#include "qt/corebridge.h"
#include "qt/guitranslators.h"
#include "qt/guiutil.h"
#include "qt/helpmessagebox.h"
#include "qt/norvanegui.h"
#include "qt/optionsmodel.h"
#include "qt/paymenturiipc.h"
#include "qt/tooltipfilter.h"
#include "qt/walletmodel.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QSplashScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Tool tips longer than this many characters wrap.
constexpr int TOOLTIP_WRAP_THRESHOLD = 80;

// Clears activeMainWindow on every way out of the window's scope, before the
// window goes, so that no core thread reaches a window being destroyed.
class CActiveMainWindow
{
public:
    explicit CActiveMainWindow(QObject* window) { activeMainWindow = window; }
    ~CActiveMainWindow() { activeMainWindow = nullptr; }
    CActiveMainWindow(const CActiveMainWindow&) = delete;
    CActiveMainWindow& operator=(const CActiveMainWindow&) = delete;
};

// From the main window's construction to the node's shutdown.
int RunMainWindow(int argc, char* argv[], QApplication& app, OptionsModel& optionsModel, QSplashScreen& splash)
{
    // An entry that exists points at the executable now running.
    if (GUIUtil::isAutostartEnabled())
        (void)GUIUtil::setAutostartEnabled(true);

    NorvaneGUI window;
    CActiveMainWindow active(&window);
    if (!RunNodeStartup())
        return 1;

    // The settings old versions kept in the wallet file move to the
    // settings store, once.
    (void)optionsModel.importWalletSettings();
    if (activeSplash)
        splash.finish(&window);

    auto clientModel = std::make_unique<ClientModel>(&optionsModel);
    auto walletModel = std::make_unique<WalletModel>(NodeWallet(), &optionsModel);
    window.attachClientModel(clientModel.get());
    window.attachWalletModel(walletModel.get());
    if (OptionFlag("-min", false))
        window.showMinimized();
    else
        window.show();

    // From here on every URI reaches the window: those sent while this
    // instance started, this instance's own and those of later instances.
    ipcInit(argc, argv);

    app.exec();

    window.hide();
    window.attachClientModel(nullptr);
    window.attachWalletModel(nullptr);
    activeMainWindow = nullptr;
    // Their core callbacks go before the node does.
    walletModel.reset();
    clientModel.reset();

    RunNodeShutdown();
    return 0;
}

}  // namespace

// The resource's registration is declared at file scope, outside any
// namespace: the icons, images, the spinner and the catalogues.
static void RegisterResources()
{
    Q_INIT_RESOURCE(quorvella);
    Q_INIT_RESOURCE(translations);
}

[[noreturn]] void ReportRunawayException(const std::exception* pex)
{
    const QString strWarning = ReportRunawayToCore(pex);
    QMessageBox::critical(nullptr, "Runaway exception",
                          QCoreApplication::translate("NorvaneGUI", "A fatal error occurred. Quorvella can no longer "
                                                                    "continue safely and will quit.") +
                              "\n\n" + strWarning);
    fflush(nullptr);
    std::_Exit(1);
}

int RunGuiProgram(int argc, char* argv[])
{
    // Payment URIs for an instance already running on this data directory
    // go to it, and this process ends here, before any GUI object.
    ipcRelayAndExit(argc, argv);

    RegisterResources();
    QApplication app(argc, argv);
    app.installEventFilter(new GUIUtil::ToolTipToRichTextFilter(TOOLTIP_WRAP_THRESHOLD, &app));

    ParseGuiCommandLine(argc, argv);
    // No translator is loaded yet: these two boxes stay in English.
    if (!DataDirectoryExists()) {
        QMessageBox::critical(nullptr, "Quorvella",
                              QString("Error: Specified data directory \"%1\" does not exist.")
                                  .arg(OptionText("-datadir", "")));
        return 1;
    }
    QString strConfigError;
    if (!ReadConfigFile(strConfigError)) {
        QMessageBox::critical(nullptr, "Quorvella", strConfigError);
        return 1;
    }

    QApplication::setOrganizationName("Quorvella");
    QApplication::setApplicationName(OptionFlag("-testnet", false) ? "Quorvella-qt-testnet" : "Quorvella-qt");

    // Its stored settings fill the options that neither the command line nor
    // the configuration file gives, "-lang" among them.
    OptionsModel optionsModel;

    GuiTranslators translators;
    translators.install(&app, OptionText("-lang", QLocale::system().name()));

    WireGuiFrontEnd();

    if (HelpAsked()) {
        GUIUtil::HelpMessageBox help;
        help.present();
        return 1;
    }

    QSplashScreen splash(QPixmap(":/images/splash"));
    if (OptionFlag("-splash", true) && !OptionFlag("-min", false)) {
        splash.show();
        activeSplash = &splash;
    }
    QCoreApplication::processEvents();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    try {
        return RunMainWindow(argc, argv, app, optionsModel, splash);
    } catch (const std::exception& e) {
        ReportRunawayException(&e);
    } catch (...) {
        ReportRunawayException(nullptr);
    }
}
