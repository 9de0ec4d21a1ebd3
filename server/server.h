#pragma once

#include "platform/net/netPacket.h"
#include "world/serverInterface.h"

#include <cstdint>

class Action;
class ActionTarget;
class CompoundObject;
class AnimationScript;
class Creature;
class Effect;
class NetPlayer;
class NetServerInterface;
class World;
class WorldObject;
struct Vector3;

// One hosted game. Everything the server's world changes that clients must
// see goes out through one sender of this class per kind of change; each
// builds one protocol message in the send packet and hands it to one player
// or to everyone. Small messages to everyone are merged into one batch
// (PACKET_BATCH) when the usePacketMerging setting is on; a message to one
// player flushes the batch first, so that every player receives messages in
// the order the server produced them.
//
// Senders run on the server thread only; the packets are not locked.
class Server : public ServerInterface
{
public:
    Server();
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Delivery.
    // To everyone, merged when it is small enough and there is a world.
    void Broadcast(NetPacket* packet);
    // To one player (flushing the batch first), or to everyone for null.
    void Send(NetPlayer* player, NetPacket* packet);
    // Sends the batch when it holds anything, then empties it.
    void FlushMergePacket();
    void ResetMergePacket();

    // The status byte of the world snapshot and of the creation message. The
    // caller presets bit 3 to ask for the second half of the conditions.
    void WriteCreatureStatus(Creature* creature, uint8_t* status, uint8_t* health, uint8_t* mana, uint8_t* stamina);

    // Senders; a null player means everyone.
    void SendSetTarget(Creature* creature, Creature* target, bool attack) override;
    void SendDestroyCreature(NetPlayer* player, Creature* creature) override;
    void SendCompoundObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash,
                                     float startTime) override;
    void SendStopAnimationScript(NetPlayer* player, Creature* creature, const char* name) override;
    void SendStopObjectAnimation(NetPlayer* player, CompoundObject* object, unsigned scriptHash) override;
    void SendCreateObject(NetPlayer* player, CompoundObject* object) override;
    void BroadcastCreateObject(CompoundObject* object) override;
    void SendDestroyObject(NetPlayer* player, WorldObject* object) override;
    void BroadcastDestroyObject(WorldObject* object) override;
    void SendInteractivity(NetPlayer* player, CompoundObject* object, bool interactive) override;
    void SendAssignObjectId(NetPlayer* player, CompoundObject* object) override;
    // Action and creature senders.
    // To the owner of a player's creature: its queued action is cleared.
    // False (nothing sent) without a connected owner.
    bool SendUnqueueAction(Creature* creature) override;
    // The start of an action: the clone's name hash and instance number, the
    // creature's place and the target.
    void SendStartAction(Creature* creature, Action* action, const ActionTarget& target) override;
    void SendActionEnded(Creature* creature, Action* action) override;
    // One (name hash, cooldown) pair for the action's executor.
    void SendRemainingCooldown(Action* action, float cooldown) override;
    void SendCreaturePools(NetPlayer* player, Creature* creature) override;
    // A floating word over the subject, to the recipient's owner alone;
    // nothing without a connected owner or once the recipient is gone.
    void SendCombatText(Creature* recipient, Creature* subject, uint8_t kind, const char* word, bool flag) override;
    // Tells who may use an object now: the player of a player's creature;
    // else every player creature of the named team (without regard to
    // case); else everyone.
    void SetInteractivity(CompoundObject* object, bool interactive, Creature* creature, const char* teamName) override;
    // Effects as the clients show them, and the base animation scripts
    // ("Dead", "Idle" or "Move"); nothing for a creature being removed, nor
    // for a base script without a name.
    void SendAddEffect(Creature* creature, Effect* effect) override;
    void SendRemoveEffect(Creature* creature, Effect* effect) override;
    void SendBaseAnimationScript(Creature* creature, const char* which, const char* scriptName) override;
    // A creature's script started (or still playing, for a joining player),
    // with the script's target unless that is a bare position; nothing for
    // its base script, which the clients start themselves.
    void SendPlayAnimationScript(NetPlayer* player, Creature* creature, AnimationScript* script, float speed) override;
    // Every living creature's position and status; never merged, and it may
    // be lost on the way.
    void SendWorldSnapshot();
    // The item ids of the creature's equipment slots, to everyone.
    void SendEquipment(Creature* creature) override;

    // Creatures, texts, timers, popups, skill buttons and pings. A null
    // player means everyone; "owner" is the player of a player's creature,
    // and a message for an owner goes to nobody when there is none.
    // A creature appears: both status halves, the pools and, for players
    // and bots, the name.
    void SendCreateCreature(NetPlayer* player, Creature* creature) override;
    void BroadcastTeamSay(Creature* creature, const char* text);
    void BroadcastSay(Creature* creature, const char* text);
    void SendCreatureState(Creature* creature) override;
    // The arrival time is the world time at which the projectile lands.
    void SendProjectile(Creature* source, const ActionTarget& target, float arrivalTime, const char* file) override;
    // A system line (a colour in ARGB) to the owner, one player or everyone.
    void SendCreatureMessage(Creature* creature, uint32_t colour, const char* text) override;
    void SendPlayerMessage(NetPlayer* player, uint32_t colour, const char* text);
    void BroadcastMessage(uint32_t colour, const char* text);
    void SendWeaponSet(Creature* creature, uint32_t weaponSet) override;
    // An option button, by key.
    void SendOpenPopup(NetPlayer* player, const char* key, const char* text);
    void SendClosePopup(NetPlayer* player, const char* key) override;
    // A countdown over a creature that ends at a world time.
    void BroadcastAddTimer(Creature* creature, const char* timerKey, const char* textKey, float endTime);
    void SendRemoveTimer(Creature* creature, const char* timerKey) override;
    // The skill button of the executor's owner: remaining of total seconds,
    // or two counts.
    void SendActionCooldown(Action* action, float remaining, float total) override;
    void SendActionCharges(Action* action, uint16_t first, uint16_t second) override;
    // Stores the casting time on the action and tells the executor's owner.
    void SendActionCastingTime(Action* action, float castingTime) override;
    void SendMapPing(NetPlayer* player, Creature* creature, const Vector3& position, uint8_t kind);
    // To the recipient's owner, in the sender's name.
    void SendWhisper(Creature* recipient, Creature* sender, const char* text);
    // Tells a client to leave, and whether to join again; a null reason is
    // left out of the message.
    void SendDisconnect(NetPlayer* player, bool reconnect, const char* reason);
    // Tells one player to leave for good, with the reason.
    void Kick(NetPlayer* player, const char* reason);

    // The world of the running game (null between games).
    World* mWorld;
    NetServerInterface* mNet;
    NetPacket mSendPacket;
    NetPacket mMergePacket;
    // Alternates 1, 0, 1, ... with every snapshot: which half of the status
    // conditions the snapshot carries.
    uint32_t mSnapshotParity;

private:
    void StartPacket(unsigned char type);
};

// The equipment message's payload: the creature's id, then the item ids of
// the spare slot, boots, bracers, head, torso, left and right weapon of set
// 0, left and right weapon of set 1 (an empty text for an empty slot).
void WriteCreatureAppearance(Creature* creature, NetPacket* packet);
// Reads the nine ids (the caller has read the creature's id) and equips the
// creature's own items of those ids, then re-attaches its weapons (telling
// the clients when it runs on the server). A server takes only what fits:
// weapons in hands, armor on the body, two-handed weapons in both hands,
// nothing in the spare slot. False, with nothing changed, for a short packet.
bool ReadCreatureAppearance(Creature* creature, NetPacket* packet);

// The packed position of the protocol: x and -z in thousandths in 24 bits,
// the rotation plus pi in thousandths in 16 bits. Values outside what the
// fields can hold are clamped to their ends instead of wrapping around.
int32_t PackPositionComponent(float value);
uint16_t PackRotation(float rotation);
// current / maximum x 255; 0 for a pool without a maximum.
uint8_t PackFraction(float current, float maximum);
