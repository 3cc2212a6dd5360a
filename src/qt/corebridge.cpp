/*
 * Joins the Qt interface to the node core. Core signals become calls on the main window, the
 * splash screen or the application, and interface requests become core calls with their texts
 * converted between QString and std::string. WireGuiFrontEnd hands ConnectGuiBridges to the
 * front-end wiring, and that function connects the handlers to uiSignals. Until activeMainWindow
 * is set, messages go to the log and stderr, fee questions are refused and payment URIs are
 * dropped.
 */
#include "qt/corebridge.h"

#include "chain/difficulty.h"
#include "chain/status.h"
#include "common/base58.h"
#include "common/config.h"
#include "common/datadir.h"
#include "common/options.h"
#include "common/shutdown.h"
#include "common/uisignals.h"
#include "common/version.h"
#include "crypto/key.h"
#include "net/netaddress.h"
#include "net/netresolve.h"
#include "net/peerlist.h"
#include "node/frontendwiring.h"
#include "node/helptext.h"
#include "node/nodestate.h"
#include "node/shutdownsequence.h"
#include "node/startupsequence.h"
#include "qt/guithread.h"
#include "rpc/chainestimates.h"
#include "rpc/consolecommand.h"
#include "rpc/listener.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/threads.h"
#include "support/util.h"
#include "wallet/payment.h"
#include "wallet/stakeminer.h"
#include "wallet/wallet.h"

#include <QColor>
#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>
#include <QSplashScreen>

#include <openssl/crypto.h>

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

// Atomic because handlers may read it from core threads. They load it once into a local, so the
// null check and the call use the same pointer.
std::atomic<QObject*> activeMainWindow{nullptr};
QSplashScreen* activeSplash = nullptr;

void GuiMessageBox(const std::string& strMessage, const std::string& strCaption, int nStyle)
{
    const bool fModal = (nStyle & GUI_MESSAGE_MODAL) != 0;
    QObject* window = activeMainWindow;
    if (!window) {
        WriteLog("%s: %s\n", strCaption.c_str(), strMessage.c_str());
        fprintf(stderr, "%s: %s\n", strCaption.c_str(), strMessage.c_str());
        return;
    }
    // The slot is looked up by name at run time, so the window's "error" must keep these argument
    // types. A modal message uses the connection type meant for calls into the GUI thread; others
    // are queued and the caller goes on at once.
    QMetaObject::invokeMethod(window, "error",
                              fModal ? GUIUtil::guiThreadConnectionType() : Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(strCaption)),
                              Q_ARG(QString, QString::fromStdString(strMessage)), Q_ARG(bool, fModal));
}

bool GuiAskFee(int64_t nFeeRequired, const std::string& strCaption)
{
    (void)strCaption;
    QObject* window = activeMainWindow;
    if (!window)
        return false;
    // With a fee setting of 10000, a required fee of 10000 passes unasked, while 10001 is put to
    // the user if it reaches the threshold. The window check comes first, so without a window even
    // a small fee is refused.
    if (nFeeRequired < GUI_FEE_QUESTION_THRESHOLD || nFeeRequired <= nTransactionFee || fDaemonMode)
        return true;
    // The slot writes its answer through this local's address, so the call must not return before
    // the slot has finished; a plain queued call would write into a dead stack frame. Starting at
    // false means a call that fails refuses the fee.
    bool payFee = false;
    QMetaObject::invokeMethod(window, "askFee", GUIUtil::guiThreadConnectionType(),
                              Q_ARG(qint64, nFeeRequired), Q_ARG(bool*, &payFee));
    return payFee;
}

void GuiHandleURI(const std::string& strUri)
{
    QObject* window = activeMainWindow;
    if (!window)
        return;
    QMetaObject::invokeMethod(window, "handleURI", GUIUtil::guiThreadConnectionType(),
                              Q_ARG(QString, QString::fromStdString(strUri)));
}

void SplashInitMessage(const std::string& strMessage)
{
    if (!activeSplash)
        return;
    activeSplash->showMessage(QString::fromStdString(strMessage), Qt::AlignBottom | Qt::AlignHCenter,
                              QColor(232, 186, 63));
    // Lets the splash repaint now, even if the caller keeps the GUI thread busy afterwards.
    QCoreApplication::processEvents();
}

void RequestGuiQuit()
{
    // Queued, so any thread may ask and the quit runs later from the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

std::string GuiTranslate(const char* psz)
{
    // The context string is part of the lookup key in the translation files. A text without a
    // translation comes back unchanged.
    return QCoreApplication::translate("norvane-core", psz).toStdString();
}

void ConnectGuiBridges()
{
    // The fee question's out-parameter crosses threads in a blocking call.
    qRegisterMetaType<bool*>("bool*");
    uiSignals.ShowMessage.connect(GuiMessageBox);
    uiSignals.ConfirmFee.connect(GuiAskFee);
    uiSignals.PaymentUriReceived.connect(GuiHandleURI);
    uiSignals.StartupMessage.connect(SplashInitMessage);
    uiSignals.QuitRequested.connect(RequestGuiQuit);
    uiSignals.TranslateText.connect(GuiTranslate);
}

void ParseGuiCommandLine(int argc, char* argv[])
{
    ParseCommandLineOptions(argc, argv);
}

bool DataDirectoryExists()
{
    // False asks for the base directory, without the network's own folder.
    return boost::filesystem::is_directory(DataDirectory(false));
}

bool ReadConfigFile(QString& strError)
{
    std::string strReason;
    // Reads into the live option maps, unlike ChosenNetworkDirectory, which works on copies.
    const bool fRead = ReadConfigFileOptions(mapOptions, mapMultiOptions, strReason);
    strError = QString::fromStdString(strReason);
    return fRead;
}

QString OptionText(const char* pszName, const QString& strDefault)
{
    return QString::fromStdString(OptionString(pszName, strDefault.toStdString()));
}

bool OptionFlag(const char* pszName, bool fDefault)
{
    return OptionBool(pszName, fDefault);
}

bool HelpAsked()
{
    return mapOptions.count("-?") || mapOptions.count("--help");
}

void WireGuiFrontEnd()
{
    WireFrontEnd(ConnectGuiBridges, InstallRpcServer);
}

bool RunNodeStartup()
{
    return RunStartupSequence();
}

void RunNodeShutdown()
{
    RunShutdownSequence();
}

CWallet* NodeWallet()
{
    return mainWallet;
}

qint64 NodeClockSeconds()
{
    return CurrentTime();
}

bool ReadStakingState(StakingState& state)
{
    // Does not wait for cs_main, so the GUI stays responsive while the node is busy. On false the
    // caller's state is untouched and its previous reading still stands.
    TRY_LOCK(cs_main, lockMain);
    if (!lockMain)
        return false;
    StakingState read;
    read.nTargetSpacing = nTargetSpacing;
    if (mainWallet) {
        uint64_t nMinWeight = 0;
        uint64_t nMaxWeight = 0;
        (void)mainWallet->ComputeStakeWeights(*mainWallet, nMinWeight, nMaxWeight, read.nWeight);
        // Locked means encrypted with no master key in memory; an unencrypted wallet is never
        // locked.
        read.fWalletLocked = mainWallet->IsEncrypted() && mainWallet->IsMasterKeyEmpty();
    }
    read.fSearching = nLastStakeSearchSpan != 0;
    // The network estimate is made only while a search is running with some weight; otherwise the
    // field keeps its default.
    if (read.fSearching && read.nWeight != 0)
        read.nNetworkWeight = static_cast<uint64_t>(GetStakeKernelsPerSecond());
    {
        // Taken while cs_main is held, so code needing both locks must take cs_main first.
        LOCK(cs_vNodes);
        read.fOffline = vNodes.empty();
    }
    read.fSyncing = IsInitialSync();
    state = read;
    return true;
}

QString ReportRunawayToCore(const std::exception* pex)
{
    ReportException(pex, "Runaway exception");
    return QString::fromStdString(strStatusWarning.Get());
}

QString ClientVersionText()
{
    return QString::fromStdString(FullVersionText());
}

QString CoreOptionsHelpText()
{
    return QString::fromStdString(BuildOptionsHelpText());
}

QString DebugLogPath()
{
    return QString::fromStdString((DataDirectory(true) / "debug.log").string());
}

void WriteCoreLog(const std::string& strLine)
{
    // The line is passed as an argument, not as the format, so a percent sign in it is logged
    // literally.
    WriteLog("%s", strLine.c_str());
}

void EmitPaymentUri(const std::string& strUri)
{
    // Goes out through the core signal and so arrives at GuiHandleURI once ConnectGuiBridges has
    // run.
    uiSignals.PaymentUriReceived(strUri);
}

bool ShutdownStarted()
{
    return fShuttingDown;
}

void SleepMilliseconds(int nMilliseconds)
{
    SleepMs(nMilliseconds);
}

bool StartCoreThread(void (*pfn)(void*), void* parg)
{
    return NewThread(pfn, parg);
}

void NameCoreThread(const char* pszName)
{
    NameThread(pszName);
}

void ReportThreadException(const std::exception* pex, const char* pszThread)
{
    ReportException(pex, pszThread);
}

boost::filesystem::path ChosenNetworkDirectory(int argc, char* argv[])
{
    ParseCommandLineOptions(argc, argv);
    const boost::filesystem::path& pathBase = DataDirectory(false);
    if (pathBase.empty())
        return boost::filesystem::path();
    // "-testnet" may come from the configuration file; read into copies,
    // so the option maps stay as the command line left them.
    std::map<std::string, std::string> mapSettings = mapOptions;
    std::map<std::string, std::vector<std::string>> mapMultiSettings = mapMultiOptions;
    std::string strError;
    (void)ReadConfigFileOptions(mapSettings, mapMultiSettings, strError);
    auto it = mapSettings.find("-testnet");
    // An option without a value counts as on. "-testnet" and "-testnet=1" choose the testnet
    // folder, while "0" or a word such as "yes", which atoll reads as 0, chooses the base
    // directory.
    const bool fTestNetOption = it != mapSettings.end() && (it->second.empty() || atoll(it->second.c_str()) != 0);
    return fTestNetOption ? pathBase / "testnet" : pathBase;
}

void SetUnlockedForStakingOnly(bool fStakingOnly)
{
    fUnlockedForStakingOnly = fStakingOnly;
}

QString OpenSslVersionText()
{
    return QString::fromUtf8(OpenSSL_version(OPENSSL_VERSION));
}

bool IsNumericServiceText(const QString& strText)
{
    CService addr;
    return ParseNumericService(strText.toStdString(), addr, 0);
}

namespace {

// The key id of a valid key-hash address, which the callers checked.
CKeyID MessageKeyId(const QString& strAddress)
{
    CKeyID keyId;
    (void)CBase58Address(strAddress.toStdString()).KeyId(keyId);
    return keyId;
}

}  // namespace

MessageAddressStatus CheckMessageAddress(const QString& strAddress)
{
    const CBase58Address address(strAddress.toStdString());
    if (!address.IsValid())
        return MessageAddressStatus::Invalid;
    CKeyID keyId;
    // A valid address without a key hash, such as a script address, cannot be matched to a signing
    // key.
    return address.KeyId(keyId) ? MessageAddressStatus::Valid : MessageAddressStatus::NotAKey;
}

MessageSignStatus SignMessageText(const QString& strAddress, const QString& strMessage, QString& strSignatureOut)
{
    // Cleared first, so a failure leaves no earlier signature behind.
    strSignatureOut.clear();
    CKey key;
    if (!mainWallet || !mainWallet->LookupKey(MessageKeyId(strAddress), key))
        return MessageSignStatus::NoPrivateKey;
    std::vector<unsigned char> vchSig;
    // A compact signature lets the public key be recovered from it, which is why VerifyMessageText
    // needs only the address.
    if (!key.SignCompact(SignedMessageHash(strMessage.toStdString()), vchSig))
        return MessageSignStatus::Failed;
    strSignatureOut = QString::fromStdString(Base64Encode(vchSig.data(), vchSig.size()));
    return MessageSignStatus::Signed;
}

MessageVerifyStatus VerifyMessageText(const QString& strAddress, const QString& strMessage,
                                      const QString& strSignature)
{
    bool fInvalid = false;
    const std::string strSig = strSignature.toStdString();
    const std::vector<unsigned char> vchSig = Base64Decode(strSig.c_str(), &fInvalid);
    if (fInvalid)
        return MessageVerifyStatus::NotDecodable;
    CKey key;
    // No public key is supplied; it is recovered from the signature and the message hash, then its
    // key id is compared with the address. A changed message usually still yields some key, so it
    // tends to end as OtherAddress rather than NoKeyFound.
    if (!key.RecoverFromCompact(SignedMessageHash(strMessage.toStdString()), vchSig))
        return MessageVerifyStatus::NoKeyFound;
    return key.GetPubKey().ComputeKeyId() == MessageKeyId(strAddress) ? MessageVerifyStatus::Verified
                                                                      : MessageVerifyStatus::OtherAddress;
}

ConsoleLineOutcome RunConsoleLine(const QString& strLine, QString& strReply)
{
    std::string strText;
    const ConsoleOutcome outcome = RunConsoleCommand(strLine.toStdString(), strText);
    // Set for every outcome, so an error's text reaches the caller too.
    strReply = QString::fromStdString(strText);
    switch (outcome) {
    case ConsoleOutcome::NoReply:
        return ConsoleLineOutcome::NoReply;
    case ConsoleOutcome::Reply:
        return ConsoleLineOutcome::Reply;
    case ConsoleOutcome::Error:
        break;
    }
    return ConsoleLineOutcome::Error;
}
