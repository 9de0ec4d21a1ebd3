#pragma once

#include "server/waitingRoom.h"

class CantBeKilledActionModifier;
class GUILobbyWindowInterface;

// The waiting room before a match. Players may use their skills on each
// other but cannot be killed; each is offered "lobby.okToStart", and once
// every joined player has chosen it a 20-second countdown runs, after which
// the game ends and the server moves on to the next one.
class Lobby : public WaitingRoom
{
public:
    static constexpr float kCountdownSeconds = 20.0f;
    // Sub-type of the player-list message (server to all).
    static constexpr uint8_t kPlayerListMessage = 20;

    explicit Lobby(World* world);
    ~Lobby() override;

    void Update(float dt) override;
    void OnPlayerJoin(Creature* creature) override;
    void OnPlayerLeave(Creature* creature) override;
    bool CanUseAction(Creature* creature, Action* action) override;
    // Server: the option choice (33); client: the player list (20).
    void HandlePacket(NetPlayer* sender, NetPacket* packet) override;
    void ShowOverlay() override;
    void HideOverlay() override;

    // Starts the countdown when every record is ok; any evaluation that does
    // not find everyone ok ends a running one. A countdown that a leave
    // cancelled starts again at once when everyone left is ok.
    void EvaluateStart();
    void SendPlayerList();

    // Client only.
    GUILobbyWindowInterface* mOverlay;
    // Seconds left; -1 when no countdown runs.
    float mCountdown;
    bool mCountingDown;
    CantBeKilledActionModifier* mCantBeKilledModifier;

private:
    void StartCountdown();
    void CancelCountdown();
};
