#pragma once

class Action;
class CompoundObject;
class Creature;
class GameEventLog;
class MapWindowInterface;
class NetPacket;
class NetPlayer;
class Team;
class World;
struct Vector3;

// The rules of the match played in one world. The same class runs on the
// server's world, where it keeps the match state, and on the clients'
// worlds, where it shows its overlay and reads the mode's messages. The world
// owns its mode and deletes it first of all when it ends.
class GameMode
{
public:
    GameMode(World* world, const char* name) : mWorld(world), mGameLog(nullptr), mName(name) {}
    // Owns nothing: each mode writes and deletes its own log and windows.
    virtual ~GameMode() = default;
    GameMode(const GameMode&) = delete;
    GameMode& operator=(const GameMode&) = delete;

    // The rules for one tick; the world calls it last in its update.
    virtual void Update(float dt) = 0;
    virtual void OnPlayerJoin(Creature* creature) = 0;
    virtual void OnPlayerLeave(Creature* creature) = 0;
    virtual void OnCreatureKilled(Creature* victim, Creature* killer, Action* action) = 0;
    // False refuses the action's start.
    virtual bool CanUseAction(Creature* creature, Action* action) = 0;
    // A player asks to end an action; false keeps it running.
    virtual bool OnTerminateAction(Creature* creature, Action* action);
    virtual void OnCreatureRevived(Creature* creature, Creature* reviver) = 0;
    // False refuses the interaction.
    virtual bool StartInteraction(Creature* creature, CompoundObject* object);
    // False stops the interruption altogether.
    virtual bool CancelInteraction(Creature* creature);
    virtual void GetStartingPosition(Creature* creature, Vector3* position, float* rotation) = 0;
    // Game-mode messages (the sub-type in the packet's type byte), option
    // choices and chat lines; the sender is null on the client.
    virtual void HandlePacket(NetPlayer* sender, NetPacket* packet) = 0;
    virtual void ShowOverlay() = 0;
    virtual void HideOverlay() = 0;
    virtual void DrawMapMarkers(MapWindowInterface* mapWindow);
    // A team that is ahead weighs more when players are placed in teams.
    virtual bool IsTeamAhead(Team* team);

    World* mWorld;
    // The match's event log on a server world; null on clients.
    GameEventLog* mGameLog;
    // "Deathmatch", "Domination", "Lobby", "Lounge", "RelicConquest" or
    // "Tutorial"; other code compares it.
    const char* mName;
};
