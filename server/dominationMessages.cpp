/*
 * Carries the state of the outpost mode from the server to the clients, and a player's respawn
 * choice back. SendState and SendOutposts write the fields in the order in which ReadState and
 * ReadOutposts take them, so a change on one side needs the same change on the other. HandlePacket
 * splits the roles: a server accepts the respawn choice alone, a client the messages that refresh
 * its mirror. Both roles keep their data in the same two teams and outpost list, and the map
 * markers are drawn from that list.
 */
#include "creatures/creature.h"
#include "creatures/team.h"
#include "platform/net/netPacket.h"
#include "server/domination.h"
#include "server/guiDominationWindowInterface.h"
#include "server/packetType.h"
#include "server/server.h"
#include "util/log.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/mapWindowInterface.h"
#include "world/world.h"

#include <cmath>

// Stays null until other code installs a factory; SetUpWindow then does without a window.
GUIDominationWindowInterface* (*gCreateGUIDominationWindow)(const char* name) = nullptr;

namespace
{
// The owner byte of an outpost entry. SendOutposts writes these values and ReadOutposts compares
// with them; a byte that is neither light nor dark reads as no owner.
constexpr uint8_t kOwnerNone = 0;
constexpr uint8_t kOwnerLight = 1;
constexpr uint8_t kOwnerDark = 2;

// A score travels as a whole number in 16 bits: beyond either end it stays
// at that end, so a large or negative score never turns into a small one
// that shows the wrong team ahead.
uint16_t PackScore(float score)
{
    // Written as a negated test so that a NaN also ends up as 0, since it fails every comparison.
    // The cast below then sees values between 0 and 65535 and cannot overflow: 1234.9 travels as
    // 1234, -3 as 0 and 70000 as 65535.
    if (!(score > 0.0f))
    {
        return 0;
    }
    if (score >= 65535.0f)
    {
        return 0xFFFF;
    }
    return uint16_t(std::trunc(score));
}

// A god outpost that is not held reports level 0, the same as one held whose blessing has not
// grown yet, so a client cannot tell the two apart from this byte.
uint8_t TeamLevel(const DominationTeam& team, int god)
{
    const HeldOutpost* held = team.mGodSlots[god];
    return uint8_t(held != nullptr ? held->mLevel : 0);
}

struct PixelBox
{
    float x, y, width, height;
};

// Same order as mOutpostMarkerImages, which DrawMapMarkers indexes by number: moving a row here
// changes which marker an outpost gets.
const PixelBox kMarkerPixels[5] = {
    {303, 528, 24, 24}, {303, 560, 24, 24}, {303, 592, 24, 24}, {303, 624, 24, 24}, {303, 656, 24, 24},
};
const PixelBox kWindowPixels[9] = {
    {750, 981, 24, 5},  {780, 981, 24, 5},  {900, 992, 27, 24}, {869, 992, 27, 24}, {702, 976, 38, 46},
    {750, 992, 24, 24}, {780, 992, 24, 24}, {810, 992, 24, 24}, {840, 992, 24, 24},
};
} // namespace

void Domination::SetUpWindow()
{
    if (gCreateGUIDominationWindow != nullptr)
    {
        mWindow = gCreateGUIDominationWindow("Domination");
    }
    // Without a window the image tables stay as they are, because their texture comes from the
    // window. ShowOverlay and HideOverlay check for this case themselves.
    if (mWindow == nullptr)
    {
        return;
    }
    mWindow->mMode = this;
    mWindow->mTextureFile = kGameGUITexture;
    mWindow->mBackgrounds[0] = kModeWindowBackgroundTop;
    mWindow->mBackgrounds[1] = kModeWindowBackgroundBottom;
    for (unsigned i = 0; i < 5; ++i)
    {
        mOutpostMarkerImages[i].mTexture = mWindow->mTexture;
        mOutpostMarkerImages[i].SetPixels(kMarkerPixels[i].x, kMarkerPixels[i].y, kMarkerPixels[i].width,
                                          kMarkerPixels[i].height);
    }
    for (unsigned i = 0; i < 9; ++i)
    {
        mWindowImages[i].mTexture = mWindow->mTexture;
        mWindowImages[i].SetPixels(kWindowPixels[i].x, kWindowPixels[i].y, kWindowPixels[i].width,
                                   kWindowPixels[i].height);
    }
}

// The light team comes first, then the dark one, with 10 bytes for each: 2 for the score, 4 for
// the levels and 4 for the time to win. The roster follows those 20 bytes and takes up the rest of
// the message.
void Domination::SendState()
{
    Server* server = GetModeServer(mWorld);
    if (server == nullptr)
    {
        return;
    }
    NetPacket& packet = BeginModeMessage(server, kStateMessage);
    for (const DominationTeam* team : {&mLight, &mDark})
    {
        packet.WriteUInt16(PackScore(team->mScore));
        for (int god : kDominationStateGodOrder)
        {
            packet.WriteUInt8(TeamLevel(*team, god));
        }
        packet.WriteFloat(team->mTimeToWin);
    }
    WriteRosterCounts(packet, mLight, mDark);
    SendModeMessage(server, nullptr, kSendGameMode);
}

// Writes 6 bytes for each outpost and no count, so the reader finds the number from the length: 18
// bytes are three outposts.
void Domination::SendOutposts()
{
    Server* server = GetModeServer(mWorld);
    if (server == nullptr)
    {
        return;
    }
    NetPacket& packet = BeginModeMessage(server, kOutpostsMessage);
    for (const DominationOutpost* outpost : mOutposts)
    {
        packet.WriteUInt32(outpost->mObject->mWorldId.GetValue());
        packet.WriteUInt8(outpost->mOwner == &mLight  ? kOwnerLight
                          : outpost->mOwner == &mDark ? kOwnerDark
                                                      : kOwnerNone);
        packet.WriteUInt8(outpost->mCanBeConquered ? 1 : 0);
    }
    SendModeMessage(server, nullptr, kSendGameMode);
}

// An id of 0 withdraws the confirmation but keeps the outpost chosen before. An id that finds no
// object, or an outpost that another team holds, changes nothing, so an earlier confirmed choice
// stays in force.
void Domination::ChooseRespawnOutpost(DominationMember* member, uint32_t objectId)
{
    if (objectId == 0)
    {
        member->mRespawnConfirmed = false;
        return;
    }
    CompoundObject* object = FindWorldObject(mWorld, objectId);
    if (object == nullptr)
    {
        return;
    }
    for (DominationOutpost* outpost : mOutposts)
    {
        // Ownership is tested at the moment of choosing; this function does not look at the choice
        // again if the outpost changes hands later.
        if (outpost->mObject.Get() == object && outpost->mOwner == member->mTeam)
        {
            member->mRespawnOutpost = outpost;
            member->mRespawnConfirmed = true;
        }
    }
}

void Domination::HandlePacket(NetPlayer* sender, NetPacket* packet)
{
    const unsigned char type = packet->GetType();
    if (mWorld->mMode == World::kServer)
    {
        // The types a server sends are ignored when they arrive at a server, as is a choice
        // without a sender.
        if (type != kRespawnChoiceMessage || sender == nullptr)
        {
            return;
        }
        const uint32_t objectId = packet->ReadUInt32();
        // Checked before the id is used, so a message that is too short cannot pass for a choice.
        // The server is asked first whether a line may be logged, because clients cause these
        // lines.
        if (packet->HasError())
        {
            Server* server = GetModeServer(mWorld);
            if (server == nullptr || server->MayLogClientLine())
            {
                LogWarning("Domination dropped a short respawn choice");
            }
            return;
        }
        Server* server = GetModeServer(mWorld);
        // The member is found through the sending player's own creature, not through anything in
        // the message, so a client can choose for itself alone.
        DominationMember* member = server != nullptr ? FindMember(server->FindCreatureOfPlayer(sender)) : nullptr;
        if (member != nullptr)
        {
            ChooseRespawnOutpost(member, objectId);
        }
        return;
    }
    switch (type)
    {
    case kStateMessage:
        ReadState(packet);
        break;
    case kRoundTimeMessage:
    {
        const float limit = packet->ReadFloat();
        // The value is read into a local first and kept only if the packet passes the check;
        // otherwise the earlier limit stays. The respawn point below is handled the same way.
        if (ReadToEnd(*packet))
        {
            mRoundTimeLimit = limit;
        }
        break;
    }
    case kOutpostsMessage:
        ReadOutposts(packet);
        break;
    case kRespawnPointMessage:
    {
        Vector3 position;
        packet->ReadVector3(position);
        if (ReadToEnd(*packet))
        {
            mRespawnPointPosition = position;
        }
        break;
    }
    default:
        break;
    }
}

void Domination::ReadState(NetPacket* packet)
{
    // Checked whole first: a short message changes nothing.
    constexpr unsigned kTeamSize = 2 + GOD_COUNT + 4;
    const unsigned remaining = packet->GetRemaining();
    // The size test must come first: the numbers are unsigned, and with 19 bytes the subtraction
    // would wrap round to a huge value. What is left after the 20 team bytes must be a whole
    // number of roster members, and none at all is accepted.
    if (remaining < 2 * kTeamSize || (remaining - 2 * kTeamSize) % kRosterMemberBytes != 0)
    {
        LogWarning("Domination dropped a state message of %u bytes", remaining);
        return;
    }
    for (DominationTeam* team : {&mLight, &mDark})
    {
        // The client sees whole points between 0 and 65535, as PackScore sent them, and not the
        // server's exact score.
        team->mScore = float(packet->ReadUInt16());
        for (int god : kDominationStateGodOrder)
        {
            team->mGodLevels[god] = packet->ReadUInt8();
        }
        team->mTimeToWin = packet->ReadFloat();
    }
    ReadRosterCounts(*packet, mWorld, mLight, mDark, mStaleMembers);
}

// Updates the outposts the message names and adds those the client does not know yet. Outposts it
// leaves out keep their last state, and an empty message changes nothing.
void Domination::ReadOutposts(NetPacket* packet)
{
    constexpr unsigned kEntrySize = 4 + 1 + 1;
    // A length that is not a multiple of 6 is dropped before the first entry is applied: 13 bytes
    // would leave one over.
    if (packet->GetRemaining() % kEntrySize != 0)
    {
        LogWarning("Domination dropped an outpost message of %u bytes", packet->GetRemaining());
        return;
    }
    while (!packet->IsAtEnd() && !packet->HasError())
    {
        const uint32_t id = packet->ReadUInt32();
        const uint8_t owner = packet->ReadUInt8();
        const uint8_t conquerable = packet->ReadUInt8();
        DominationOutpost* outpost = nullptr;
        for (DominationOutpost* known : mOutposts)
        {
            if (known->mObject->mWorldId.GetValue() == id)
            {
                outpost = known;
            }
        }
        if (outpost == nullptr)
        {
            CompoundObject* object = FindWorldObject(mWorld, id);
            if (object == nullptr)
            {
                // The client has not got that object: what follows would
                // be read against a different list of outposts.
                return;
            }
            outpost = new DominationOutpost();
            // The object is set before the outpost joins the list, since the search above reads
            // the object of every known outpost without a null check.
            outpost->mObject = object;
            mOutposts.Add(outpost);
        }
        outpost->mOwner = owner == kOwnerLight ? &mLight : owner == kOwnerDark ? &mDark : nullptr;
        outpost->mCanBeConquered = conquerable == 1;
    }
}

void Domination::ShowOverlay()
{
    if (mWindow != nullptr)
    {
        mWindow->Show();
    }
}

void Domination::HideOverlay()
{
    if (mWindow != nullptr)
    {
        mWindow->Hide();
    }
}

void Domination::DrawMapMarkers(MapWindowInterface* mapWindow)
{
    if (mapWindow == nullptr)
    {
        return;
    }
    const Creature* self = gGlobalState.playerCharacter;
    for (const DominationOutpost* outpost : mOutposts)
    {
        if (!outpost->mCanBeConquered)
        {
            continue;
        }
        const Vector3 at = outpost->mObject->mPosition;
        const TextureRect* state = &mOutpostMarkerImages[0];
        // Without an owner or without a local character the neutral marker stays. A character that
        // has no team sees a held outpost as the other team's.
        if (outpost->mOwner != nullptr && self != nullptr)
        {
            // The character's team and the outpost's owner are objects of different types, so they
            // are matched by name, ignoring case.
            const bool own =
                self->mTeam != nullptr && String::TextEqualsNoCase(self->mTeam->GetName(), outpost->mOwner->mName);
            state = own ? &mOutpostMarkerImages[2] : &mOutpostMarkerImages[1];
        }
        mapWindow->AddPing(at.x, at.y, at.z, state, 24.0f, 0.5f, 0xFFFFFFFF, nullptr, outpost->GetName());
        const String name(outpost->GetName());
        const TextureRect* side = nullptr;
        // A second marker goes on the same spot when the outpost's name contains a side's name,
        // whoever holds it now. The test for Light comes last, so a name that contains both gets
        // the Light marker.
        if (name.FindNoCase("Dark") != -1)
        {
            side = &mOutpostMarkerImages[4];
        }
        if (name.FindNoCase("Light") != -1)
        {
            side = &mOutpostMarkerImages[3];
        }
        if (side != nullptr)
        {
            mapWindow->AddPing(at.x, at.y, at.z, side, 24.0f, 0.6f, 0xFFFFFFFF, nullptr, outpost->GetName());
        }
    }
}
