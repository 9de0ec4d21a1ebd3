/*
 * Keeps a room of players in which every action is refused and nothing is timed. Joins and leaves
 * change the records first and then send the list, so that it shows the new state. A client reads
 * that list in HandlePacket and may have an overlay, made in the constructor and destroyed with
 * the room.
 */
#include "server/lounge.h"

#include "creatures/creature.h"
#include "platform/net/netPacket.h"
#include "server/guiLoungeWindowInterface.h"
#include "server/packetType.h"
#include "server/server.h"
#include "world/world.h"

GUILoungeWindowInterface* (*gCreateGUILoungeWindow)(const char* name) = nullptr;

Lounge::Lounge(World* world) : WaitingRoom(world, "Lounge"), mOverlay(nullptr)
{
    if (world != nullptr && world->mMode == World::kClient && gCreateGUILoungeWindow != nullptr)
    {
        mOverlay = gCreateGUILoungeWindow("Lounge");
        if (mOverlay != nullptr)
        {
            mOverlay->mMode = this;
            mOverlay->mTextureFile = kGameGUITexture;
            mOverlay->mBackgrounds[0] = kModeWindowBackgroundTop;
            mOverlay->mBackgrounds[1] = kModeWindowBackgroundBottom;
        }
    }
}

Lounge::~Lounge()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Destroy();
        mOverlay = nullptr;
    }
}

void Lounge::Update(float) {}

void Lounge::OnPlayerJoin(Creature* creature)
{
    AddPlayer(creature);
    SendPlayerList();
    TellSpawnGroupsAndPlace(creature);
}

void Lounge::OnPlayerLeave(Creature* creature)
{
    RemovePlayer(creature);
    SendPlayerList();
}

// More than a query: merely asking drops the creature's current order, so call it only when an
// action is really being tried.
bool Lounge::CanUseAction(Creature* creature, Action*)
{
    // Dropping the order also tells a player's client to forget it.
    creature->ClearOrder();
    return false;
}

void Lounge::SendPlayerList()
{
    // The lobby passes true here and in its ReadPlayerList call, the lounge false in both; change
    // the two ends together.
    WaitingRoom::SendPlayerList(kPlayerListMessage, false);
}

void Lounge::HandlePacket(NetPlayer*, NetPacket* packet)
{
    if (mWorld->mMode != World::kServer && packet->GetType() == kPlayerListMessage)
    {
        ReadPlayerList(packet, false);
    }
}

void Lounge::ShowOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Show();
    }
}

void Lounge::HideOverlay()
{
    if (mOverlay != nullptr)
    {
        mOverlay->Hide();
    }
}
