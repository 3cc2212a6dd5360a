// The GUI's one way into the core besides the models: the six bridges that
// answer the hub's signals (common/uisignals.h) on the GUI thread, and the
// few core services the GUI entry and GUIUtil need, in Qt's and the
// standard library's types. Pages and widgets include this header and the
// models, never a core header.
//
// Each bridge runs on the thread that emits its signal and reaches the GUI
// thread as the table says:
//
//   ShowMessage        GuiMessageBox      modal: guiThreadConnectionType
//                                         (blocks a core thread until the
//                                         box is closed); else queued
//   ConfirmFee         GuiAskFee          guiThreadConnectionType
//   PaymentUriReceived GuiHandleURI       guiThreadConnectionType
//   StartupMessage     SplashInitMessage  direct (the start-up runs on the
//                                         GUI thread)
//   QuitRequested      RequestGuiQuit     queued
//   TranslateText      GuiTranslate       direct, on the calling thread
#ifndef QUORVELLA_QT_COREBRIDGE_H
#define QUORVELLA_QT_COREBRIDGE_H

#include <QString>

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

class CWallet;
class QObject;
class QSplashScreen;

// The main window, target of the bridges' calls of its slots "error"
// (QString title, QString message, bool modal), "askFee" (qint64 fee,
// bool* payFee) and "handleURI" (QString uri). Set by the entry right after
// the window is built, cleared (on the GUI thread) before it goes; null
// while there is none, when the bridges fall back (messages to the log and
// standard error, fees refused, URIs dropped). Not owned.
extern std::atomic<QObject*> activeMainWindow;
// The splash screen while one is shown; only the GUI thread touches it.
// Not owned.
extern QSplashScreen* activeSplash;

// The message style bit that asks for a modal box.
constexpr int GUI_MESSAGE_MODAL = 0x40000;
// Below this fee, in base units, a payment asks nothing.
constexpr int64_t GUI_FEE_QUESTION_THRESHOLD = 10000000;

void GuiMessageBox(const std::string& strMessage, const std::string& strCaption, int nStyle);
// The fee rule, in this order: no main window, no; below
// GUI_FEE_QUESTION_THRESHOLD (negative fees too), yes; not above the
// configured fee (nTransactionFee), yes; without GUI (fDaemonMode), yes;
// else the main window's askFee decides. The caption is not used.
bool GuiAskFee(int64_t nFeeRequired, const std::string& strCaption);
void GuiHandleURI(const std::string& strUri);
// The text on the splash, bottom centred in (232, 186, 63), painted at once.
void SplashInitMessage(const std::string& strMessage);
void RequestGuiQuit();
// The text translated in the context "norvane-core", as UTF-8.
std::string GuiTranslate(const char* psz);

// Connects the six bridges to uiSignals, in the order of the table.
void ConnectGuiBridges();

// The core services of the entry, in its order of use.
void ParseGuiCommandLine(int argc, char* argv[]);
// Whether the base data directory exists.
bool DataDirectoryExists();
// Reads "Quorvella.conf"; false, with the reason, when it cannot be read.
[[nodiscard]] bool ReadConfigFile(QString& strError);
QString OptionText(const char* pszName, const QString& strDefault);
bool OptionFlag(const char* pszName, bool fDefault);
// "-?" or "--help" given.
bool HelpAsked();
// The front-end wiring of node/frontendwiring.h for the GUI: the bridges
// (ConnectGuiBridges), the RPC server, the network hooks.
void WireGuiFrontEnd();
// RunStartupSequence and RunShutdownSequence.
[[nodiscard]] bool RunNodeStartup();
void RunNodeShutdown();
// The node's wallet between the two (null before the start-up).
CWallet* NodeWallet();
// Reports an exception that ends the program (ReportException with the
// context "Runaway exception": log, standard error, status warning); null
// for one that is not a std::exception. The status warning it stored.
QString ReportRunawayToCore(const std::exception* pex);

// What GUIUtil shows.
// The core services of the payment-URI hand-over (qt/paymenturiipc).
void WriteCoreLog(const std::string& strLine);
void EmitPaymentUri(const std::string& strUri);
bool ShutdownStarted();
void SleepMilliseconds(int nMilliseconds);
bool StartCoreThread(void (*pfn)(void*), void* parg);
void NameCoreThread(const char* pszName);
void ReportThreadException(const std::exception* pex, const char* pszThread);
// The data directory the command line (and the configuration file it
// finds) chooses, with the network's subdirectory; empty when "-datadir"
// names no directory. Parses the command line anew.
boost::filesystem::path ChosenNetworkDirectory(int argc, char* argv[]);

// The node's clock (CurrentTime), seconds since 1970: the status bar
// measures the best block's age on the clock the node judges it by.
qint64 NodeClockSeconds();

// What the staking icon of the status bar shows.
struct StakingState {
    bool fSearching = false;       // the stake minter is searching
    uint64_t nWeight = 0;          // the wallet's total stake weight
    uint64_t nNetworkWeight = 0;   // the network's, truncated
    bool fWalletLocked = false;    // encrypted and without its master key
    bool fOffline = true;          // no peer connected
    bool fSyncing = false;         // the chain is catching up
    uint32_t nTargetSpacing = 0;   // seconds between blocks
};
// Reads the staking state without waiting for the chain: false, with the
// state untouched, while another thread holds cs_main.
[[nodiscard]] bool ReadStakingState(StakingState& state);

QString ClientVersionText();
// The usage text of the core options, BuildOptionsHelpText.
QString CoreOptionsHelpText();
// "debug.log" in the network-specific data directory.
QString DebugLogPath();

// What the dialogs and the console ask of the core.
// Restricts the unlocked wallet to staking, or lifts the restriction
// (fUnlockedForStakingOnly).
void SetUnlockedForStakingOnly(bool fStakingOnly);
// The OpenSSL library's version text.
QString OpenSslVersionText();
// A literal IPv4 or IPv6 address with an optional port, parsed without any
// name lookup.
bool IsNumericServiceText(const QString& strText);

// Signed messages: the double SHA-256 of the message magic and the text
// (UTF-8), a 65-byte compact recoverable signature in Base64.
enum class MessageAddressStatus {
    Valid,    // a key-hash address of the network in use
    Invalid,  // no address of the network in use
    NotAKey,  // a script address
};
MessageAddressStatus CheckMessageAddress(const QString& strAddress);
enum class MessageSignStatus {
    Signed,
    NoPrivateKey,  // the node's wallet lacks the address's key
    Failed,
};
// Signs with the key of a valid key-hash address from the node's wallet,
// which the caller keeps unlocked meanwhile.
MessageSignStatus SignMessageText(const QString& strAddress, const QString& strMessage, QString& strSignatureOut);
enum class MessageVerifyStatus {
    Verified,
    NotDecodable,  // the signature text is no Base64
    NoKeyFound,    // no public key recovers from the signature and message
    OtherAddress,  // the recovered key belongs to another address
};
// Checks a signature against a valid key-hash address.
MessageVerifyStatus VerifyMessageText(const QString& strAddress, const QString& strMessage,
                                      const QString& strSignature);

// One line of the RPC console run through the node's command table
// (rpc/consolecommand.h), on the calling thread; its text in strReply.
enum class ConsoleLineOutcome { NoReply, Reply, Error };
ConsoleLineOutcome RunConsoleLine(const QString& strLine, QString& strReply);

#endif  // QUORVELLA_QT_COREBRIDGE_H
