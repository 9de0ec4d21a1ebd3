/*
 * Takes apart the messages the server sends and applies them to the client world, the screens and
 * the interface. HandlePacket records a packet, serves the protocol, disconnect and level messages
 * without a world, and passes the rest on once mWorld exists. The handlers share one shape: read
 * the packet into a message struct, refuse it with a log line when malformed, look up the object
 * by its id, then change it. The order of messages matters: a level load makes the world,
 * creations fill it, and identities and snapshots then name what is in it.
 */
#include "client/client.h"
#include "client/projectileVisual.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/clientText.h"
#include "client/floatingTextOverlay.h"
#include "client/frontEndHooks.h"
#include "client/gameFrameRender.h"
#include "client/hudHooks.h"
#include "client/loadMonitor.h"
#include "client/loadingScreen.h"
#include "client/recording.h"
#include "client/screen.h"
#include "creatures/action.h"
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/effect.h"
#include "creatures/interpolationController.h"
#include "masterserver/characterSummary.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "server/characterApplication.h"
#include "server/gameMode.h"
#include "server/packetType.h"
#include "server/protocolMessages.h"
#include "skills/skillFactories.h"
#include "util/log.h"
#include "util/timer.h"
#include "world/camera.h"
#include "world/compoundObject.h"
#include "world/globalState.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

namespace
{
// 1/255, so a byte from the server becomes a share of a whole: 0 gives 0, 51 gives 0.2 and 255
// gives 1.
constexpr float kFraction = 0.003921569f;
// The client's own protocol number; a server speaking another is left.
constexpr uint32_t kClientProtocolVersion = 6;
// The recorded camera message: type, time, position, quaternion.
constexpr unsigned kRecordedCameraSize = 1 + 4 + 12 + 16;

// Logs the drop under the packet's current type, so a handler has to call it before it changes
// that type with SetType.
void Refuse(const NetPacket& packet, const char* why)
{
    LogDroppedServerMessage(packet.GetType(), why);
}

// Checks the kind of the object before the cast. An object of another kind gives null just as an
// unknown id does, so the callers skip a message that names the wrong sort of object instead of
// using it as a Creature.
Creature* FindCreature(World* world, uint32_t id)
{
    WorldObject* object = world->GetObject(WorldId(id));
    if (object == nullptr || object->mWorldId.GetType() != WorldId::CREATURE)
        return nullptr;
    return static_cast<Creature*>(object);
}

// The same check for the other kind. HandlePlayAnimationScript and HandleStopAnimationScript use
// the two lookups to tell which sort of object an id means.
CompoundObject* FindCompoundObject(World* world, uint32_t id)
{
    WorldObject* object = world->GetObject(WorldId(id));
    if (object == nullptr || object->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
        return nullptr;
    return static_cast<CompoundObject*>(object);
}

// False when a component is NaN or infinite. One NaN in a position would spread through later sums
// and make comparisons such as the distance tests below come out false.
bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// With a maximum of 200 the byte 51 gives 40 and 255 gives 200. The steps are maximum/255 wide, so
// the result only approximates the server's value.
float FromFraction(uint8_t fraction, float maximum)
{
    return float(fraction) * kFraction * maximum;
}

// Null when the creature has another kind of controller or none, so callers test the result.
// HandleCreateCreature installs this kind on the creatures it makes.
InterpolationController* GetInterpolation(Creature* creature)
{
    return dynamic_cast<InterpolationController*>(creature->mController);
}

// Compares paths without regard to case or the direction of slashes: "Objects\Door.xml" equals
// "objects/door.xml". The cast to unsigned char is needed because tolower is undefined for
// negative char values. Null on either side counts as different, even when both are null.
bool SameFileName(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        char x = *a == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(*a)));
        char y = *b == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(*b)));
        if (x != y)
            return false;
    }
    // The loop stopped at the first terminator; the names are equal only if both ended there, so
    // "door" differs from "door2".
    return *a == *b;
}

// A level name from the server becomes a path under levels/: only a plain
// folder name may.
bool IsAcceptableLevelName(const std::string& name)
{
    // A separator or ".." could lead out of levels/, so "forest" goes on to the next test while
    // "../forest", "a/b" and even "a..b" are refused.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
    return World::IsValidLevelName(name.c_str());
}

// Gives an empty text for a creature without a name, so HandleChat can pass the result on without
// a null test.
const char* NameOf(Creature* creature)
{
    return creature->mName != nullptr ? creature->mName : "";
}
} // namespace

namespace
{
// Countdowns are the player's own; another creature's are not shown.
void HandleAddTimer(World* world, NetPacket& packet)
{
    AddTimerMessage message;
    // The end time is checked as well as the length, since a NaN or infinite one would give a
    // countdown that cannot run out.
    if (!message.Read(packet) || !std::isfinite(message.mEndTime))
    {
        Refuse(packet, "malformed timer");
        return;
    }
    Creature* creature = FindCreature(world, message.mId);
    if (creature == nullptr || creature != gGlobalState.playerCharacter)
        return;
    std::string text = Language::Translate(message.mTextKey.c_str());
    text += " ";
    // The hook gets the timer's key, which HandleRemoveTimer passes later to take it away. A
    // missing hook and a hook that returns false are both logged as a drop.
    if (gHudHooks.mAddTimer == nullptr ||
        !gHudHooks.mAddTimer(message.mTimerKey.c_str(), text.c_str(), message.mEndTime))
        Refuse(packet, "no interface timers for it");
}

// A ping of a team mate's player (48): shown on the map unless its player
// is muted or the creature is unknown here.
void HandleMapPing(World* world, NetPacket& packet)
{
    MapPingMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition))
    {
        Refuse(packet, "malformed map ping");
        return;
    }
    Creature* creature = FindCreature(world, message.mId);
    if (creature == nullptr || gClient.IsMuted(creature))
        return;
    if (gHudHooks.mAddMapPing != nullptr)
        gHudHooks.mAddMapPing(creature, message.mPosition.x, message.mPosition.y, message.mPosition.z, message.mKind);
}

// An option button offered (31) or withdrawn (32) by its key; the button
// shows the key's translation.
void HandleOption(NetPacket& packet)
{
    // One handler serves both types: the layout is the same, and the type alone tells whether the
    // button comes or goes.
    const bool add = packet.GetType() == PACKET_ADD_OPTION;
    TextMessage message;
    if (!message.Read(packet) || message.mText.empty())
    {
        Refuse(packet, "malformed option");
        return;
    }
    // The untranslated key names the button in both calls, so a removal does not depend on the
    // language in use.
    if (add && gHudHooks.mAddOptionButton != nullptr)
        gHudHooks.mAddOptionButton(message.mText.c_str(), Language::Translate(message.mText.c_str()));
    else if (!add && gHudHooks.mRemoveOptionButton != nullptr)
        gHudHooks.mRemoveOptionButton(message.mText.c_str());
}

// The timers of the player's own actions: a channel's time or a count of
// charges, shown on the quick slot of the action.
void HandleActionTimer(World* world, NetPacket& packet)
{
    ActionTimerMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "malformed action timer");
        return;
    }
    Creature* creature = FindCreature(world, message.mId);
    if (creature == nullptr || creature != gGlobalState.playerCharacter || gHudHooks.mSetActionTimer == nullptr)
        return;
    float channelTime = 0.0f, channelTimeLeft = 0.0f;
    unsigned count = 0, maximum = 0;
    // This kind carries its full time in thousandths of a second and the rest as a byte fraction
    // of it: total 3000 and remaining 51 give 3.0 and 0.6 seconds. The other kinds carry two
    // counts. The pair that does not apply stays zero in the call.
    if (message.mKind == ActionTimerMessage::kCooldown)
    {
        channelTime = float(message.mTotal) * 0.001f;
        channelTimeLeft = float(message.mRemaining) * 0.003921569f * channelTime;
    }
    else
    {
        count = message.mFirst;
        maximum = message.mSecond;
    }
    gHudHooks.mSetActionTimer(message.mHash, channelTime, channelTimeLeft, count, maximum);
}

// Takes away, by its key, a countdown that HandleAddTimer put up. As there, only a message about
// the player's own creature counts.
void HandleRemoveTimer(World* world, NetPacket& packet)
{
    IdTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(world, message.mId);
    if (creature == nullptr || creature != gGlobalState.playerCharacter)
        return;
    if (gHudHooks.mRemoveTimer != nullptr)
        gHudHooks.mRemoveTimer(message.mText.c_str());
}
} // namespace

void ApplyRecordedCamera(NetPacket& packet)
{
    // mPlayback is tested last because it is read through gCamera; it is also what permits the
    // cast to PlaybackCamera further down.
    if (gGlobalState.clientMode != GlobalState::kPlayback || gSettings.mUseManualPlaybackCamera || gCamera == nullptr ||
        !gCamera->mPlayback)
        return;
    RecordedCameraMessage key;
    // The size has to match exactly, 33 bytes with the type byte, so a longer message is refused
    // as well as a shorter one.
    if (packet.GetSize() != kRecordedCameraSize || !key.Read(packet))
    {
        LogDroppedServerMessage(PACKET_RECORDED_CAMERA, "malformed camera key");
        return;
    }
    static_cast<PlaybackCamera*>(gCamera)->AddKey(
        key.mTime, key.mPosition, Quaternion(key.mRotation[0], key.mRotation[1], key.mRotation[2], key.mRotation[3]));
}

void ApplyCompactState(Creature* creature, uint8_t status, uint8_t health, uint8_t mana, uint8_t stamina)
{
    // The bytes are fractions of the maxima the creature already has, so those must be set
    // beforehand: with a maximum of 300 the byte 51 gives 60. HandleCreaturePools brings new
    // maxima.
    creature->mHealth.current = FromFraction(health, creature->mHealth.maximum);
    creature->mMana.current = FromFraction(mana, creature->mMana.maximum);
    creature->mStamina.current = FromFraction(stamina, creature->mStamina.maximum);
    // The alive bit outranks the moving bit. Status 0x17 means alive, moving, visible and, from
    // the first group, immobilized; status 0x06 means dead in spite of its moving bit. Die runs
    // only on the change, not again for each later status of a dead creature.
    if ((status & 0x01) == 0)
    {
        if (creature->mState != STATE_DEAD)
            creature->Die();
    }
    else if ((status & 0x02) != 0)
    {
        creature->PlayMoveAnimation();
    }
    else
    {
        creature->PlayIdleAnimation();
    }
    // The bit means visible, so the field holds its inverse.
    creature->mInvisible = (status & 0x04) == 0 ? 1 : 0;
    // Bit 0x08 says which four conditions the upper bits hold. The other group keeps its old
    // values, so both are known only after one status byte of each sort.
    if ((status & 0x08) == 0)
    {
        creature->mImmobilized = status & 0x10;
        creature->mSilenced = status & 0x20;
        creature->mExhausted = status & 0x40;
        creature->mDisarmed = status & 0x80;
    }
    else
    {
        creature->mBlinded = status & 0x10;
        creature->mPoisoned = status & 0x20;
        creature->mBleeding = status & 0x40;
        creature->mTargetable = (status & 0x80) != 0;
    }
}

void Client::HandlePacket(NetPacket& packet)
{
    // Whatever arrives is outside input: reads are checked from here on.
    packet.MarkReceived();
    // A recording keeps every message as it came.
    RecordReceivedMessage(packet);
    // These three types are served before the world test: they have to work while no level is
    // loaded, and the level message is what makes the world.
    const unsigned char type = packet.GetType();
    if (type == PACKET_PROTOCOL_VERSION)
    {
        HandleProtocolVersion(packet);
        return;
    }
    if (type == PACKET_DISCONNECT)
    {
        HandleDisconnect(packet);
        return;
    }
    if (type == PACKET_LOAD_LEVEL)
    {
        HandleLoadLevel(packet);
        return;
    }
    // Outside a game the remaining messages have nothing to act on and are dropped without a log
    // line. The handlers reached from here rely on this test and use mWorld without one of their
    // own.
    if (mWorld == nullptr)
        return;
    if (type == PACKET_PLAYER_JOINED)
    {
        HandlePlayerJoined(packet);
        return;
    }
    HandleWorldMessage(packet);
}

// Picks the handler by type. The result says whether the type was known, not whether the message
// was well formed: a refused message still returns true.
bool Client::HandleWorldMessage(NetPacket& packet)
{
    switch (packet.GetType())
    {
    case PACKET_IGNORED:
    {
        // Read only so that a malformed one is reported; its texts are not used.
        TwoTextMessage message;
        if (!message.Read(packet))
            Refuse(packet, "too short");
        return true;
    }
    case PACKET_SET_BASE_ANIMATION_SCRIPT:
        HandleBaseAnimationScript(packet);
        return true;
    case PACKET_SET_ACTION_TIME:
        HandleActionTime(packet);
        return true;
    case PACKET_ASSIGN_OBJECT_ID:
        HandleAssignObjectId(packet);
        return true;
    case PACKET_SET_INTERACTIVITY:
        HandleInteractivity(packet);
        return true;
    case PACKET_GAME_MODE:
        HandleGameMode(packet);
        return true;
    case PACKET_ADD_EFFECT:
        HandleAddEffect(packet);
        return true;
    case PACKET_REMOVE_EFFECT:
        HandleRemoveEffect(packet);
        return true;
    case PACKET_SET_QUEUED_ACTION_TARGET:
        HandleQueuedActionTarget(packet);
        return true;
    case PACKET_UNQUEUE_ACTION:
        HandleUnqueueAction(packet);
        return true;
    case PACKET_CHANGE_WEAPON_SET:
        HandleWeaponSet(packet);
        return true;
    case PACKET_WORLD_SNAPSHOT:
        HandleSnapshot(packet);
        return true;
    case PACKET_SET_TARGET:
        HandleSetTarget(packet);
        return true;
    case PACKET_DESTROY_OBJECT:
        HandleDestroyObject(packet);
        return true;
    case PACKET_CREATE_OBJECT:
        HandleCreateObject(packet);
        return true;
    case PACKET_SYSTEM_MESSAGE:
        HandleSystemMessage(packet);
        return true;
    case PACKET_WHISPER:
    case PACKET_SAY:
    case PACKET_TEAM_SAY:
        HandleChat(packet);
        return true;
    case PACKET_COMBAT_TEXT:
        HandleCombatText(packet);
        return true;
    case PACKET_CREATURE_POOLS:
        HandleCreaturePools(packet);
        return true;
    case PACKET_ACTION_ENDED:
        HandleActionEnded(packet);
        return true;
    case PACKET_SET_COOLDOWN:
        HandleCooldown(packet);
        return true;
    case PACKET_START_ACTION:
        HandleStartAction(packet);
        return true;
    case PACKET_DESTROY_CREATURE:
        HandleDestroyCreature(packet);
        return true;
    case PACKET_CREATURE_STATE:
        HandleCreatureState(packet);
        return true;
    case PACKET_CREATE_CREATURE:
        HandleCreateCreature(packet);
        return true;
    case PACKET_THIS_IS_YOU:
        HandleThisIsYou(packet);
        return true;
    case PACKET_STOP_ANIMATION_SCRIPT:
        HandleStopAnimationScript(packet);
        return true;
    case PACKET_PLAY_ANIMATION_SCRIPT:
        HandlePlayAnimationScript(packet);
        return true;
    case PACKET_ADD_TIMER:
        HandleAddTimer(mWorld, packet);
        return true;
    case PACKET_SPAWN_PROJECTILE:
        HandleSpawnProjectile(mWorld, packet);
        return true;
    case PACKET_REMOVE_TIMER:
        HandleRemoveTimer(mWorld, packet);
        return true;
    case PACKET_ADD_OPTION:
    case PACKET_REMOVE_OPTION:
        HandleOption(packet);
        return true;
    case PACKET_MAP_PING:
        HandleMapPing(mWorld, packet);
        return true;
    case PACKET_RECORDED_CAMERA:
        ApplyRecordedCamera(packet);
        return true;
    case PACKET_ACTION_TIMER:
        HandleActionTimer(mWorld, packet);
        return true;
    default:
        // Nothing else is known.
        return false;
    }
}

// A matching version needs no answer and leaves the session as it is. On a mismatch the connection
// is closed, a status frame tells the player why, and the start screen becomes the pending one.
void Client::HandleProtocolVersion(NetPacket& packet)
{
    ProtocolVersionMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (message.mVersion == kClientProtocolVersion)
        return;
    LogWarning("Client: the server speaks protocol %u, this client %u", message.mVersion, kClientProtocolVersion);
    if (mNet != nullptr)
        mNet->Disconnect();
    DrawStatusFrame(Language::Translate("game.ui.protocolMismatch"), nullptr);
    gPendingScreen = gStartScreen;
}

// Closes the client's side of the connection and chooses what the player sees next. With the
// reconnect flag no screen is chosen, and a reason is only drawn as a status frame. Without the
// flag, a reason leads to the message screen and a missing one to the start screen.
void Client::HandleDisconnect(NetPacket& packet)
{
    DisconnectMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (mNet != nullptr)
        mNet->Disconnect();
    if (message.mReconnect != 0)
    {
        LogInfo("Client Got Disconnect Package from server asking us to reconnect");
        if (message.mHasReason)
        {
            // A copy, since the expansion changes the text in place.
            std::string reason = message.mReason;
            ExpandTranslatedText(reason);
            DrawStatusFrame(reason.c_str(), nullptr);
        }
        return;
    }
    LogInfo("Client Got Disconnect Package from server, NO reconnect");
    // This one reason is a command rather than words for the player: it leads straight to the
    // start screen, as a message without a reason does.
    if (message.mHasReason && message.mReason != "command:returnToStartMenu")
    {
        // A server's text, kept short in the log.
        LogInfo("Server's reason: %.200s", message.mReason.c_str());
        if (gFrontEndHooks.mShowMessage != nullptr)
            gFrontEndHooks.mShowMessage(message.mReason.c_str());
        gPendingScreen = gMessageScreen;
        return;
    }
    gPendingScreen = gStartScreen;
}

// Replaces the running game with a new level. The name is checked before anything is torn down, so
// a malformed request leaves the current game alone. After that the order counts: old game left,
// loading screen up, new world loaded, server told. A failed load ends with mWorld null and the
// start screen pending.
void Client::HandleLoadLevel(NetPacket& packet)
{
    TextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    const std::string name = message.mText;
    if (!IsAcceptableLevelName(name))
    {
        Refuse(packet, "level name outside levels/");
        return;
    }
    // Has to come before mWorld is overwritten below, or the old world would be left without an
    // owner.
    LeaveGameSession();
    ResetDroppedServerMessages();
    LogInfo("Server is requesting that client loads level \"%s\"", name.c_str());
    Timer timer;
    timer.Start();
    ShowLoadingScreen(name.c_str(), nullptr, 0);
    GetLoadMonitor().Begin(name.c_str());

    World* world = new World(World::kClient);
    // Set before Load runs, so code reached from the progress callback already sees the new,
    // half-loaded world through mWorld.
    mWorld = world;
    if (!world->Load(name.c_str(), LoadingProgressCallback))
    {
        {
            // Deletion and reset to null happen under one hold of the lock, so a reader that takes
            // mLock finds either a whole world or none.
            ScopedLock hold(mLock);
            delete mWorld;
            mWorld = nullptr;
        }
        ShowLoadingScreen(name.c_str(), nullptr, 100);
        GetLoadMonitor().EndWith(timer.GetElapsed());
        const std::string line = "Failed to load level " + name;
        LogError("%s", line.c_str());
        DrawStatusFrame(line.c_str(), nullptr);
        gPendingScreen = gStartScreen;
        return;
    }
    // A level without a variant gets no game mode; HandleGameMode then ignores the messages meant
    // for one.
    if (world->mGameVariant != nullptr)
        world->mGameMode = CreateGameMode(world->mGameVariant, world);
    // What was typed and clicked during the load starts anew.
    if (gApplication.mKeyboard != nullptr)
    {
        gApplication.mKeyboard->Update();
        gApplication.mKeyboard->Acquire();
    }
    if (gApplication.mMouse != nullptr)
    {
        gApplication.mMouse->Update();
        gApplication.mMouse->Acquire();
    }

    const float seconds = timer.GetElapsed();
    GetLoadMonitor().EndWith(seconds);
    ShowLoadingScreen(name.c_str(), nullptr, 100);
    // The game, or the playback, is drawn without the front end's backdrop.
    UnloadFrontEndBackground();
    LogInfo("Level \"%s\" was loaded in %f seconds (O: %f, T: %f, M: %f)", name.c_str(), double(seconds),
            double(world->mObjectsLoadTime), double(world->mTerrainLoadTime), double(world->mMusicLoadTime));
    // Reached only after a successful load, when the world and its game mode exist for the
    // messages that follow.
    SendLevelLoaded();
    WarmUpRender(gApplication.mDevice, world);
}

// Builds a creature from its file and enters it into the world in the state the server gave. The
// id must be free and of the creature kind. The file is loaded before the status is applied,
// because the pool bytes are fractions of the maxima the creature has by then.
void Client::HandleCreateCreature(NetPacket& packet)
{
    CreateCreatureMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (mWorld->GetObject(WorldId(message.mId)) != nullptr || WorldId(message.mId).GetType() != WorldId::CREATURE)
    {
        Refuse(packet, "creature id in use or not a creature's");
        return;
    }
    Creature* creature = new Creature(mWorld);
    creature->mWorldId = WorldId(message.mId);
    // The creature is not in the world yet, so on failure giving up the reference from new is all
    // the cleanup needed.
    if (!creature->Load(message.mFile.c_str()))
    {
        LogError("Client: Failed to load creature \"%s\"", message.mFile.c_str());
        creature->Release();
        return;
    }
    creature->SetTeam(mWorld->GetTeam(message.mTeam.c_str()));
    // The packed position supplies x and z; the height is that of the world at this point.
    Vector3 position(message.mPosition.GetX(), 0.0f, message.mPosition.GetZ());
    position.y = mWorld->GetHeight(position);
    creature->SetPosition(position);
    creature->mRotation = message.mPosition.GetRotation();
    // Destination and position are equal, so the new creature has no walk pending.
    creature->mDestination = creature->mPosition;

    // The controller is a plain owning pointer, so the old one is deleted before the interpolating
    // one takes its place. ResetSnapshots gives that one the current time, rotation and position,
    // a starting point for the snapshots to come.
    delete creature->mController;
    InterpolationController* interpolation = new InterpolationController(creature);
    interpolation->ResetSnapshots(float(mWorld->mTime), creature->mRotation, creature->mPosition);
    creature->mController = interpolation;

    mWorld->AddObject(creature);
    creature->mActiveWeaponSet = message.mWeaponSet != 0 ? 1 : 0;
    creature->AttachWeapons(false);
    // Two status bytes, because each carries just one of the two groups of conditions. With 0x17
    // and 0x8F the creature ends up alive, moving, visible, immobilized and targetable. The pool
    // bytes are the same in both calls.
    ApplyCompactState(creature, message.mStatusFirst, message.mHealth, message.mMana, message.mStamina);
    ApplyCompactState(creature, message.mStatusSecond, message.mHealth, message.mMana, message.mStamina);
    // A NaN or infinite lifetime is replaced by -1 and the creature is still made; it does not get
    // the message refused.
    creature->mRemovalCountdown = std::isfinite(message.mLifetime) ? message.mLifetime : -1.0f;
    if (message.mKind == CreateCreatureMessage::kPlayer)
        creature->mIsPlayer = true;
    if (message.mKind == CreateCreatureMessage::kBot)
    {
        // A bot counts as a player too, so code that asks for mIsPlayer treats both alike.
        creature->mIsBot = true;
        creature->mIsPlayer = true;
    }
    if (!message.mName.empty())
    {
        // mName is an owned array: the old one is freed first, and the extra byte holds the
        // terminating zero, which the copy includes. An empty name in the message keeps the name
        // the creature already has.
        delete[] creature->mName;
        creature->mName = new char[message.mName.size() + 1];
        memcpy(creature->mName, message.mName.c_str(), message.mName.size() + 1);
    }
    creature->mExperience = int(message.mExperience);
    creature->Update(0.0001f);
    // Gives up the reference from new; the world has held its own since AddObject.
    creature->Release();
}

// Brings the creatures up to date with one report of the server. A listed creature gets its state
// and a new point for its interpolation; one that is not listed, and not marked as removed, gets
// an unreported point with the same time. Positions are not written to the creature here but
// handed to its controller.
void Client::HandleSnapshot(NetPacket& packet)
{
    WorldSnapshotMessage message;
    if (!message.Read(packet) || !std::isfinite(message.mWorldTime))
    {
        Refuse(packet, "malformed snapshot");
        return;
    }
    float t = message.mWorldTime;
    // Adds half the round trip, with the ping taken in milliseconds: a ping of 80 adds 0.04
    // seconds, roughly the time the snapshot was under way.
    if (mNet != nullptr)
        t += float(mNet->GetPing()) * 0.0005f;
    // Small differences are left alone, so the clock does not jitter with the delay of single
    // packets. With mTime at 10.00 an estimate of 10.05 changes nothing, while 10.10 is stored in
    // mRawTime. mTime itself is not written here.
    if (std::fabs(double(t) - mWorld->mTime) > 0.075)
        mWorld->mRawTime = t;

    // Begins as the list of creatures not marked as removed; reported ones are struck out below,
    // and what is left over was not reported. Being a member, it can reuse its storage from one
    // snapshot to the next.
    mUnchangedCreatures.clear();
    for (unsigned i = 0; i < mWorld->mCreatures.Size(); ++i)
    {
        Creature* creature = mWorld->mCreatures[i];
        if (creature->mRemovedTime == -1.0f)
            mUnchangedCreatures.push_back(creature);
    }
    for (const WorldSnapshotMessage::Entry& entry : message.mEntries)
    {
        Creature* creature = FindCreature(mWorld, entry.mId);
        if (creature == nullptr)
            continue;
        for (size_t i = 0; i < mUnchangedCreatures.size(); ++i)
        {
            if (mUnchangedCreatures[i] == creature)
            {
                mUnchangedCreatures.erase(mUnchangedCreatures.begin() + long(i));
                // Leaves the loop at once, because erase has shifted the elements behind this
                // index.
                break;
            }
        }
        ApplyCompactState(creature, entry.mStatus, entry.mHealth, entry.mMana, entry.mStamina);
        Vector3 position(entry.mPosition.GetX(), 0.0f, entry.mPosition.GetZ());
        position.y = mWorld->GetHeight(position);
        // Stamped with the server's own time, not with the ping-corrected t, so the points of
        // successive snapshots keep the server's spacing.
        if (InterpolationController* interpolation = GetInterpolation(creature))
            interpolation->PushSnapshot(message.mWorldTime, entry.mPosition.GetRotation(), position);
    }
    for (Creature* creature : mUnchangedCreatures)
    {
        if (InterpolationController* interpolation = GetInterpolation(creature))
            interpolation->PushUnreportedSnapshot(message.mWorldTime);
    }
    // Emptied so that no pointers to creatures are kept until the next snapshot, by when some may
    // be gone.
    mUnchangedCreatures.clear();
    // The camera as it saw this snapshot, for the playback.
    RecordCameraKey(message.mWorldTime);
}

// Sets a creature's state outright, with an exact position and real pool values where a snapshot
// has packed ones. It is also the way back from death: a creature that is dead here and alive in
// the message is revived.
void Client::HandleCreatureState(NetPacket& packet)
{
    CreatureStateMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition) || !std::isfinite(message.mRotation))
    {
        Refuse(packet, "malformed creature state");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    // Kept from before the move, so that the distance of a revival can be measured below.
    const Vector3 old = creature->mPosition;
    creature->SetPosition(message.mPosition);
    creature->mRotation = message.mRotation;
    creature->mHealth.current = message.mHealth;
    creature->mStamina.current = message.mStamina;
    creature->mMana.current = message.mMana;
    if (creature->mState != STATE_DEAD)
    {
        creature->SetState(CreatureState(message.mLifeState != 0 ? STATE_DEAD : STATE_ALIVE));
    }
    else if (message.mLifeState == 0)
    {
        // A revival ends what the creature was doing before its death: it stands idle, without a
        // target and without an order.
        creature->SetState(STATE_ALIVE);
        creature->mBaseAnimationState = 2;
        creature->PlayIdleAnimation();
        creature->SetTarget(nullptr, true);
        creature->ClearOrder();
        const Vector3 moved(creature->mPosition.x - old.x, creature->mPosition.y - old.y,
                            creature->mPosition.z - old.z);
        // 100 is ten units squared. A player revived farther away than that, for instance by 8 and
        // 7 units along two axes (113), drops the old destination and direction, which belong to
        // the place left behind. A revival nearby keeps them.
        if (creature == gGlobalState.playerCharacter &&
            moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > 100.0f)
        {
            mDestination = Vector3(0.0f, 0.0f, 0.0f);
            mTravelDirection = Vector3(0.0f, 0.0f, 0.0f);
            gCameraTurnedByPlayer = false;
        }
    }
    // Comes last, when position and rotation have their new values, so that the controller goes on
    // from there and not from older points.
    if (InterpolationController* interpolation = GetInterpolation(creature))
        interpolation->SnapToCreature();
}

// Marks the creature as removed and lets it die; the object itself stays in the world here. The
// time stamp also keeps it off the list of unreported creatures in HandleSnapshot. The player's
// references to it are then cleared: the target, and the player pointer when the creature is the
// player's own.
void Client::HandleDestroyCreature(NetPacket& packet)
{
    IdMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    creature->mRemovedTime = float(mWorld->mTime);
    creature->Die();
    Creature* player = gGlobalState.playerCharacter;
    if (player != nullptr && player->mTarget.Get() == creature)
        player->SetTarget(nullptr, true);
    if (creature == player)
    {
        LogInfo("PlayerCharacter NULL:d due to creature destruction");
        gGlobalState.playerCharacter = nullptr;
    }
}

// Takes new maxima together with the current values as fractions of them: 51 of a new maximum of
// 300 gives 60. The maxima stored here are also what ApplyCompactState scales the bytes of later
// snapshots by.
void Client::HandleCreaturePools(NetPacket& packet)
{
    CreaturePoolsMessage message;
    if (!message.Read(packet) || !std::isfinite(message.mMaxHealth) || !std::isfinite(message.mMaxMana) ||
        !std::isfinite(message.mMaxStamina))
    {
        Refuse(packet, "malformed pools");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    creature->mHealth.maximum = message.mMaxHealth;
    creature->mMana.maximum = message.mMaxMana;
    creature->mStamina.maximum = message.mMaxStamina;
    creature->mHealth.current = FromFraction(message.mHealth, message.mMaxHealth);
    creature->mMana.current = FromFraction(message.mMana, message.mMaxMana);
    creature->mStamina.current = FromFraction(message.mStamina, message.mMaxStamina);
    // A dead creature stays at zero health whatever the byte says.
    if (!creature->IsAlive())
        creature->mHealth.current = 0.0f;
}

// Target 0 clears the target and keeps the creature's attack flag as it was. Other ids are looked
// up without a test of their kind, so an object can be a target as well as a creature.
void Client::HandleSetTarget(NetPacket& packet)
{
    SetTargetMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    if (message.mTarget == 0)
        creature->SetTarget(nullptr, creature->mAttackTarget);
    else
        creature->SetTarget(mWorld->GetObject(WorldId(message.mTarget)), message.mFlag != 0);
}

// The number is reduced to 0 or 1, as in HandleCreateCreature, so 7 selects set 1. The weapons are
// attached after that, so that they go by the new set.
void Client::HandleWeaponSet(NetPacket& packet)
{
    WeaponSetMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    creature->mActiveWeaponSet = message.mWeaponSet != 0 ? 1 : 0;
    creature->AttachWeapons(false);
}

void Client::HandlePlayAnimationScript(NetPacket& packet)
{
    // The id says which of the two layouts follows.
    const unsigned start = packet.GetReadPosition();
    const uint32_t id = packet.ReadUInt32();
    if (packet.HasError())
    {
        Refuse(packet, "too short");
        return;
    }
    // Back to the id, because the message struct chosen below reads the packet from there again.
    packet.SetReadPosition(start);
    if (CompoundObject* object = FindCompoundObject(mWorld, id))
    {
        ObjectAnimationMessage message;
        if (!message.Read(packet) || !std::isfinite(message.mTimeOffset))
        {
            Refuse(packet, "malformed object script");
            return;
        }
        object->StartAnimation(message.mHash, message.mTimeOffset);
        return;
    }
    // An id that means neither an object nor a creature here ends the handler without a log line.
    Creature* creature = FindCreature(mWorld, id);
    if (creature == nullptr)
        return;
    PlayAnimationScriptMessage message;
    if (!message.Read(mWorld, packet) || !Finite(message.mPosition) || !std::isfinite(message.mSpeed) ||
        !std::isfinite(message.mElapsed))
    {
        Refuse(packet, "malformed creature script");
        return;
    }
    // Looked up before the creature is moved, so a script it does not have changes nothing but the
    // log.
    AnimationScript* script = creature->GetAnimationScriptByHash(message.mHash);
    if (script == nullptr)
    {
        LogWarning("Unable to locate animationScript \"%u \" on creature \"%s\"", message.mHash,
                   creature->GetScriptOwnerId());
        return;
    }
    const Vector3 d(creature->mPosition.x - message.mPosition.x, creature->mPosition.y - message.mPosition.y,
                    creature->mPosition.z - message.mPosition.z);
    // 0.25 is half a unit squared. Smaller gaps are left, which spares the creature a jump:
    // offsets of 0.3 and 0.3 along two axes (0.18) stay, while 0.4 and 0.4 (0.32) are corrected.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.25f)
        creature->SetPosition(message.mPosition);
    // The server starts a script only once its previous run has ended there;
    // here that run may still be listed, for the client keeps a script one
    // update past its end and handles several server ticks in one frame. The
    // server's new start wins.
    if (!script->IsStopped() && creature->GetPlayingScripts().Contains(script))
        script->Stop();
    // Set before the start, so that the script has its target from its first moment.
    if (message.mHasTarget)
        script->SetTarget(message.mTarget);
    creature->PlayAnimationScript(script, message.mSpeed);
    // A script that has already run for more than 0.2 on the server is moved forward to that
    // point; after a shorter run it simply plays from its beginning.
    if (message.mElapsed > 0.2f)
        script->SeekTo(message.mElapsed);
}

// The id may mean either kind, and one layout serves both, unlike the message that starts a
// script. An id of neither kind is ignored.
void Client::HandleStopAnimationScript(NetPacket& packet)
{
    StopAnimationMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (Creature* creature = FindCreature(mWorld, message.mId))
        creature->StopAnimationScriptByCrc(message.mHash);
    else if (CompoundObject* object = FindCompoundObject(mWorld, message.mId))
        object->StopAnimation(message.mHash);
}

// Changes which script the creature uses while dead, idle or moving. The three words are compared
// exactly, case included; another word changes nothing and is not logged.
void Client::HandleBaseAnimationScript(NetPacket& packet)
{
    BaseAnimationScriptMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    if (message.mWhich == "Dead")
        creature->SetDeadAnimationScript(message.mScript.c_str());
    else if (message.mWhich == "Idle")
        creature->SetIdleAnimationScript(message.mScript.c_str());
    else if (message.mWhich == "Move")
        creature->SetMoveAnimationScript(message.mScript.c_str());
}

// Replaces the target of the creature's order as a whole. It is built in a fresh ActionTarget, so
// nothing of the former target remains. An area takes a position and a radius; the other kinds
// take a creature, which is null when the id is unknown here.
void Client::HandleQueuedActionTarget(NetPacket& packet)
{
    SetQueuedActionTargetMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition) || !std::isfinite(message.mRadius))
    {
        Refuse(packet, "malformed action target");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    ActionTarget target;
    target.mKind = message.mKind;
    if (message.mKind == TARGET_AREA)
    {
        target.mPosition = message.mPosition;
        target.mRadius = message.mRadius;
    }
    else
    {
        target.mCreature = FindCreature(mWorld, message.mTarget);
    }
    creature->mOrderTarget = target;
}

// Drops the creature's order. For the player's own creature the "Range" script is stopped as well;
// on other creatures it is left alone.
void Client::HandleUnqueueAction(NetPacket& packet)
{
    IdMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    if (creature == gGlobalState.playerCharacter)
        creature->StopAnimationScript("Range");
    creature->ClearOrder();
}

// Puts the creature where the server had it and then starts the action, so that the action begins
// from the server's position rather than the interpolated one. An unknown action ends the handler
// before the creature is moved.
void Client::HandleStartAction(NetPacket& packet)
{
    StartActionMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition) || !std::isfinite(message.mRotation) ||
        !Finite(message.mTargetPosition))
    {
        Refuse(packet, "malformed action start");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    Action* action = creature->GetActionByCrc(message.mHash);
    if (action == nullptr)
        return;
    creature->SetPosition(message.mPosition);
    creature->SetRotation(message.mRotation);
    ActionTarget target;
    target.mKind = message.mTargetKind;
    // The kind decides which fields count: an id for creatures and objects, a place with radius
    // and direction for the rest. With an id that is unknown here the target is null, and the
    // action is started all the same.
    if (StartActionMessage::IsCreatureKind(message.mTargetKind))
    {
        target.mCreature = FindCreature(mWorld, message.mTargetId);
    }
    else if (message.mTargetKind == TARGET_OBJECT)
    {
        target.mObject = FindCompoundObject(mWorld, message.mTargetId);
    }
    else
    {
        target.mPosition = message.mTargetPosition;
        target.mRadius = message.mTargetRadius;
        target.mDirection = message.mTargetRotation;
    }
    // The mask drops the top bit, so the number cannot turn negative as an int: 0x80000005 becomes
    // 5. HandleActionEnded masks in the same way, so start and end of one run carry the same
    // number.
    creature->UseAction(action, target, int(message.mInstance & 0x7FFFFFFF));
}

// The hash names the action and the instance number the single run of it that HandleStartAction
// began, so both are passed on.
void Client::HandleActionEnded(NetPacket& packet)
{
    ActionEndedMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (Creature* creature = FindCreature(mWorld, message.mId))
        creature->StopPlayingActionByCrc(message.mHash, int(message.mInstance & 0x7FFFFFFF));
}

// Sets the cooldowns of several actions in one message. A pair with a NaN or infinite time, or
// with an action the creature does not have, is skipped by itself; the others still apply.
void Client::HandleCooldown(NetPacket& packet)
{
    SetCooldownMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "malformed cooldowns");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    for (const SetCooldownMessage::Pair& pair : message.mPairs)
    {
        if (!std::isfinite(pair.mCooldown))
            continue;
        Action* action = creature->GetActionByCrc(pair.mHash);
        if (action == nullptr)
            continue;
        action->mRemainingCooldown = pair.mCooldown;
        action->mShownCooldown = pair.mCooldown;
        // An action being played is an object apart from the one in the creature's list, so it
        // gets the value too; otherwise the two would disagree.
        if (Action* clone = creature->GetPlayingAction(action->GetName(), -1))
            clone->mRemainingCooldown = pair.mCooldown;
    }
}

// Changes the casting time of the action in the creature's list. Unlike HandleCooldown it leaves a
// copy that is being played as it is.
void Client::HandleActionTime(NetPacket& packet)
{
    SetActionTimeMessage message;
    if (!message.Read(packet) || !std::isfinite(message.mCastingTime))
    {
        Refuse(packet, "malformed action time");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    if (Action* action = creature->GetActionByCrc(message.mHash))
        action->mCastingTime = message.mCastingTime;
}

// Makes an effect by its name, gives it to the creature and tells the interface. When no effect
// can be made for the name, the handler ends quietly and the interface hears nothing.
void Client::HandleAddEffect(NetPacket& packet)
{
    IdTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    Effect* effect = CreateEffect(message.mText.c_str(), creature);
    if (effect == nullptr)
        return;
    creature->AddEffect(effect);
    if (gHudHooks.mAddEffect != nullptr)
        gHudHooks.mAddEffect(creature, message.mText.c_str(), effect->mToolTip.GetText());
    // After the hook, which still reads the tooltip from the effect. This gives up the reference
    // from CreateEffect; the creature keeps the effect.
    effect->Release();
}

void Client::HandleRemoveEffect(NetPacket& packet)
{
    IdTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    if (Effect* effect = creature->GetEffect(message.mText.c_str(), nullptr))
        creature->RemoveEffect(effect);
    // Called even when the creature had no such effect, so the interface can drop its entry in
    // either case.
    if (gHudHooks.mRemoveEffect != nullptr)
        gHudHooks.mRemoveEffect(creature, message.mText.c_str());
}

// Makes an object, or adjusts the one that already has the id. The second case arises, for
// instance, after HandleAssignObjectId has given the id to an object of the level.
void Client::HandleCreateObject(NetPacket& packet)
{
    CreateObjectMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition) || !std::isfinite(message.mRotation))
    {
        Refuse(packet, "malformed object");
        return;
    }
    WorldObject* existing = mWorld->GetObject(WorldId(message.mId));
    if (existing != nullptr)
    {
        CompoundObject* object = FindCompoundObject(mWorld, message.mId);
        // The id is taken, so only an object from the same file passes as the one meant. If
        // another kind or another file holds the id, that object stays unchanged and a warning is
        // logged.
        if (object == nullptr || !SameFileName(object->mFileName, message.mFile.c_str()))
        {
            LogWarning("An object with the server supplied id already exists in the world.");
            return;
        }
        object->mInteractionEnabled = true;
        object->mPositionLocked = true;
        object->mRotation = Vector3(0.0f, message.mRotation, 0.0f);
        object->SetPosition(message.mPosition.x, message.mPosition.y, message.mPosition.z);
        // 255 leaves the object's colour as it is; another value becomes its colour index.
        if (message.mTeam != 255)
            object->mColorIndex = message.mTeam;
        return;
    }
    if (WorldId(message.mId).GetType() != WorldId::COMPOUND_OBJECT)
    {
        Refuse(packet, "object id of another kind");
        return;
    }
    CompoundObject* object = new CompoundObject(mWorld);
    // The world learns of the object only after a successful load, so a failure needs no more than
    // the release.
    if (!object->LoadFile(message.mFile.c_str()))
    {
        object->Release();
        return;
    }
    object->mPositionLocked = true;
    object->mWorldId = WorldId(message.mId);
    object->mRotation = Vector3(0.0f, message.mRotation, 0.0f);
    object->SetPosition(message.mPosition.x, message.mPosition.y, message.mPosition.z);
    if (message.mTeam != 255)
        object->mColorIndex = message.mTeam;
    mWorld->AddObject(object);
    object->Release();
}

void Client::HandleDestroyObject(NetPacket& packet)
{
    IdMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    // Looked up without a test of the kind, so a creature can be removed this way too. It then
    // leaves the world directly, without the death and the time stamp of HandleDestroyCreature.
    WorldObject* object = mWorld->GetObject(WorldId(message.mId));
    if (object == nullptr)
        return;
    // The player's own creature is taken away by its destruction message.
    if (object == gGlobalState.playerCharacter)
        gGlobalState.playerCharacter = nullptr;
    mWorld->RemoveObject(object);
}

// Gives a server id to an object the client already has. The two sides share no id for it yet, so
// it is found by file, place and turn. The first match takes the id and ends the search; without a
// match nothing changes and nothing is logged.
void Client::HandleAssignObjectId(NetPacket& packet)
{
    AssignObjectIdMessage message;
    if (!message.Read(packet) || !Finite(message.mPosition) || !std::isfinite(message.mRotation))
    {
        Refuse(packet, "malformed object id");
        return;
    }
    if (WorldId(message.mId).GetType() != WorldId::COMPOUND_OBJECT || mWorld->GetObject(WorldId(message.mId)))
    {
        Refuse(packet, "object id of another kind or in use");
        return;
    }
    for (unsigned i = 0; i < mWorld->mObjects.Size(); ++i)
    {
        WorldObject* candidate = mWorld->mObjects[i];
        if (candidate->mWorldId.GetType() != WorldId::COMPOUND_OBJECT)
            continue;
        CompoundObject* object = static_cast<CompoundObject*>(candidate);
        const Vector3 d(object->mPosition.x - message.mPosition.x, object->mPosition.y - message.mPosition.y,
                        object->mPosition.z - message.mPosition.z);
        // 0.01 is a tenth of a unit squared: offsets of 0.06 and 0.06 along two axes (0.0072)
        // still match, 0.08 and 0.08 (0.0128) do not. The tolerance allows for small differences
        // between the two sides' numbers.
        if (SameFileName(object->mFileName, message.mFile.c_str()) && d.x * d.x + d.y * d.y + d.z * d.z < 0.01f &&
            std::fabs(object->mRotation.y - message.mRotation) < 0.1f)
        {
            object->mWorldId = WorldId(message.mId);
            return;
        }
    }
}

// Works on world objects of whatever kind; an id unknown here is ignored.
void Client::HandleInteractivity(NetPacket& packet)
{
    InteractivityMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (WorldObject* object = mWorld->GetObject(WorldId(message.mId)))
        object->mInteractionEnabled = message.mInteractive != 0;
}

// Tells the client which creature is its own. That creature must have been created by an earlier
// message, or the identity is refused. Handlers such as HandleAddTimer compare with
// gGlobalState.playerCharacter, so their messages take effect only after this one.
void Client::HandleThisIsYou(NetPacket& packet)
{
    ThisIsYouMessage message;
    if (!message.Read(packet) || !std::isfinite(message.mWorldTime))
    {
        Refuse(packet, "malformed identity");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
    {
        Refuse(packet, "identity names an unknown creature");
        return;
    }
    LogInfo("Client recieved an identity from the server");
    // Both clocks are set outright, whereas HandleSnapshot corrects mRawTime alone, and only past
    // a threshold.
    mWorld->mTime = message.mWorldTime;
    mWorld->mRawTime = message.mWorldTime;
    gGlobalState.playerCharacter = creature;
    creature->mIsPlayer = true;
    CharacterSummary summary;
    // If the text does not parse, the creature is still the player's but keeps the values it was
    // created with.
    if (summary.Parse(message.mCharacterXml.c_str()))
        ApplyCharacterToCreature(summary, creature);
    // A route chosen for a former creature must not steer this one.
    mDestination = Vector3(0.0f, 0.0f, 0.0f);
    mTravelDirection = Vector3(0.0f, 0.0f, 0.0f);
    gCameraTurnedByPlayer = false;
    // Only a network game gets the game camera and the interface here. In a playback gCamera stays
    // as it is, which ApplyRecordedCamera needs for its keys.
    if (gGlobalState.clientMode == GlobalState::kNetworkGame)
    {
        gGlobalState.gameCameraActive = 1;
        // A fresh game camera for every identity, as the game's camera file
        // sets it; the frame turns it on the player's creature.
        delete gCamera;
        gCamera = LoadCamera("system/cameraGame.xml", Vector3(16.0f, 0.0f, -16.0f));
        if (gHudHooks.mCreateGameGUI != nullptr)
            gHudHooks.mCreateGameGUI();
    }
}

// Passes the server's text and colour on as they came; no markup is stripped, unlike the players'
// words in HandleChat.
void Client::HandleSystemMessage(NetPacket& packet)
{
    SystemMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    AddMessage(message.mText.c_str(), message.mColour);
}

// Gives a creature its player's name and announces the arrival. An empty name is stored as an
// empty text, where HandleCreateCreature would keep the old name.
void Client::HandlePlayerJoined(NetPacket& packet)
{
    IdTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    delete[] creature->mName;
    creature->mName = new char[message.mText.size() + 1];
    memcpy(creature->mName, message.mText.c_str(), message.mText.size() + 1);
    creature->mIsPlayer = true;
    // The name is a player's: no markup of its own reaches the join text.
    const std::string text = "%game.join|name=" + StripChatMarkup(message.mText.c_str()) + "%";
    // For the name Bo the text is "%game.join|name=Bo%": a translation key with the name as its
    // argument.
    AddMessage(text.c_str(), 0xFFFFFFFF);
}

// Shows what a player said, provided the speaker is known here and not muted. These tests come
// before the hint and the line, so a dropped message leaves no trace on the screen.
void Client::HandleChat(NetPacket& packet)
{
    IdTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* speaker = FindCreature(mWorld, message.mId);
    if (speaker == nullptr || IsMuted(speaker))
        return;
    // Team words of the other side are not for this player: no line, and no
    // hint on chatting for a line that never shows.
    const unsigned char type = packet.GetType();
    if (type == PACKET_TEAM_SAY &&
        (gGlobalState.playerCharacter == nullptr || !speaker->IsAlly(gGlobalState.playerCharacter)))
        return;
    // The first words from another player bring up the hint on chatting.
    if (gHudHooks.mShowTutorialPopUp != nullptr)
        gHudHooks.mShowTutorialPopUp("Chat", 30.0f);
    // A player's words are shown as typed: no colours, no translation keys.
    const std::string line = StripChatMarkup(NameOf(speaker)) + " : " + StripChatMarkup(message.mText.c_str());
    if (type == PACKET_WHISPER)
    {
        // A whisper does not go through AddMessage: while editing it is written to the message
        // log, in other modes it goes to the interface, and without a hook there it is not shown.
        if (gGlobalState.clientMode == GlobalState::kEditing)
            mMessageLog.Add(line.c_str(), 0xFFEC1CE0);
        else if (gHudHooks.mAddChatLine != nullptr)
            gHudHooks.mAddChatLine(line.c_str(), 5);
        return;
    }
    // Team words get this far only from an ally of the player and are shown in green; words said
    // to all have the other colour.
    AddMessage(line.c_str(), type == PACKET_SAY ? 0xFFFFBB23 : 0xFF00FF00);
}

// Lets a short text float up from a creature, for instance a number or the word for a miss.
// Without an overlay to draw it the text is dropped.
void Client::HandleCombatText(NetPacket& packet)
{
    CombatTextMessage message;
    if (!message.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    Creature* creature = FindCreature(mWorld, message.mId);
    if (creature == nullptr)
        return;
    static const uint32_t kColours[] = {0xFFFFFFFF, 0xFF99201C, 0xFF354D86, 0xFFB38B19};
    // Kinds 0 to 3 index the table. The test keeps a larger number from the server from reading
    // past its end and gives it white instead.
    const uint32_t colour = message.mKind < 4 ? kColours[message.mKind] : 0xFFFFFFFF;
    std::string text = message.mWord;
    // Four known words are replaced by their translation; other text is shown as it was sent. The
    // line break in front of the first two puts them one line lower than the rest.
    if (text == "Blocked" || text == "Interrupted")
        text = std::string("\n") + Language::Translate((text == "Blocked" ? "game.ui.blocked" : "game.ui.interrupted"));
    else if (text == "Miss" || text == "Resisted")
        text = Language::Translate(text == "Miss" ? "game.ui.miss" : "game.ui.resisted");
    if (gFloatingTextOverlay == nullptr)
        return;
    Vector3 position = creature->mPosition;
    // Raised by the creature's height, so that the text starts at its top and not at its position
    // on the ground.
    position.y += creature->mAttributes[ATTRIBUTE_HEIGHT];
    gFloatingTextOverlay->Add(position, 0, colour, text.c_str(), message.mFlag == 1);
}

// Hands the packet on to the level's game mode. The header is read first and the read position
// stays behind it, so the mode goes on with the data that follows. A world without a mode ignores
// the message.
void Client::HandleGameMode(NetPacket& packet)
{
    GameModeHeader header;
    if (!header.Read(packet))
    {
        Refuse(packet, "too short");
        return;
    }
    if (mWorld->mGameMode == nullptr)
        return;
    // The sub-type replaces the outer type, so the mode finds its own message type through
    // GetType. A recording is not affected, because HandlePacket passes the message to it before
    // any handler runs.
    packet.SetType(header.mSubType);
    mWorld->mGameMode->HandlePacket(nullptr, &packet);
}
