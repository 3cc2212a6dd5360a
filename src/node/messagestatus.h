// What a message handler made of one message from a peer: whether it was
// refused, the misbehaviour points it cost the sender (0: none) and, for a
// refusal worth an error line, its text. The handlers only return it; the
// dispatch (ProcessMessage, node/messagedispatch.h) is the one place that
// hands the points to CPeer::Misbehaving and then logs the text through
// LogError. Points may come with a message that was acted on: a transaction
// or block the chain refused, an alert not taken.
#ifndef QUORVELLA_NODE_MESSAGESTATUS_H
#define QUORVELLA_NODE_MESSAGESTATUS_H

#include <string>
#include <utility>

class [[nodiscard]] CMessageStatus
{
public:
    // Acted on; nPoints (when not 0) are held against the sender.
    static CMessageStatus Done(int nPoints = 0) { return CMessageStatus(false, nPoints, std::string()); }
    // Refused; nPoints (when not 0) are held against the sender, and
    // strError (when not empty) is logged after them.
    static CMessageStatus Refused(int nPoints, std::string strError = std::string())
    {
        return CMessageStatus(true, nPoints, std::move(strError));
    }

    bool IsRefused() const { return fRefused; }
    int Penalty() const { return nPenalty; }
    const std::string& Error() const { return strError; }

private:
    CMessageStatus(bool fRefusedIn, int nPenaltyIn, std::string strErrorIn)
        : fRefused(fRefusedIn), nPenalty(nPenaltyIn), strError(std::move(strErrorIn))
    {
    }

    bool fRefused;
    int nPenalty;
    std::string strError;
};

#endif  // QUORVELLA_NODE_MESSAGESTATUS_H
