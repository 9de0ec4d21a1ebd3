/*
 * Runs the room before a match, on the server and on clients. Joins, leaves and accepted popup
 * choices change the player records; each change is followed by EvaluateStart and then by a new
 * player list. EvaluateStart starts or cancels the countdown, and Update runs it down on the
 * server until it requests the end of the game. mCountdown and mCountingDown are set and cleared
 * together, with -1 meaning that nothing runs.
 */
#include "server/lobby.h"

#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "server/cantBeKilledActionModifier.h"
#include "server/guiLobbyWindowInterface.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/log.h"
#include "util/string.h"
#include "world/world.h"

#include <cstring>

// Null until a factory is installed; the constructor then leaves mOverlay null, which ShowOverlay,
// HideOverlay and the destructor allow for.
GUILobbyWindowInterface* (*gCreateGUILobbyWindow)(const char* name) = nullptr;

namespace
{
// Sent with the popup and compared with the option that comes back, so both uses must share this
// text.
const char* const kOkToStart = "lobby.okToStart";
const char* const kStartTimer = "lobby.start";
} // namespace

Lobby::Lobby(World* world)
    : WaitingRoom(world, "Lobby"), mOverlay(nullptr), mCountdown(-1.0f), mCountingDown(false),
      mCantBeKilledModifier(new CantBeKilledActionModifier("LobbyCantBeKilledActionModifier"))
{
    if (world != nullptr && world->mMode == World::kClient && gCreateGUILobbyWindow != nullptr)
    {
        mOverlay = gCreateGUILobbyWindow("Lobby");
        if (mOverlay != nullptr)
        {
            mOverlay->mMode = this;
            mOverlay->mTextureFile = kGameGUITexture;
            mOverlay->mBackgrounds[0] = kModeWindowBackgroundTop;
            mOverlay->mBackgrounds[1] = kModeWindowBackgroundBottom;
        }
    }
}

Lobby::~Lobby()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Destroy();
        mOverlay = nullptr;
    }
    mCantBeKilledModifier->Release();
}

void Lobby::Update(float dt)
{
    // The exact comparison works because a countdown that falls below 0 is set to -1 in the same
    // call, so no other negative value is ever left behind.
    if (mWorld->mMode != World::kServer || mCountdown == -1.0f)
    {
        return;
    }
    mCountdown -= dt;
    if (mCountdown < 0.0f)
    {
        // Cleared before the server is asked, so that one countdown requests the end of the game
        // only once.
        mCountdown = -1.0f;
        mCountingDown = false;
        if (Server* server = GetModeServer(mWorld))
        {
            server->RequestEndOfGame();
        }
    }
}

void Lobby::OnPlayerJoin(Creature* creature)
{
    creature->AddActionModifier(mCantBeKilledModifier);
    WaitingRoomPlayer* record = AddPlayer(creature);
    // A bot has nobody to ask and never holds the others back.
    record->mOkToStart = GetCreaturePlayer(creature) == nullptr;
    // Needs the new record's flag to be set already. A joining human is not ok yet and so stops a
    // running countdown.
    EvaluateStart();
    SendPlayerList();
    Server* server = GetModeServer(mWorld);
    NetPlayer* player = GetCreaturePlayer(creature);
    // A bot has nobody to ask; a null player would offer it to everyone.
    if (server != nullptr && player != nullptr)
    {
        server->SendOpenPopup(player, kOkToStart, "");
    }
    TellSpawnGroupsAndPlace(creature);
}

void Lobby::OnPlayerLeave(Creature* creature)
{
    creature->RemoveActionModifier(mCantBeKilledModifier);
    RemovePlayer(creature);
    // Must follow the removal, or a leaver who had not agreed would still hold up the others.
    EvaluateStart();
    SendPlayerList();
}

bool Lobby::CanUseAction(Creature*, Action*)
{
    return true;
}

void Lobby::EvaluateStart()
{
    bool any = false;
    bool allOk = true;
    for (const WaitingRoomTeam* team : {&mLight, &mDark})
    {
        for (const WaitingRoomPlayer* player : team->mPlayers)
        {
            any = true;
            allOk = allOk && player->mOkToStart;
        }
    }
    // A running countdown ends even when everyone is still ok, and then begins anew: with 7
    // seconds left, a bot's join puts it back to 20. This also removes the old timer before one of
    // the same name is added.
    if (mCountdown != -1.0f || mCountingDown)
    {
        CancelCountdown();
    }
    // allOk starts out true, so without the other flag an empty lobby would start counting.
    if (any && allOk)
    {
        StartCountdown();
    }
}

void Lobby::StartCountdown()
{
    Server* server = GetModeServer(mWorld);
    if (server != nullptr)
    {
        // The timer gets its end as a point in world time, not as a duration: started at 100, it
        // ends at 120.
        const float end = float(mWorld->mTime) + kCountdownSeconds;
        for (Creature* creature : mWorld->mCreatures)
        {
            if (creature->mIsPlayer)
            {
                server->BroadcastAddTimer(creature, kStartTimer, "", end);
            }
        }
    }
    mCountingDown = true;
    if (server != nullptr)
    {
        server->BroadcastMessage(0xFFFFFFFF, "All players have ok'd start, starting in 20 seconds.");
    }
    mCountdown = kCountdownSeconds;
}

void Lobby::CancelCountdown()
{
    mCountdown = -1.0f;
    if (Server* server = GetModeServer(mWorld))
    {
        for (Creature* creature : mWorld->mCreatures)
        {
            if (creature->mIsPlayer)
            {
                server->SendRemoveTimer(creature, kStartTimer);
            }
        }
    }
    mCountingDown = false;
}

void Lobby::SendPlayerList()
{
    WaitingRoom::SendPlayerList(kPlayerListMessage, true);
}

void Lobby::HandlePacket(NetPlayer* sender, NetPacket* packet)
{
    if (mWorld->mMode == World::kServer)
    {
        if (packet->GetType() != PACKET_OPTION_CHOSEN || sender == nullptr)
        {
            return;
        }
        // The server may have read the choice itself before handing it on.
        packet->SetReadPosition(1);
        const char* option = packet->ReadString();
        if (packet->HasError() || std::strcmp(option, kOkToStart) != 0)
        {
            return;
        }
        Server* server = GetModeServer(mWorld);
        Creature* creature = server != nullptr ? server->FindCreatureOfPlayer(sender) : nullptr;
        WaitingRoomPlayer* player = creature != nullptr ? FindPlayer(creature->mWorldId.GetValue()) : nullptr;
        // A repeated choice changes nothing.
        if (player == nullptr || player->mOkToStart)
        {
            // Going on would make EvaluateStart restart the countdown at 20, so repeated choices
            // could put off the start.
            return;
        }
        player->mOkToStart = true;
        EvaluateStart();
        SendPlayerList();
        return;
    }
    if (packet->GetType() == kPlayerListMessage)
    {
        ReadPlayerList(packet, true);
    }
}

void Lobby::ShowOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Show();
    }
}

void Lobby::HideOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Hide();
    }
}
