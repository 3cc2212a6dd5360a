// The core-to-UI signal hub. The core never touches the user interface: it
// emits these signals, and the GUI (or the console hooks) subscribes.
//
// Subscribers run synchronously on the emitting thread, in the order they
// were connected; each signal guards its own subscriber list, so connecting,
// disconnecting and emitting may happen on any thread at once. Emitters may
// hold cs_main or cs_wallet, so subscribers must not wait for those locks.
#ifndef QUORVELLA_COMMON_UISIGNALS_H
#define QUORVELLA_COMMON_UISIGNALS_H

#include "support/uint256.h"

#include <boost/signals2/last_value.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

// The status of a change notification.
enum ChangeType {
    CT_NEW = 0,      // an entry was added
    CT_UPDATED = 1,  // an entry changed
    CT_DELETED = 2,  // an entry was removed
};

// Message style bits of ShowMessage. The GUI reads only the modal bit, which
// blocks the emitter until the user has closed the box, and the secret bit;
// the other bits reach the subscriber unchanged.
enum {
    MSG_MODAL = 0x40000,
    MSG_SECRET = 0x80000,          // the text holds a secret: shown, never logged
    MSG_ERROR = 0x40004,           // modal: ends the start-up or the RPC set-up
    MSG_WARNING = 0x40104,         // modal: start-up warnings, low disk space
    MSG_WARNING_NOTICE = 0x104,    // not modal: the clock warning
};

class CUiSignals
{
public:
    // Message text, caption, style bits.
    boost::signals2::signal<void(const std::string& strMessage, const std::string& strCaption,
                                 int nStyle)>
        ShowMessage;
    // Fee in base units, caption: whether to go ahead. The answer of the last
    // subscriber; with none the emission throws boost::signals2::no_slots_error.
    boost::signals2::signal<bool(int64_t nFee, const std::string& strCaption),
                            boost::signals2::last_value<bool>>
        ConfirmFee;
    boost::signals2::signal<void(const std::string& strUri)> PaymentUriReceived;
    // A start-up progress line.
    boost::signals2::signal<void(const std::string& strMessage)> StartupMessage;
    boost::signals2::signal<void()> QuitRequested;
    // The translation of a text: the answer of the last subscriber, empty
    // with none. Use LocalizeText.
    boost::signals2::signal<std::string(const char* psz)> TranslateText;
    // The best chain or the best invalid trust changed.
    boost::signals2::signal<void()> ChainChanged;
    boost::signals2::signal<void(int nConnections)> PeerCountChanged;
    boost::signals2::signal<void(const uint256& hashAlert, ChangeType status)> AlertChanged;
};

// The one hub, built before the program's entry runs.
extern CUiSignals uiSignals;

// The translation of a user-visible core text through TranslateText, or the
// text itself when nothing answers.
std::string LocalizeText(const char* psz);

#endif  // QUORVELLA_COMMON_UISIGNALS_H
