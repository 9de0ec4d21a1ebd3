#pragma once

#include "util/array.h"
#include "util/math/vector3.h"

#include <cstdint>

class CompoundObject;
class CompoundObjectPart;
class Creature;
class GameMode;
class NetPacket;
class NetPlayer;
class Server;
class String;
class World;

// What the team modes share: the spawn markers of a level, where a creature
// is put, who is a human player and how a mode's own messages travel.

// One place a mode puts a creature: the marker's world position and the
// facing (the marker's rotation plus the object's).
struct ModeSpawnPoint
{
    Vector3 position;
    float rotation = 0.0f;
};

// The object's first spawn-group part, or null.
CompoundObjectPart* FindSpawnGroupPart(CompoundObject* object);
// Appends one point per spawn-point part of the object, in part order.
void CollectSpawnPoints(CompoundObject* object, Array<ModeSpawnPoint>& out);
// An index below count drawn from the program's generator; 0 for no count,
// so a team or outpost without points never divides by zero.
unsigned DrawSpawnIndex(unsigned count);

// The game server of a server world; null elsewhere.
Server* GetModeServer(World* world);
// A player's own creature (bots and monsters are not).
bool IsHumanPlayer(const Creature* creature);
// The network player of a player's creature, or null.
NetPlayer* GetCreaturePlayer(const Creature* creature);
// Whether the creature's team is named "Light" (any case); every other
// creature counts as Dark.
bool IsInLightTeam(const Creature* creature);
// The creature of that id in the world, or null.
Creature* FindWorldCreature(World* world, uint32_t worldId);
// The compound object of that id in the world, or null.
CompoundObject* FindWorldObject(World* world, uint32_t worldId);

// Puts the creature at the mode's starting position, alive or dead, with
// full pools, standing still, and tells the clients.
void PlaceCreature(GameMode* mode, Creature* creature, bool alive);
// The spawn script every mode plays.
void PlayOnSpawn(Creature* creature);
// Spawn protection: the creature cannot be hurt for the duration, or until
// it first uses an action when endsOnAction is set.
void GiveSpawnInvulnerability(Creature* creature, float duration, bool endsOnAction);
// Plays a named script on the creature of that id when there is one.
void PlayScriptOn(World* world, uint32_t worldId, const char* script);

// Appends a creature's name for a "%key|name=value%" text: the two
// characters that separate keys and values are replaced, so that a name can
// never end the value or start another parameter.
void AppendNameParameter(String& out, const Creature* creature);

// Starts the server's send packet as a game-mode message of that sub-type.
NetPacket& BeginModeMessage(Server* server, uint8_t subType);
// Sends it, never merged, to one player or (null) to everyone.
void SendModeMessage(Server* server, NetPlayer* player, unsigned flags);

// Whether a received packet was read wholly and without a short read.
bool ReadToEnd(const NetPacket& packet);
