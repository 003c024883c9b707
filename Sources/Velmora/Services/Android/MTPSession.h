#pragma once

#include "Services/Android/MTPAnswerWatch.h"
#include "Services/Android/MTPSessionTurn.h"

#include <OstraMTP/MTPClient.h>

#include <memory>

// An open MTP session with a phone: its client, and the phone's turn (MTPSessionTurns), held for as long
// as the session object lives, so that no other session of the application reaches the phone meanwhile.
// Used as the client itself (client->getStorageIDs(), *client). The client goes before the turn: its
// transport lets go of the phone's USB interface first, so the next session finds it free. A session that
// ends at a time-out of the phone (MTPAnswerWatch) hands that failure to the sessions waiting for the
// turn. Move-only.
class MTPSession {
public:
    // A client on the transport, which the session watches.
    MTPSession(MTPSessionTurn turn, std::shared_ptr<MTPTransportProtocol> transport);
    MTPSession(MTPSession&&) noexcept = default;
    // The session it replaces ends first, so that its client lets go of its phone before its turn ends.
    MTPSession& operator=(MTPSession&& other) noexcept;
    MTPSession(const MTPSession&) = delete;
    MTPSession& operator=(const MTPSession&) = delete;
    ~MTPSession();

    MTPClient* operator->() const { return m_client.get(); }
    MTPClient& operator*() const { return *m_client; }

private:
    // Lets the client go, then gives the turn up; nothing for a session moved from.
    void end() noexcept;

    MTPSessionTurn m_turn;
    std::shared_ptr<MTPAnswerWatch> m_watch;
    std::unique_ptr<MTPClient> m_client;
};
