// Network alerts: signed notices with a status-bar text and a priority that
// spread from peer to peer. This holds the record and the alerts in force;
// the chain's warning text and the GUI read them.
#ifndef QUORVELLA_NET_ALERT_H
#define QUORVELLA_NET_ALERT_H

#include "common/chainlock.h"
#include "support/serialize.h"
#include "support/sync.h"
#include "support/uint256.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The signed part, serialized (network stream) in this order.
class CAlertContent
{
public:
    int32_t nVersion;
    int64_t nRelayUntil;   // relayed to every peer until then
    int64_t nExpiration;   // in force while the network time is before it
    int32_t nID;
    int32_t nCancel;       // cancels every alert whose id is at most this
    std::set<int32_t> setCancel;
    int32_t nMinVer;       // the protocol versions concerned
    int32_t nMaxVer;
    std::set<std::string> setSubVer;  // the sub-versions concerned; empty: all
    int32_t nPriority;
    std::string strComment;
    std::string strStatusBar;
    std::string strReserved;

    CAlertContent() { Reset(); }
    // Version 1, everything else zero or empty.
    void Reset();

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(nVersion);
        field(nRelayUntil);
        field(nExpiration);
        field(nID);
        field(nCancel);
        field(setCancel);
        field(nMinVer);
        field(nMaxVer);
        field(setSubVer);
        field(nPriority);
        field(strComment);
        field(strStatusBar);
        field(strReserved);
    }
};

class CPeer;

// The alert public key: the 65-byte octet form of a secp256k1 public key as
// 130 hex digits. Only alerts signed with its private key are accepted; the
// private key is kept outside the tree.
extern std::string strAlertPubKey;

// The content with the bytes it was signed as and the signature; only the
// two byte vectors travel.
class CAlert : public CAlertContent
{
public:
    std::vector<unsigned char> vchMsg;
    std::vector<unsigned char> vchSig;

    CAlert() {}
    void Reset();

    bool IsUnset() const { return nExpiration == 0; }
    // Double SHA-256 of vchMsg.
    uint256 GetHash() const;
    // The network time is before nExpiration.
    bool IsActive() const;
    // Active, nMinVer <= nVersionIn <= nMaxVer, and setSubVer empty or
    // holding the text.
    bool AppliesToVersion(int nVersionIn, const std::string& strSubVerIn) const;
    // AppliesToVersion with this node's protocol version and sub-version.
    bool AppliesToMe() const;
    // Active, and the other's id is at most nCancel or in setCancel.
    bool CancelsAlert(const CAlert& alert) const;

    // Verifies vchSig over the hash of vchMsg with the alert key, then reads
    // the content from vchMsg (bytes after it are ignored; too few throw the
    // stream's "end of data"). False, with the reason logged, for a key or
    // signature that does not verify.
    [[nodiscard]] bool CheckSignature();
    // Accepts a received or made alert: false for a bad signature, an alert
    // no longer active, a reserved "key compromised" alert (id 2147483647)
    // with any other field than its fixed ones, and one that an alert in
    // force cancels. Otherwise the alerts it cancels and the expired ones
    // leave mapAlerts (AlertChanged CT_DELETED each), it enters, and when it
    // applies to this node AlertChanged CT_NEW is sent and "-alertnotify"
    // runs (on a thread of its own with fThread) with every "%s" replaced by
    // the status text in single quotes, kept to letters, digits and
    // " .,;_/:?@". Takes cs_mapAlerts.
    [[nodiscard]] bool ProcessReceived(bool fThread);
    // Sends the alert as "alert" to the peer, once per peer: while it is
    // active, to peers it applies to, always when it applies to this node,
    // and to every peer before nRelayUntil. Whether it was sent. The caller
    // holds cs_main (the peer's version and known alerts).
    [[nodiscard]] bool RelayToPeer(CPeer& peer) const REQUIRES(cs_main);

    // A copy of the alert in force with that hash, taken under cs_mapAlerts;
    // an unset alert when there is none.
    static CAlert FindByHash(const uint256& hash);

    template <typename Stream, typename Fields>
    void SerializeFields(Stream&, Fields& field)
    {
        field(vchMsg);
        field(vchSig);
    }
};

// The alerts in force by hash, under cs_mapAlerts.
extern CReentrantMutex cs_mapAlerts;
extern std::map<uint256, CAlert> mapAlerts GUARDED_BY(cs_mapAlerts);

#endif  // QUORVELLA_NET_ALERT_H
