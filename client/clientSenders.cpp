/*
 * Turns the player's orders, chat and state changes into packets for the server. Most senders
 * follow one path: check that the player has a creature, fill a message with its world id, write
 * it into the shared mPacket and pass that to Send. Since mPacket is reused, a message has to be
 * sent before the next one is written. The position, target and stop senders also share
 * mDestination, in which the zero vector stands for no destination.
 */
#include "client/client.h"

#include "app/language.h"
#include "app/settings.h"
#include "client/screen.h"
#include "creatures/action.h"
#include "creatures/actionTarget.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "server/server.h"
#include "util/crc32.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cstdlib>
#include <cstring>

namespace
{
Creature* Own()
{
    return gGlobalState.playerCharacter;
}

// Reads the player's creature without a test, so a caller must have found Own() non-null first.
uint32_t OwnId()
{
    return gGlobalState.playerCharacter->mWorldId.GetValue();
}

// Messages name an action by the CRC-32 of its name. A nameless action hashes the empty string,
// but the action itself must not be null.
uint32_t NameHash(Action* action)
{
    const char* name = action->GetName();
    return Crc32(name != nullptr ? name : "");
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Restarts a range circle script, or only stops it when the range is not
// one worth showing. The circle is drawn one unit across from the centre and
// scaled to the range.
void ShowRangeScript(Creature* creature, const char* name, float range, bool show)
{
    AnimationScript* script = creature->GetAnimationScript(name, true);
    if (script == nullptr)
        return;
    // A stopped script has nothing left to advance; one never played would
    // fire its events from an update and leave a ring nobody stops.
    creature->StopAnimationScript(name);
    // The old ring is already stopped here, so a range that is not shown also clears the ring of
    // the action queued before.
    if (!show)
        return;
    script->SetParticleScale(range);
    creature->PlayAnimationScript(script, 1.0f);
    // Started a tenth of a second in, so that the circle is on the ground in
    // the frame of the click rather than the next.
    script->Update(0.1f);
}
} // namespace

void Client::StartPacket(unsigned char type)
{
    mPacket.Reset(type);
}

// Adds up frame times and sends the destination at most once per interval. With frames of 0.02 the
// timer reads 0.02, 0.04, 0.06, so the third call may send. The timer restarts only after a send,
// so a new destination that follows a quiet spell goes out on the next call.
void Client::SendSetDesiredPosition(float frameTime)
{
    mDesiredPositionTimer += frameTime;
    Creature* creature = Own();
    if (creature == nullptr)
        return;
    // The last waypoint stays in the list, hence the test for more than one. Distance is taken on
    // x and z only, so height does not matter: an offset of 0.6 and 0.7 gives 0.85 and moves on to
    // the next waypoint, while 0.8 and 0.7 gives 1.13 and does not.
    if (mWaypoints.size() > 1)
    {
        const float dx = creature->mPosition.x - mWaypoints[0].x;
        const float dz = creature->mPosition.z - mWaypoints[0].z;
        if (dx * dx + dz * dz < 1.0f)
        {
            mDestination = mWaypoints[1];
            mWaypoints.erase(mWaypoints.begin());
        }
    }
    if (!(mDesiredPositionTimer > 0.05f))
        return;
    const bool unchanged = mDestination.x == mLastSentDestination.x && mDestination.y == mLastSentDestination.y &&
                           mDestination.z == mLastSentDestination.z;
    // SendSetTarget and SendStopCharacter write the zero vector to mean no destination, so it must
    // not go out as a place to walk to.
    const bool none = mDestination.x == 0.0f && mDestination.y == 0.0f && mDestination.z == 0.0f;
    if (unchanged || none)
        return;
    SetDesiredPositionMessage message;
    message.mId = OwnId();
    message.mDestination = mDestination;
    message.mFlag = mDestinationPathFinding ? 1 : 0;
    message.Write(mPacket);
    Send(mPacket);
    // Remembered so that the same point is not sent again on every interval.
    mLastSentDestination = mDestination;
    mDesiredPositionTimer = 0.0f;
}

// Updates the local destination first, even when the target message itself turns out to be
// unnecessary.
void Client::SendSetTarget(WorldObject* target, bool engage)
{
    Creature* creature = Own();
    if (creature == nullptr)
        return;
    if (target != nullptr)
    {
        mDestination = target->GetPosition();
        // Marking the target's position as already sent keeps SendSetDesiredPosition from
        // following up with a plain move to the same point.
        mLastSentDestination = mDestination;
    }
    else
    {
        mDestination = Vector3(0.0f, 0.0f, 0.0f);
    }
    // Nothing is sent when the creature already has this target with the same engage flag. Neither
    // field is set here, so a repeated call sends again until they change elsewhere.
    if (creature->mTarget.Get() == target && creature->mAttackTarget == engage)
        return;
    SetTargetMessage message;
    message.mId = OwnId();
    // Id 0 stands for no target.
    message.mTarget = target != nullptr ? target->mWorldId.GetValue() : 0;
    message.mFlag = engage ? 1 : 0;
    message.Write(mPacket);
    Send(mPacket);
}

// Sets the order on the local creature and shows its range rings before the message is sent, so
// the player sees the result of the click without waiting for an answer.
void Client::SendQueueAction(Action* action)
{
    Creature* creature = Own();
    if (creature == nullptr || action == nullptr)
        return;
    creature->SetOrder(action);
    if (gSettings.mShowCastingRangeIndicator)
    {
        const float range = action->GetRange();
        const bool onSelf = action->mTargetKind == TARGET_SELF;
        // Both limits are exclusive: a range of 25 shows the ring, while 3 or 40 only stops the
        // old one.
        ShowRangeScript(creature, "Range", range, range > 3.0f && range < 33.0f && !onSelf);
        const float minimum = action->mMinRange;
        // Unlike the outer ring, the inner one has no lower limit of 3, so a minimum range of 1 is
        // shown.
        ShowRangeScript(creature, "MinRange", minimum,
                        minimum > 0.0f && minimum < 33.0f && !onSelf &&
                            !String::TextEqualsNoCase(TextOrEmpty(action->GetName()), "Shadowstep"));
    }
    QueueActionMessage message;
    message.mId = OwnId();
    message.mHash = NameHash(action);
    message.Write(mPacket);
    Send(mPacket);
}

// Takes back what SendQueueAction set up locally. The rings are stopped whatever the indicator
// setting says now, since it may have been on when the action was queued.
void Client::SendUnQueueAction()
{
    Creature* creature = Own();
    if (creature == nullptr)
        return;
    IdMessage{OwnId()}.Write(mPacket, PACKET_UNQUEUE_ACTION);
    Send(mPacket);
    creature->StopAnimationScript("MinRange");
    creature->StopAnimationScript("Range");
    creature->ClearOrder();
}

void Client::SendSetQueuedActionTarget(const ActionTarget& target)
{
    if (Own() == nullptr)
        return;
    SetQueuedActionTargetMessage message;
    message.mId = OwnId();
    message.mKind = uint8_t(target.mKind);
    // A creature is tried before an object, and either one is sent by its world id. Position and
    // radius then keep the message's defaults.
    if (target.GetCreature() != nullptr)
    {
        message.mTarget = target.GetCreature()->mWorldId.GetValue();
    }
    else if (target.GetObject() != nullptr)
    {
        message.mTarget = target.GetObject()->mWorldId.GetValue();
    }
    else
    {
        // The server reads a place only with the area kind.
        message.mKind = TARGET_AREA;
        message.mPosition = target.mPosition;
        message.mRadius = target.mRadius;
    }
    message.Write(mPacket);
    Send(mPacket);
}

// A null text is sent as an empty one, as it is in SendSay, SendEmote and SendWhisper.
void Client::SendTeamSay(const char* text)
{
    if (Own() == nullptr)
        return;
    IdTextMessage{OwnId(), TextOrEmpty(text)}.Write(mPacket, PACKET_TEAM_SAY);
    Send(mPacket);
}

void Client::SendSay(const char* text)
{
    if (Own() == nullptr)
        return;
    IdTextMessage{OwnId(), TextOrEmpty(text)}.Write(mPacket, PACKET_SAY);
    Send(mPacket);
}

// Depends on mPlayer and not on a creature, because the ids it sends come from the player record
// and the settings.
void Client::SendJoin()
{
    if (mPlayer == nullptr)
        return;
    DrawStatusFrame(Language::Translate("game.ui.requestingToJoin"), nullptr);
    JoinMessage message;
    message.mPlayerId = mPlayer->mPlayerId;
    const char* character = gSettings.mPlayerCharacterFile;
    // Reads the leading decimal digits only: "1042.xml" gives 1042. A setting with no number at
    // its start gives 0, the same as no setting.
    message.mCharacterId = character != nullptr ? uint32_t(strtoul(character, nullptr, 10)) : 0;
    message.mSessionKey = mPlayer->mSessionKey;
    message.Write(mPacket);
    Send(mPacket);
    // Join and level-loaded flush the batch themselves; the other senders here leave that to later
    // code.
    FlushBatch();
}

// Works for whichever creature is passed, not just the player's own, so the caller chooses whose
// appearance is sent.
void Client::SendSetEquipment(Creature* creature)
{
    if (creature == nullptr)
        return;
    mPacket.Reset(PACKET_SET_EQUIPMENT);
    WriteCreatureAppearance(creature, &mPacket);
    Send(mPacket);
}

void Client::SendTerminateAction(Action* action)
{
    if (Own() == nullptr || action == nullptr)
        return;
    TerminateActionMessage message;
    message.mId = OwnId();
    message.mHash = NameHash(action);
    // Only the low 16 bits travel: instance 65537 is sent as 1.
    message.mInstance = uint16_t(action->mInstanceId & 0xFFFF);
    message.Write(mPacket);
    Send(mPacket);
}

void Client::SendChangeWeaponSet()
{
    Creature* creature = Own();
    // A dead creature, or one whose mRemovedTime is anything but exactly -1, sends nothing.
    if (creature == nullptr || creature->mState == STATE_DEAD || creature->mRemovedTime != -1.0f)
        return;
    IdMessage{OwnId()}.Write(mPacket, PACKET_CHANGE_WEAPON_SET);
    Send(mPacket);
}

// Carries neither an id nor a creature check, so it can be sent before the player has a creature.
// SendChatLine works the same way.
void Client::SendOptionChosen(const char* option)
{
    TextMessage{TextOrEmpty(option)}.Write(mPacket, PACKET_OPTION_CHOSEN);
    Send(mPacket);
}

void Client::SendStopCharacter()
{
    if (Own() == nullptr)
        return;
    IdMessage{OwnId()}.Write(mPacket, PACKET_STOP_CHARACTER);
    Send(mPacket);
    // Without this, SendSetDesiredPosition could send the old destination after the stop and set
    // the character walking again.
    mDestination = Vector3(0.0f, 0.0f, 0.0f);
}

void Client::SendEmote(const char* animation)
{
    if (Own() == nullptr)
        return;
    IdTextMessage{OwnId(), TextOrEmpty(animation)}.Write(mPacket, PACKET_EMOTE);
    Send(mPacket);
}

// The packet is its type alone. The creature is only a condition for sending, and its id is not
// included.
void Client::SendChangeTeam()
{
    if (Own() == nullptr)
        return;
    StartPacket(PACKET_CHANGE_TEAM);
    Send(mPacket);
}

void Client::SendChatLine(const char* text)
{
    TextMessage{TextOrEmpty(text)}.Write(mPacket, PACKET_CHAT_LINE);
    Send(mPacket);
}

void Client::SendMapPing(const Vector3& point, uint8_t kind)
{
    if (Own() == nullptr)
        return;
    MapPingMessage message;
    message.mId = OwnId();
    message.mPosition = point;
    message.mKind = kind;
    message.Write(mPacket);
    Send(mPacket);
}

void Client::SendWhisper(const char* text)
{
    if (Own() == nullptr)
        return;
    IdTextMessage{OwnId(), TextOrEmpty(text)}.Write(mPacket, PACKET_WHISPER);
    Send(mPacket);
}

void Client::SendLevelLoaded()
{
    StartPacket(PACKET_LEVEL_LOADED);
    Send(mPacket);
    FlushBatch();
}
