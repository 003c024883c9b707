#pragma once

#include "Services/Android/MTPSessionTurn.h"

#include <OstraMTP/MTPClient.h>

#include <memory>

// An open MTP session with a phone: its client, and the phone's turn (MTPSessionTurns), held for as long
// as the session object lives, so that no other session of the application reaches the phone meanwhile.
// Used as the client itself (client->getStorageIDs(), *client). The client goes before the turn: its
// transport lets go of the phone's USB interface first, so the next session finds it free. Move-only.
class MTPSession {
public:
    MTPSession(MTPSessionTurn turn, std::unique_ptr<MTPClient> client);
    MTPSession(MTPSession&&) noexcept = default;
    // The client taken over first, so that the one it replaces lets go of its phone before its turn ends.
    MTPSession& operator=(MTPSession&& other) noexcept;
    MTPSession(const MTPSession&) = delete;
    MTPSession& operator=(const MTPSession&) = delete;
    ~MTPSession() = default;

    MTPClient* operator->() const { return m_client.get(); }
    MTPClient& operator*() const { return *m_client; }

private:
    // Declared first, so that it is given up last.
    MTPSessionTurn m_turn;
    std::unique_ptr<MTPClient> m_client;
};
