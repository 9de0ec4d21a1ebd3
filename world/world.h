#pragma once

#include "util/array.h"
#include "util/math/vector3.h"
#include "util/string.h"
#include "world/worldId.h"

#include <cstdint>

class Creature;
class CreatureGrid;
class EffectArea;
class GameMode;
class ServerInterface;
class Team;
class Terrain;
class WalkableGrid;
class Water;
class TerrainPatch;
class WorldObject;
class WorldMusic;

// The sky, fog and light of a level (the world.xml keys that fill it have the
// same names).
struct SkyDomeSettings
{
    SkyDomeSettings();
    ~SkyDomeSettings();
    SkyDomeSettings(const SkyDomeSettings&) = delete;
    SkyDomeSettings& operator=(const SkyDomeSettings&) = delete;

    // 0xAARRGGBB.
    uint32_t mFogColor;
    float mFogStart;
    float mFogEnd;
    bool mNoWater;
    bool mNoSkyDome;
    bool mNoClouds;
    // Owned texts.
    char* mSkyDomeTexture;
    char* mSkyDome;
    // Red, green, blue, alpha.
    float mAmbience[4];
    float mLightColor[4];
};

// One loaded level in memory and the registry of every object that lives in
// it. The same class is the game server's world, the client's world and the
// editor's world, fixed by the mode at construction. The world holds one
// reference on every object it registers and on every team, and runs one
// tick of all of them in a fixed order.
// A sphere for the range queries: radius first, then the centre.
struct Sphere
{
    Sphere() = default;
    Sphere(const Vector3& sphereCentre, float sphereRadius) : radius(sphereRadius), centre(sphereCentre) {}
    float radius = 0.0f;
    Vector3 centre;
};

class World
{
public:
    static constexpr int kServer = 0;
    static constexpr int kClient = 1;
    static constexpr int kEditor = 2;

    explicit World(int mode);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Registers an object: numbers it (server) or gives it a local index
    // (client and editor), takes a reference and files it by type.
    void AddObject(WorldObject* object);
    // Unregisters an object and drops the world's reference; an object that
    // is not registered is left alone.
    void RemoveObject(WorldObject* object);
    // Null when no registered object has that id; effect areas are never
    // found by id.
    WorldObject* GetObject(WorldId id);
    Creature* FindCreatureByName(const char* name);
    // The team of exactly this name, created when there is none yet.
    Team* GetTeam(const char* name);
    // What a server world tells the clients through; null on client and
    // editor worlds.
    ServerInterface* GetServer() const { return mServer; }
    void SetServer(ServerInterface* server) { mServer = server; }
    // The world time as hh:mm:ss.mmm, appended.
    void GetTimeText(String& out) const;

    // One tick: the time, every creature, effect area and object, the
    // removals, then the game mode.
    void Update(float dt);

    // Fills the world from levels/<levelName>/: the terrain, world.xml's
    // settings, objects and (server and editor) creatures, the walkability
    // grid and, in client and editor worlds, the terrain graphics and the
    // sky. The callback, when given, is called between the stages and per
    // placed object. False when the level name is refused or the terrain
    // does not load; a missing world.xml loads an empty level.
    typedef void (*LoadCallback)(World* world);
    bool Load(const char* levelName, LoadCallback callback);
    // Writes the terrain file and world.xml of the loaded level; false when
    // either cannot be written.
    bool SaveWorldXml();
    // The world.xml text of the world as it is now.
    void BuildWorldXml(String& out) const;
    // Level names are folder names under levels/: letters, digits, blanks,
    // '_', '-' and '.', not starting with '.'. Anything else could reach
    // outside the levels folder when the editor saves.
    static bool IsValidLevelName(const char* name);

    // Files an object into the terrain patches its box covers (and those
    // its shadow falls on), and widens those patches' boxes to hold it.
    void UpdateObjectPatches(WorldObject* object);

    // The ground height: the terrain or a walkable mesh above it, whichever
    // is higher; -100000 off the terrain with no mesh below, 0 without any
    // terrain.
    float GetHeight(const Vector3& point);
    // Whether a creature may stand there: the walkable grid's 0 and 255
    // decide first, then the collision and walkable meshes of the objects
    // there, then the terrain's walkable layer.
    bool IsWalkable(const Vector3& point);
    // The creatures whose radius reaches into the sphere on x and z, dead
    // ones included, of the named team (any case) when one is given. The
    // answer is mCreatureResults, refilled by every call.
    Array<Creature*>& GetCreaturesInRange(const Sphere& sphere, const char* teamName);
    // What the segment from start to end hits first: the terrain (which
    // shortens the segment), then the collision and walkable meshes of the
    // objects filed in the patches the segment spans. hit is replaced only
    // by nearer hits, so the caller starts it at a far point.
    bool RayCast(const Vector3& start, Vector3 end, Vector3* hit);
    // The effect areas that reach the sphere, measured in three dimensions
    // with the product of the two radii, whose value is at least the minimum
    // and, when both name one, of the same team (exact case). The answer is
    // mEffectAreaResults, refilled by every call.
    Array<EffectArea*>& GetEffectsInRange(const Sphere& sphere, float minimumValue, const char* teamName);
    // Every creature walk goes through here: pushes the target aside around
    // other creatures in the way, then walks there or, when that is not
    // walkable, to the first walkable of ten candidates of the same length
    // swept from -72 to +90 degrees. kMoved, kBlocked (nothing moved) or
    // kUnchanged (already there, or the way is taken).
    static constexpr int kMoved = 1;
    static constexpr int kBlocked = 2;
    static constexpr int kUnchanged = 3;
    int MoveCreature(Creature* creature, Vector3 target, float timeStep);

    Array<EffectArea*> mEffectAreaResults;
    Array<Creature*> mCreatureResults;
    // The grid's candidates for the query that is running.
    Array<Creature*> mCreatureCandidates;
    // Work list of UpdateObjectPatches: the patches whose boxes to widen.
    Array<TerrainPatch*> mDirtyPatches;
    Array<Team*> mTeams;
    GameMode* mGameMode;
    uint32_t mWorldIdCounter;
    uint32_t mLocalIndexCounter;
    int mMode;
    char* mLevelName;
    char* mGameVariant;
    Array<WorldObject*> mObjects;
    Array<WorldObject*> mPendingRemovals;
    Array<WorldObject*> mMapIconObjects;
    Array<WorldObject*> mInteractiveObjects;
    Array<WorldObject*> mEffectAreas;
    Array<Creature*> mCreatures;
    // Owned: mCreatures filed by position while a tick runs (see
    // CreatureGrid). Held by pointer, so that the grid's header reaches only
    // the code that asks it.
    CreatureGrid* mCreatureGrid;
    Vector3 mLightDirection;
    Vector3 mLightPosition;
    ServerInterface* mServer;
    bool mLoading;
    float mObjectsLoadTime;
    float mMusicLoadTime;
    float mTerrainLoadTime;
    uint64_t mFrameCounter;
    double mTime;
    double mRawTime;
    float mTimeStep;
    SkyDomeSettings mSkyDome;
    uint32_t mProfileCounters[5];
    // Owned; null until a level is loaded.
    Terrain* mTerrain;
    WalkableGrid* mWalkableGrid;
    // Owned; only client worlds of a network game with music switched on
    // have one, and only while the level has a music.xml.
    WorldMusic* mMusic;
    // Owned; the water plane of client and editor worlds (null on servers).
    Water* mWater = nullptr;

private:
    // The unknown-type warning names ids that come from the network: it is
    // written at most this often per world, so a client cannot flood the log.
    static constexpr unsigned kMaxUnknownIdWarnings = 16;
    unsigned mUnknownIdWarnings;
};
