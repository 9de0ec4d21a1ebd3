#pragma once

#include "server/waitingRoom.h"

class GUILoungeWindowInterface;

// The waiting room where nothing can be used: every action a creature tries
// is refused and its queued action dropped. It never ends by itself.
class Lounge : public WaitingRoom
{
public:
    // Sub-type of the player-list message (server to all).
    static constexpr uint8_t kPlayerListMessage = 10;

    explicit Lounge(World* world);
    ~Lounge() override;

    void Update(float dt) override;
    void OnPlayerJoin(Creature* creature) override;
    void OnPlayerLeave(Creature* creature) override;
    bool CanUseAction(Creature* creature, Action* action) override;
    // Client: the player list (10).
    void HandlePacket(NetPlayer* sender, NetPacket* packet) override;
    void ShowOverlay() override;
    void HideOverlay() override;

    void SendPlayerList();

    // Client only.
    GUILoungeWindowInterface* mOverlay;
};
