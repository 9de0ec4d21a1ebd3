#include "tools/content/levelSet.h"

#include "platform/graphics/ddsImage.h"
#include "tools/content/contentFiles.h"
#include "tools/content/objectSet.h"
#include "tools/content/textureSet.h"
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ContentLevel
{
namespace
{
using ContentTextures::FractalNoise;
using ContentTextures::LatticeValue;
using ContentTextures::SmoothStep;

// Terrain materials: the tiles of the 3 x 3 atlas. Material 1 is the one
// that carries grass details.
enum Material : uint8_t
{
    kLawn = 0,
    kMeadow = 1,
    kEarth = 2,
    kRock = 3,
    kSand = 4,
    kSnow = 5,
    kMud = 6,
    kPaving = 7,
    kForestFloor = 8,
};

// Music files of the sounds share that are shipped now (update when they
// land; the reference walk fails while music.xml names a missing file).
struct MusicFiles
{
    bool mCalm = false;   // data/audio/music/level_calm_1.ogg
    bool mBattle = false; // data/audio/music/level_battle_1.ogg
};
constexpr MusicFiles kShippedMusic{.mCalm = true, .mBattle = true};

// Monsters of the creature shares that are shipped now (update when they
// land; placing a creature whose file is missing logs an error at load).
struct MonsterFiles
{
    bool mGhoul = false; // data/creatures/monsters/ghoul.xml
    bool mWolf = false;  // data/creatures/monsters/wolf.xml
};
constexpr MonsterFiles kShippedMonsters{.mGhoul = true, .mWolf = true};

constexpr float kBridgeHeight = 1.2f;

// The Deathmatch valley: wolves in the northern woods and ghouls in the
// southern meadows.
LevelDescription Vale()
{
    return {.mName = "vale",
            .mGameVariant = "Deathmatch",
            .mPatches = 16,
            .mSeed = 9000,
            .mRiver = {.mCentre = 64.0f,
                       .mAmplitude1 = 10.0f,
                       .mFrequency1 = 0.06f,
                       .mPhase1 = 0.0f,
                       .mAmplitude2 = 2.0f,
                       .mFrequency2 = 0.17f,
                       .mPhase2 = 1.0f,
                       .mTop = 16,
                       .mBottom = 104,
                       .mHalfWidth = 3.0f,
                       .mSpringRadius = 5.0f,
                       .mLakeRadius = 11.0f},
            .mBridgeRows = {40, 84},
            .mRiverSoundRows = {24.0f, 62.0f, 100.0f},
            .mCamps = {{48, -128, true}, {208, -128, false}},
            .mOutposts = {},
            .mMonsters = {{kShippedMonsters.mWolf, "data/creatures/monsters/wolf.xml", 70, -52, 1.0f},
                          {kShippedMonsters.mWolf, "data/creatures/monsters/wolf.xml", 78, -47, 2.5f},
                          {kShippedMonsters.mGhoul, "data/creatures/monsters/ghoul.xml", 84, -220, 0.5f},
                          {kShippedMonsters.mGhoul, "data/creatures/monsters/ghoul.xml", 178, -198, 3.5f}}};
}

// The Domination valley: the river bends like an S between the camps, three
// bridges cross it, and six outposts stand on its banks: a plain one by
// each end of the middle bridge and the gods' two on each bank, one north
// and one south. Turned half round the middle of the map, the valley falls
// on itself: the river's waves are odd about its middle row, and bridges and
// outposts come in pairs the turn swaps, so that each team has as far to go
// to everything as the other (the gods of a pair differ in their gifts, not
// in their distances).
constexpr float kCrossingMiddleRow = 64.0f;
constexpr float kCrossingFrequency1 = 0.04f;
constexpr float kCrossingFrequency2 = 0.11f;
constexpr float kPi = 3.14159265f;

LevelDescription Crossing()
{
    return {.mName = "crossing",
            .mGameVariant = "Domination",
            .mPatches = 16,
            .mSeed = 7000,
            .mRiver = {.mCentre = 64.0f,
                       .mAmplitude1 = 11.0f,
                       .mFrequency1 = kCrossingFrequency1,
                       .mPhase1 = kPi - kCrossingMiddleRow * kCrossingFrequency1,
                       .mAmplitude2 = 2.5f,
                       .mFrequency2 = kCrossingFrequency2,
                       .mPhase2 = 2.0f * kPi - kCrossingMiddleRow * kCrossingFrequency2,
                       .mTop = 14,
                       .mBottom = 108,
                       .mHalfWidth = 3.0f,
                       .mSpringRadius = 4.0f,
                       .mLakeRadius = 9.0f},
            .mBridgeRows = {32, kCrossingMiddleRow, 96},
            .mRiverSoundRows = {43.0f, 85.0f},
            .mCamps = {{48, -128, true}, {208, -128, false}},
            .mOutposts = {{"data/objects/outpost.cmp", kCrossingMiddleRow, -26, 14},
                          {"data/objects/outpost.cmp", kCrossingMiddleRow, 26, -14},
                          {"data/objects/outpostOshtar.cmp", 43, -34},
                          {"data/objects/outpostThamra.cmp", 43, 34},
                          {"data/objects/outpostVulmek.cmp", 85, -34},
                          {"data/objects/outpostSelAurin.cmp", 85, 34}},
            .mMonsters = {}};
}
// The RelicConquest valley: a river like the crossing's, on the course its
// shrines were placed by, with two relic shrines on each bank, north and
// south, a plain outpost by each end of the middle bridge to conquer, and
// four drop points in front of each camp.
LevelDescription Shrines()
{
    LevelDescription d = Crossing();
    d.mName = "shrines";
    d.mGameVariant = "RelicConquest";
    d.mSeed = 5000;
    d.mRiver = {.mCentre = 64.0f,
                .mAmplitude1 = 11.0f,
                .mFrequency1 = 0.04f,
                .mPhase1 = 0.58f,
                .mAmplitude2 = 2.5f,
                .mFrequency2 = 0.11f,
                .mPhase2 = 1.3f,
                .mTop = 14,
                .mBottom = 108,
                .mHalfWidth = 3.0f,
                .mSpringRadius = 4.0f,
                .mLakeRadius = 9.0f};
    d.mBridgeRows = {26, 60, 94};
    d.mRiverSoundRows = {43.0f, 77.0f};
    d.mOutposts = {{"data/objects/outpost.cmp", 60, -26, 14}, {"data/objects/outpost.cmp", 60, 26, -14}};
    d.mSites = {
        {"data/objects/shrineRelicSpawn.cmp", 115, -80},     {"data/objects/shrineRelicSpawn.cmp", 171, -80},
        {"data/objects/shrineRelicSpawn.cmp", 77, -176},     {"data/objects/shrineRelicSpawn.cmp", 133, -176},
        {"data/objects/shrineRelicDropLight.cmp", 64, -114}, {"data/objects/shrineRelicDropLight.cmp", 64, -123},
        {"data/objects/shrineRelicDropLight.cmp", 64, -132}, {"data/objects/shrineRelicDropLight.cmp", 64, -141},
        {"data/objects/shrineRelicDropDark.cmp", 192, -114}, {"data/objects/shrineRelicDropDark.cmp", 192, -123},
        {"data/objects/shrineRelicDropDark.cmp", 192, -132}, {"data/objects/shrineRelicDropDark.cmp", 192, -141}};
    return d;
}

// The RelicConquest mode's settings: the shrines' and drop points' file
// suffixes of the levels above, the times, and one relic of each kind.
std::string RelicConquestSettingsXml()
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<!-- Relics unlock one after another at the shrines (objects whose file ends
     with spawnPointFileNameSuffix) and are captured at the drop points of
     the carrier's team. Times are seconds. -->
<relicConquest spawnPointFileNameSuffix="RelicSpawn.cmp"
	dropPointPickupTime="4" spawnPointPickupTime="3" droppedPickupTime="1.5"
	roundTimeLimit="1200" extendTimeLimit="60" respawnTime="10" spawnGroupConquestTime="8"
	firstRelicUnlockTime="20" nextRelicUnlockTime="60" startTime="10" inactivityKickTime="180">
	<team name="Light" dropPointFileNameSuffix="RelicDropLight.cmp"/>
	<team name="Dark" dropPointFileNameSuffix="RelicDropDark.cmp"/>
	<captureBonuses attackRatingBonusPercent="0.1" defenceRatingBonusPercent="0.1"/>
	<carrierBonuses movementSpeedBonusPercent="-0.15" healthRegenerationBonusPercent="0.5"/>
	<relic name="Earth Relic" animationScriptName="CarryEarthRelic" captureBonusDuration="60"
		compoundObjectFileName="data/objects/relics/earth.cmp"
		droppedCompoundObjectFileName="data/objects/relics/earthDropped.cmp"
		capturedCompoundObjectFileName="data/objects/relics/earthCaptured.cmp">
		<carrierEffect id="Earthquake" quakeIntervalMin="12" quakeIntervalMax="20" quakeDuration="4" range="12"
			slowPercentMin="0.2" slowPercentMax="0.5" nukeIntervalMin="1" nukeIntervalMax="2"
			nukeRangeMin="0" nukeRangeMax="8" nukeKnockdownRange="3" nukeKnockdownDuration="1.5"/>
	</relic>
	<relic name="Fire Relic" animationScriptName="CarryFireRelic" captureBonusDuration="60"
		compoundObjectFileName="data/objects/relics/fire.cmp"
		droppedCompoundObjectFileName="data/objects/relics/fireDropped.cmp"
		capturedCompoundObjectFileName="data/objects/relics/fireCaptured.cmp">
		<carrierEffect id="Burning" damage="0" damageOnMove="2" areaMinDamage="1" areaMaxDamage="4" range="8"/>
	</relic>
	<relic name="Shock Relic" animationScriptName="CarryShockRelic" captureBonusDuration="60"
		compoundObjectFileName="data/objects/relics/shock.cmp"
		droppedCompoundObjectFileName="data/objects/relics/shockDropped.cmp"
		capturedCompoundObjectFileName="data/objects/relics/shockCaptured.cmp">
		<carrierEffect id="StunPulse" pulseMinInterval="8" pulseMaxInterval="14" stunMinDuration="0.5"
			stunMaxDuration="2" percentStunChance="0.6" range="10"/>
	</relic>
	<relic name="Summoning Relic" animationScriptName="CarrySummoningRelic" captureBonusDuration="60"
		compoundObjectFileName="data/objects/relics/summoning.cmp"
		droppedCompoundObjectFileName="data/objects/relics/summoningDropped.cmp"
		capturedCompoundObjectFileName="data/objects/relics/summoningCaptured.cmp">
		<carrierEffect id="Summoning" summoningIntervalMin="15" summoningIntervalMax="25" summoningRangeMin="3"
			summoningRangeMax="8" summonCreatureFile="data/creatures/monsters/ghoul.xml"/>
	</relic>
	<relic name="Sympathy Relic" animationScriptName="CarrySympathyRelic" captureBonusDuration="60"
		compoundObjectFileName="data/objects/relics/sympathy.cmp"
		droppedCompoundObjectFileName="data/objects/relics/sympathyDropped.cmp"
		capturedCompoundObjectFileName="data/objects/relics/sympathyCaptured.cmp">
		<carrierEffect id="AbsorbDamage" affectsAllies="true" affectsEnemies="false" percentDamageAbsorbed="0.3"
			range="10"/>
	</relic>
</relicConquest>
)";
}

// The two waiting rooms: a small valley each, one bridge over a short
// brook, a camp per team and nothing to fight over.
LevelDescription WaitingRoom(const char* name, const char* gameVariant, uint32_t seed)
{
    return {.mName = name,
            .mGameVariant = gameVariant,
            .mPatches = 12,
            .mSeed = seed,
            .mRiver = {.mCentre = 48.0f,
                       .mAmplitude1 = 4.0f,
                       .mFrequency1 = 0.07f,
                       .mPhase1 = 0.4f,
                       .mAmplitude2 = 1.0f,
                       .mFrequency2 = 0.19f,
                       .mPhase2 = 0.9f,
                       .mTop = 14,
                       .mBottom = 80,
                       .mHalfWidth = 2.5f,
                       .mSpringRadius = 3.5f,
                       .mLakeRadius = 7.0f},
            .mBridgeRows = {48},
            .mRiverSoundRows = {40.0f},
            .mCamps = {{40, -96, true}, {152, -96, false}},
            .mOutposts = {},
            .mMonsters = {}};
}
// The practice games' levels: the valleys again under other hills, so that
// a practice round against bots is not always the same ground.
LevelDescription Renamed(LevelDescription d, const char* name, uint32_t seed)
{
    d.mName = name;
    d.mSeed = seed;
    return d;
}

} // namespace

std::vector<LevelDescription> Levels()
{
    // The tutorial is played round the Light camp of a waiting room's valley
    // of its own; its mode brings in everything else it needs.
    return {Vale(),
            Crossing(),
            Shrines(),
            WaitingRoom("lobby", "Lobby", 5000),
            WaitingRoom("lounge", "Lounge", 6000),
            WaitingRoom("tutorial", "Tutorial", 4000),
            Renamed(Crossing(), "Fenholt Crossing", 7100),
            Renamed(Shrines(), "Ruins of Oldmere", 5100),
            Renamed(Crossing(), "Marrowbrook", 7300)};
}

float WaterDistance(const River& river, float sx, float sz)
{
    float d = 1e9f;
    if (sz >= river.mTop && sz <= river.mBottom)
        d = std::fabs(sx - river.Centre(sz)) - river.mHalfWidth;
    const float springX = river.Centre(river.mTop);
    d = std::min(d, std::hypot(sx - springX, sz - river.mTop) - river.mSpringRadius);
    d = std::min(d, std::hypot(sx - river.LakeX(), (sz - river.mBottom) * 1.3f) - river.mLakeRadius);
    return d;
}

namespace
{
// Samples from the map's edge.
float EdgeDistance(const LevelDescription& d, float sx, float sz)
{
    return std::min(std::min(sx, sz), std::min(float(d.Size() - 1) - sx, float(d.Size() - 1) - sz));
}

// The bridges, world position of their middle: on the river's centre line
// at their row, in the middle of the walkability cells of that row. The deck
// is narrower than two cells, so a deck along a row of cells keeps the rails
// in the rows beside it; on the cells' edge, the cells of the deck would
// reach past the rails to the banks beside the bridge.
void BridgeCentre(const LevelDescription& d, size_t which, float* x, float* z)
{
    *x = 2.0f * d.mRiver.Centre(d.mBridgeRows[which]);
    *z = -2.0f * d.mBridgeRows[which] - 1.0f;
}
} // namespace

void OutpostPosition(const LevelDescription& d, const Outpost& outpost, float* x, float* z)
{
    *x = 2.0f * d.mRiver.Centre(outpost.mRow) + outpost.mOffset;
    *z = -2.0f * outpost.mRow + outpost.mShiftZ;
}

namespace
{
// An outpost's plinth is walked on; its stone blocks.
constexpr float kOutpostBlockRadius = 3.0f;

// Every placed object, in a fixed order.
std::vector<Placement> Placements(const LevelDescription& d)
{
    const float pi = 3.14159265f;
    std::vector<Placement> list;
    for (const Camp& camp : d.mCamps)
    {
        // Mirror the camp's layout for Dark, so that both face the river.
        const float side = camp.mLight ? 1.0f : -1.0f;
        const float face = camp.mLight ? 0.0f : pi;
        auto at = [&](const char* source, float dx, float dz, float rotation, float block) {
            list.push_back({source, camp.mX + side * dx, camp.mZ + dz, rotation + face, block});
        };
        at(camp.mLight ? "data/objects/bannerLight.cmp" : "data/objects/bannerDark.cmp", -4, 0, 0, 0);
        at("data/objects/house.cmp", -8, 18, pi / 2, 6);
        at("data/objects/house.cmp", -8, -18, pi / 2, 6);
        at("data/objects/watchtower.cmp", 12, 16, 0, 3.5f);
        at("data/objects/campfire.cmp", 6, -8, 0, 0);
        at("data/objects/torch.cmp", 2, 5, 0, 0);
        at("data/objects/torch.cmp", 2, -5, 0, 0);
        at("data/objects/wall.cmp", 22, 6, pi / 2, 5);
        at("data/objects/wall.cmp", 22, -10, pi / 2 + 0.15f, 5);
        at("data/objects/rockMedium.cmp", 16, -20, 0.7f, 2);
        at("data/objects/bush.cmp", -2, 24, 0, 0);
        at("data/objects/bush.cmp", 4, -26, 1.1f, 0);
    }
    for (size_t which = 0; which < d.mBridgeRows.size(); ++which)
    {
        float x, z;
        BridgeCentre(d, which, &x, &z);
        // The deck runs along x; tilt nothing, keep it at the banks' height.
        Placement bridge{"data/objects/bridge.cmp", x, z, 0, 14};
        bridge.mLockedY = kBridgeHeight;
        list.push_back(bridge);
        list.push_back({"data/objects/torch.cmp", x - 14, z + 2.5f, 0, 0});
        list.push_back({"data/objects/torch.cmp", x + 14, z - 2.5f, 0, 0});
    }
    // Running water heard along the river, away from the bridges (which
    // carry their own).
    if (ContentObjects::kShippedSharedFiles.mWaterLoop)
        for (float row : d.mRiverSoundRows)
            list.push_back({"data/objects/riverSound.cmp", 2.0f * d.mRiver.Centre(row), -2.0f * row, 0, 0});
    for (const Outpost& outpost : d.mOutposts)
    {
        float x, z;
        OutpostPosition(d, outpost, &x, &z);
        list.push_back({outpost.mSource, x, z, 0, kOutpostBlockRadius});
    }
    for (const Site& site : d.mSites)
        list.push_back({site.mSource, site.mX, site.mZ, 0, 1.5f});
    // Woods and scattered rocks: candidates on a jittered lattice, kept where
    // the forest noise is dense enough and the ground is free.
    const float worldSize = 2.0f * float(d.Size());
    auto freeGround = [&](float wx, float wz, float clearance)
    {
        const float sx = wx * 0.5f, sz = -wz * 0.5f;
        if (EdgeDistance(d, sx, sz) < 14 || WaterDistance(d.mRiver, sx, sz) < 4)
            return false;
        for (const Placement& p : list)
            if (std::hypot(p.mX - wx, p.mZ - wz) < std::max(clearance, p.mBlockRadius + 4))
                return false;
        for (size_t which = 0; which < d.mBridgeRows.size(); ++which)
        {
            float bx, bz;
            BridgeCentre(d, which, &bx, &bz);
            // Keep the approaches to the bridges and the camps clear.
            for (const Camp& camp : d.mCamps)
            {
                const float vx = bx - camp.mX, vz = bz - camp.mZ;
                const float t = Clamp(((wx - camp.mX) * vx + (wz - camp.mZ) * vz) / (vx * vx + vz * vz), 0, 1);
                if (std::hypot(camp.mX + vx * t - wx, camp.mZ + vz * t - wz) < 7)
                    return false;
            }
        }
        for (const Camp& camp : d.mCamps)
            if (std::hypot(camp.mX - wx, camp.mZ - wz) < 30)
                return false;
        // Room to fight round the outposts.
        for (const Outpost& outpost : d.mOutposts)
        {
            float ox, oz;
            OutpostPosition(d, outpost, &ox, &oz);
            if (std::hypot(ox - wx, oz - wz) < 14)
                return false;
        }
        return true;
    };
    const int lattice = (int(worldSize) - 16) / 10;
    for (int gz = 0; gz < lattice; ++gz)
        for (int gx = 0; gx < lattice; ++gx)
        {
            const float wx = 8.0f + 10.0f * float(gx) + 6.0f * LatticeValue(gx, gz, 1 << 20, d.mSeed + 101);
            const float wz = -8.0f - 10.0f * float(gz) - 6.0f * LatticeValue(gx, gz, 1 << 20, d.mSeed + 102);
            const float forest = FractalNoise(wx / worldSize, -wz / worldSize, 3, 3, d.mSeed + 103);
            const float pick = LatticeValue(gx, gz, 1 << 20, d.mSeed + 104);
            const float turn = 6.2831853f * LatticeValue(gx, gz, 1 << 20, d.mSeed + 105);
            if (forest > 0.56f && freeGround(wx, wz, 5))
                list.push_back({pick < 0.5f ? "data/objects/pine.cmp"
                                : pick > 0.9f && (ContentObjects::kShippedSharedFiles.mLeafFall ||
                                                  ContentObjects::kShippedSharedFiles.mBirds)
                                    ? "data/objects/oakShedding.cmp"
                                    : "data/objects/oak.cmp",
                                wx, wz, turn, 1.5f});
            else if (forest < 0.3f && pick < 0.12f && freeGround(wx, wz, 6))
                list.push_back({pick < 0.04f   ? "data/objects/rockLarge.cmp"
                                : pick < 0.08f ? "data/objects/rockMedium.cmp"
                                               : "data/objects/rockSmall.cmp",
                                wx, wz, turn,
                                pick < 0.04f   ? 3.5f
                                : pick < 0.08f ? 2
                                               : 0});
            else if (pick > 0.93f && freeGround(wx, wz, 4))
                list.push_back({"data/objects/bush.cmp", wx, wz, turn, 0});
        }
    return list;
}

// Paths: from each camp to each bridge end on its side, as world segments.
struct Segment
{
    float x0, z0, x1, z1;
};
std::vector<Segment> Paths(const LevelDescription& d)
{
    std::vector<Segment> paths;
    for (const Camp& camp : d.mCamps)
        for (size_t which = 0; which < d.mBridgeRows.size(); ++which)
        {
            float bx, bz;
            BridgeCentre(d, which, &bx, &bz);
            const float end = bx + (camp.mLight ? -13.0f : 13.0f);
            paths.push_back({camp.mX, camp.mZ, end, bz});
        }
    return paths;
}

float SegmentDistance(const Segment& s, float x, float z)
{
    const float vx = s.x1 - s.x0, vz = s.z1 - s.z0;
    const float t = Clamp(((x - s.x0) * vx + (z - s.z0) * vz) / (vx * vx + vz * vz), 0, 1);
    return std::hypot(s.x0 + vx * t - x, s.z0 + vz * t - z);
}

// Flattens the ground round a world point to the mean height found there,
// fully within inner world units and blending out to outer.
void Flatten(Level& level, float wx, float wz, float inner, float outer, float minimum)
{
    const int size = level.mSize;
    const float cx = wx * 0.5f, cz = -wz * 0.5f;
    const int r = int(std::ceil(outer * 0.5f)) + 1;
    float sum = 0;
    int count = 0;
    for (int sz = int(cz) - r; sz <= int(cz) + r; ++sz)
        for (int sx = int(cx) - r; sx <= int(cx) + r; ++sx)
            if (sx >= 0 && sz >= 0 && sx < size && sz < size && std::hypot(float(sx) - cx, float(sz) - cz) * 2 <= inner)
            {
                sum += level.mHeights[level.Index(sx, sz)];
                ++count;
            }
    const float target = std::max(minimum, count > 0 ? sum / float(count) : minimum);
    for (int sz = int(cz) - r; sz <= int(cz) + r; ++sz)
        for (int sx = int(cx) - r; sx <= int(cx) + r; ++sx)
        {
            if (sx < 0 || sz < 0 || sx >= size || sz >= size)
                continue;
            const float d = std::hypot(float(sx) - cx, float(sz) - cz) * 2;
            const float keep = SmoothStep(inner, outer, d);
            float& h = level.mHeights[level.Index(sx, sz)];
            h = Mix(target, h, keep);
        }
}
} // namespace

// How near a cell's centre may come to a collision box and still be walked
// to. Small: a larger margin would close the ground right by an object that
// the meshes let walkers reach (an outpost's plinth round its stone).
constexpr float kCollisionClearance = 0.15f;

// The collision boxes of the objects that block, as the object tool builds
// them; objects without any give none.
std::vector<CollisionBox> CollisionBoxes(const std::string& source)
{
    if (source == "data/objects/house.cmp")
        return {{0, 0, 4.2f, 3.2f}};
    if (source == "data/objects/watchtower.cmp")
        return {
            {-1.4f, -1.4f, 0.3f, 0.3f}, {1.4f, -1.4f, 0.3f, 0.3f}, {-1.4f, 1.4f, 0.3f, 0.3f}, {1.4f, 1.4f, 0.3f, 0.3f}};
    if (source == "data/objects/wall.cmp")
        return {{0, 0, 4.1f, 0.6f}};
    if (source == "data/objects/rockMedium.cmp")
        return {{0, 0, 1.12f, 1.008f}};
    if (source == "data/objects/rockLarge.cmp")
        return {{0, 0, 2.4f, 2.16f}};
    if (source == "data/objects/oak.cmp" || source == "data/objects/oakShedding.cmp")
        return {{0, 0, 0.45f, 0.45f}};
    if (source == "data/objects/pine.cmp")
        return {{0, 0, 0.385f, 0.385f}};
    if (source.rfind("data/objects/outpost", 0) == 0)
        return {{0, 0, 0.6f, 0.6f}};
    return {};
}

Level MakeLevel(const LevelDescription& d)
{
    Level level;
    const int size = d.Size();
    const River& river = d.mRiver;
    level.mSize = size;
    const size_t n = size_t(size) * size_t(size);
    level.mHeights.assign(n, 0);
    level.mMaterials.assign(n, kMeadow);
    level.mColors.assign(n, 0);
    level.mWalkable.assign(n, 0);
    level.mGrid.assign(n, kOpen);
    level.mPlacements = Placements(d);

    // Rolling ground, the ring of cliffs and the water.
    for (int sz = 0; sz < size; ++sz)
        for (int sx = 0; sx < size; ++sx)
        {
            const float s = float(sx) / float(size), t = float(sz) / float(size);
            float h = 1.6f + 7.0f * (FractalNoise(s, t, 3, 5, d.mSeed + 1) - 0.4f);
            const float water = WaterDistance(river, float(sx), float(sz));
            // Lower, gentler ground towards the water, never below the banks.
            h = Mix(1.0f, std::max(h, 0.9f), SmoothStep(2.0f, 16.0f, water));
            h = Mix(-2.4f, h, SmoothStep(-1.5f, 2.5f, water));
            const float edge = EdgeDistance(d, float(sx), float(sz));
            const float ring = SmoothStep(13.0f, 3.0f, edge);
            h += ring * (20.0f + 12.0f * FractalNoise(s, t, 6, 4, d.mSeed + 11));
            level.mHeights[level.Index(sx, sz)] = h;
        }

    // Building plots, camp squares and the bridges' banks.
    for (const Camp& camp : d.mCamps)
        Flatten(level, camp.mX, camp.mZ, 12, 22, 1.0f);
    for (const Placement& p : level.mPlacements)
        if (p.mBlockRadius >= 3 && std::isnan(p.mLockedY))
            Flatten(level, p.mX, p.mZ, p.mBlockRadius * 1.3f, p.mBlockRadius * 2.2f, 1.0f);
    for (size_t which = 0; which < d.mBridgeRows.size(); ++which)
    {
        float bx, bz;
        BridgeCentre(d, which, &bx, &bz);
        for (float end : {-1.0f, 1.0f})
        {
            // Each end: the bank, flat at the deck's height where the deck
            // meets it.
            const float ex = bx + end * 15.0f;
            const float cx = ex * 0.5f, cz = -bz * 0.5f;
            for (int sz = int(cz) - 6; sz <= int(cz) + 6; ++sz)
                for (int sx = int(cx) - 8; sx <= int(cx) + 8; ++sx)
                {
                    if (sx < 0 || sz < 0 || sx >= size || sz >= size ||
                        WaterDistance(river, float(sx), float(sz)) < 0.5f)
                        continue;
                    const float dx = std::fabs(float(sx) - cx) * 2, dz = std::fabs(float(sz) - cz) * 2;
                    const float keep = std::max(SmoothStep(6, 14, dx), SmoothStep(3, 10, dz));
                    float& h = level.mHeights[level.Index(sx, sz)];
                    h = Mix(kBridgeHeight, h, keep);
                }
        }
    }

    // Materials, tints and walkability.
    const std::vector<Segment> paths = Paths(d);
    std::vector<std::pair<float, float>> outposts;
    for (const Outpost& outpost : d.mOutposts)
    {
        float ox, oz;
        OutpostPosition(d, outpost, &ox, &oz);
        outposts.push_back({ox, oz});
    }
    const float worldSize = 2.0f * float(size);
    for (int sz = 0; sz < size; ++sz)
        for (int sx = 0; sx < size; ++sx)
        {
            const size_t i = level.Index(sx, sz);
            const float h = level.mHeights[i];
            const float slope = level.Slope(sx, sz);
            const float wx = 2.0f * float(sx), wz = -2.0f * float(sz);
            const float s = float(sx) / float(size), t = float(sz) / float(size);
            const float water = WaterDistance(river, float(sx), float(sz));
            const float edge = EdgeDistance(d, float(sx), float(sz));
            float pathDistance = 1e9f;
            for (const Segment& segment : paths)
                pathDistance = std::min(pathDistance, SegmentDistance(segment, wx, wz));
            float campDistance = 1e9f;
            for (const Camp& camp : d.mCamps)
                campDistance = std::min(campDistance, std::hypot(camp.mX - wx, camp.mZ - wz));
            float outpostDistance = 1e9f;
            for (const auto& [ox, oz] : outposts)
                outpostDistance = std::min(outpostDistance, std::hypot(ox - wx, oz - wz));
            const float forest = FractalNoise(wx / worldSize, -wz / worldSize, 3, 3, d.mSeed + 103);
            const float patches = FractalNoise(s, t, 8, 3, d.mSeed + 21);

            uint8_t material = kMeadow;
            if (h < 0.5f)
                material = kSand;
            else if (slope > 0.55f)
                material = kRock;
            else if (h > 24.0f)
                material = kSnow;
            else if (edge < 12)
                material = slope > 0.3f ? kRock : kEarth;
            else if (campDistance < 9)
                material = kPaving;
            else if (outpostDistance < 7)
                material = kEarth;
            else if (pathDistance < 2.2f)
                material = kEarth;
            else if (water < 2.5f)
                material = kMud;
            else if (forest > 0.56f)
                material = kForestFloor;
            else if (patches > 0.62f)
                material = kLawn;
            level.mMaterials[i] = material;
            // Woods and high ground a little darker: greys of the palette's
            // last row (index 0 leaves the ground untinted).
            if (material == kForestFloor)
                level.mColors[i] = uint8_t(15 * 16 + 12);
            else if (material == kRock || material == kSnow)
                level.mColors[i] = uint8_t(15 * 16 + 14);

            const bool wet = h < 0.25f;
            const bool steep = slope > 0.6f || edge < 5;
            level.mWalkable[i] = wet || steep ? 0 : 1;
            level.mGrid[i] = wet || steep ? kBlocked : kOpen;
        }

    // Round every object that blocks, and over the bridges, the object
    // meshes decide; but a path runs from cell centre to cell centre, so a
    // cell whose centre the meshes block (or that a walker could only leave
    // through them) is blocked outright, or path finding would lead walkers
    // into the railings and walls.
    for (const Placement& p : level.mPlacements)
    {
        const float radius = p.mBlockRadius;
        if (radius <= 0)
            continue;
        const bool bridge = !std::isnan(p.mLockedY);
        const std::vector<CollisionBox> boxes = CollisionBoxes(p.mSource);
        const float c = std::cos(p.mRotation), s = std::sin(p.mRotation);
        const float cx = p.mX * 0.5f, cz = -p.mZ * 0.5f;
        const int r = int(std::ceil(radius * 0.5f)) + 1;
        for (int sz = int(cz) - r; sz <= int(cz) + r; ++sz)
            for (int sx = int(cx) - r; sx <= int(cx) + r; ++sx)
            {
                if (sx < 0 || sz < 0 || sx >= size || sz >= size)
                    continue;
                uint8_t& cell = level.mGrid[level.Index(sx, sz)];
                // The cell's centre in the object's frame (the inverse of its
                // yaw).
                const float wx = float(sx) * 2 + 1 - p.mX, wz = -float(sz) * 2 - 1 - p.mZ;
                const float lx = wx * c - wz * s, lz = wx * s + wz * c;
                if (bridge)
                {
                    // The deck and the ground at its ends are the meshes'
                    // to decide; beside the deck, as far as the rails reach
                    // and a cell beyond, the rails stand between the deck and
                    // whatever lies there.
                    if (std::fabs(lz) < kBridgeWalkHalfWidth && std::fabs(lx) <= kBridgeWalkHalfLength + 2.0f)
                        cell = kDeferred;
                    else if (std::fabs(lz) <= kBridgeWalkHalfWidth + 2.0f &&
                             std::fabs(lx) <= kBridgeRailHalfLength + 2.0f)
                        cell = kBlocked;
                    continue;
                }
                const float dx = float(sx) * 2 - p.mX, dz = -float(sz) * 2 - p.mZ;
                if (std::hypot(dx, dz) > radius + 1 || cell == kBlocked)
                    continue;
                bool blocked = false;
                for (const CollisionBox& box : boxes)
                    blocked = blocked || (std::fabs(lx - box.mX) <= box.mHalfX + kCollisionClearance &&
                                          std::fabs(lz - box.mZ) <= box.mHalfZ + kCollisionClearance);
                cell = blocked ? kBlocked : kDeferred;
            }
    }
    return level;
}

namespace
{
std::string FloatText(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%.2f", double(value));
    return text;
}

std::string WorldXml(const LevelDescription& d, const Level& level)
{
    std::string xml = "<world>\n"
                      "\t<settings gameVariant=\"" +
                      std::string(d.mGameVariant) +
                      "\"\n"
                      "\t\tfogColorR=\"176\" fogColorG=\"192\" fogColorB=\"206\" fogStart=\"70\" fogEnd=\"260\"\n"
                      "\t\tambienceR=\"0.42\" ambienceG=\"0.44\" ambienceB=\"0.50\"\n"
                      "\t\tlightColorR=\"0.95\" lightColorG=\"0.90\" lightColorB=\"0.78\"\n"
                      "\t\tnoWater=\"false\" noSkyDome=\"false\" noClouds=\"false\"\n"
                      "\t\tdiffuseTextureName=\"data/textures/hm_totalkit.dds\" "
                      "normalTextureName=\"data/textures/hm_totalkit_bump.dds\"\n"
                      "\t\tspecularTextureName=\"data/textures/hm_totalkit_specular.dds\" />\n\n";
    for (const Placement& p : level.mPlacements)
    {
        const bool locked = !std::isnan(p.mLockedY);
        xml += "\t<object src=\"" + std::string(p.mSource) + "\" positionX=\"" + FloatText(p.mX) + "\" positionY=\"" +
               FloatText(locked ? p.mLockedY : 0.0f) + "\" positionZ=\"" + FloatText(p.mZ) + "\" positionLocked=\"" +
               (locked ? "true" : "false") + "\" rotationX=\"0\" rotationY=\"" + FloatText(p.mRotation) +
               "\" rotationZ=\"0\" />\n";
    }
    xml += "\n";
    // Monsters stand on the ground, once their files are shipped.
    for (const Monster& monster : d.mMonsters)
    {
        if (!monster.mShipped)
            continue;
        const float sx = monster.mX * 0.5f, sz = -monster.mZ * 0.5f;
        const float y = level.HeightAt(sx, sz);
        xml += "\t<creature src=\"" + std::string(monster.mSource) + "\" positionX=\"" + FloatText(monster.mX) +
               "\" positionY=\"" + FloatText(y) + "\" positionZ=\"" + FloatText(monster.mZ) + "\" rotation=\"" +
               FloatText(monster.mRotation) + "\" />\n";
    }
    xml += "</world>\n";
    return xml;
}

// Calm music most of the time, the battle tune now and then, over a
// script of four minutes.
std::string MusicXml()
{
    std::string xml = "<music>\n";
    if (kShippedMusic.mCalm)
        xml += "\t<sound name=\"calm\" src=\"data/audio/music/level_calm_1.ogg\" />\n";
    if (kShippedMusic.mBattle)
        xml += "\t<sound name=\"battle\" src=\"data/audio/music/level_battle_1.ogg\" />\n";
    xml += "\t<script duration=\"240\">\n";
    if (kShippedMusic.mCalm)
        xml += "\t\t<event time=\"5\" name=\"calm\" loop=\"2\" />\n";
    if (kShippedMusic.mBattle)
        xml += "\t\t<event time=\"95\" name=\"battle\" />\n";
    if (kShippedMusic.mCalm)
        xml += "\t\t<event time=\"150\" name=\"calm\" />\n";
    xml += "\t</script>\n</music>\n";
    return xml;
}

// What an object looks like from straight above on the level map: a
// rectangle (half sizes along the object's x and z) or a disc, in a colour.
struct MapFootprint
{
    const char* mSource;
    float mHalfX, mHalfZ; // a disc when mHalfZ is 0
    ContentTextures::Colour mColour;
};

const MapFootprint* FindFootprint(const char* source)
{
    static const MapFootprint footprints[] = {
        {"data/objects/house.cmp", 4.5f, 3.5f, {0.55f, 0.22f, 0.15f, 1}},
        {"data/objects/watchtower.cmp", 2.3f, 2.3f, {0.55f, 0.25f, 0.17f, 1}},
        {"data/objects/wall.cmp", 4.1f, 0.6f, {0.62f, 0.60f, 0.56f, 1}},
        {"data/objects/bridge.cmp", 12.0f, 1.5f, {0.50f, 0.36f, 0.20f, 1}},
        {"data/objects/oak.cmp", 3.0f, 0, {0.16f, 0.32f, 0.10f, 1}},
        {"data/objects/oakShedding.cmp", 3.0f, 0, {0.30f, 0.30f, 0.10f, 1}},
        {"data/objects/pine.cmp", 2.6f, 0, {0.08f, 0.22f, 0.12f, 1}},
        {"data/objects/bush.cmp", 1.2f, 0, {0.20f, 0.38f, 0.12f, 1}},
        {"data/objects/rockSmall.cmp", 0.6f, 0, {0.50f, 0.50f, 0.48f, 1}},
        {"data/objects/rockMedium.cmp", 1.4f, 0, {0.50f, 0.50f, 0.48f, 1}},
        {"data/objects/rockLarge.cmp", 3.0f, 0, {0.52f, 0.52f, 0.50f, 1}},
        {"data/objects/campfire.cmp", 1.2f, 0, {0.35f, 0.30f, 0.28f, 1}},
        {"data/objects/bannerLight.cmp", 1.2f, 0, {0.95f, 0.80f, 0.30f, 1}},
        {"data/objects/bannerDark.cmp", 1.2f, 0, {0.45f, 0.25f, 0.60f, 1}},
        {"data/objects/outpost.cmp", 2.6f, 0, {0.62f, 0.60f, 0.56f, 1}},
        {"data/objects/outpostOshtar.cmp", 2.6f, 0, {0.85f, 0.82f, 0.70f, 1}},
        {"data/objects/outpostThamra.cmp", 2.6f, 0, {0.85f, 0.82f, 0.70f, 1}},
        {"data/objects/outpostVulmek.cmp", 2.6f, 0, {0.85f, 0.82f, 0.70f, 1}},
        {"data/objects/outpostSelAurin.cmp", 2.6f, 0, {0.85f, 0.82f, 0.70f, 1}},
    };
    for (const MapFootprint& footprint : footprints)
        if (std::string(footprint.mSource) == source)
            return &footprint;
    return nullptr;
}

// The level map that the in-game map window shows: one pixel per world
// unit, the ground in its materials' colours lit from the north-west, the
// water by its depth and the objects by their footprints.
ContentTextures::Canvas MapCanvas(const Level& level)
{
    using ContentTextures::Colour;
    using ContentTextures::MixColour;
    const int samples = level.mSize;
    const unsigned size = unsigned(samples) * 2;
    ContentTextures::Canvas map(size, size);
    auto height = [&](float sx, float sz) { return level.HeightAt(sx, sz); };
    for (unsigned py = 0; py < size; ++py)
        for (unsigned px = 0; px < size; ++px)
        {
            // Pixel (px, py) shows world (px, -py): sample (px / 2, py / 2).
            const float sx = (float(px) + 0.5f) * 0.5f, sz = (float(py) + 0.5f) * 0.5f;
            const float h = height(sx, sz);
            const uint8_t material = level.mMaterials[level.Index(std::min(samples - 1, int(sx + 0.5f)),
                                                                  std::min(samples - 1, int(sz + 0.5f)))];
            Colour c =
                ContentTextures::SampleMaterial(material, float(px % 16) / 16.0f, float(py % 16) / 16.0f).mColour;
            // Light from the north-west: brighter where the ground rises
            // towards it.
            const float dx = height(sx + 0.5f, sz) - height(sx - 0.5f, sz),
                        dz = height(sx, sz + 0.5f) - height(sx, sz - 0.5f);
            const float light = Clamp(1.0f - 0.35f * (dx + dz), 0.55f, 1.35f);
            c = ContentTextures::Scale(c, light);
            if (h < 0)
                c = MixColour(MixColour(c, {0.25f, 0.45f, 0.60f, 1}, 0.6f), {0.08f, 0.18f, 0.38f, 1},
                              SmoothStep(0.0f, 2.5f, -h));
            c.a = 1;
            map.At(px, py) = ContentTextures::ToArgb(c);
        }
    for (const Placement& p : level.mPlacements)
    {
        const MapFootprint* footprint = FindFootprint(p.mSource);
        if (footprint == nullptr)
            continue;
        const float reach = std::max(footprint->mHalfX, footprint->mHalfZ) + 1;
        const float c = std::cos(p.mRotation), s = std::sin(p.mRotation);
        for (int py = int(-p.mZ - reach); py <= int(-p.mZ + reach); ++py)
            for (int px = int(p.mX - reach); px <= int(p.mX + reach); ++px)
            {
                if (px < 0 || py < 0 || px >= int(size) || py >= int(size))
                    continue;
                // Into the object's frame (the inverse of its yaw).
                const float wx = float(px) + 0.5f - p.mX, wz = -(float(py) + 0.5f) - p.mZ;
                const float lx = wx * c - wz * s, lz = wx * s + wz * c;
                const bool inside = footprint->mHalfZ == 0
                                        ? std::hypot(lx, lz) <= footprint->mHalfX
                                        : std::fabs(lx) <= footprint->mHalfX && std::fabs(lz) <= footprint->mHalfZ;
                if (inside)
                    map.At(unsigned(px), unsigned(py)) = ContentTextures::ToArgb(footprint->mColour);
            }
    }
    return map;
}

// The files of one level's folder, levels/<name>/, in a fixed order.
void MakeLevelFiles(const LevelDescription& d, std::vector<OutputFile>& files)
{
    const Level level = MakeLevel(d);
    const std::string folder = std::string("levels/") + d.mName + "/";
    const int size = level.mSize;

    Terrain terrain(nullptr);
    terrain.Create(d.mPatches, d.mPatches);
    for (size_t i = 0; i < level.mHeights.size(); ++i)
    {
        terrain.mHeights[i] = int16_t(std::lround(Clamp(level.mHeights[i], -327.0f, 327.0f) * 100.0f));
        terrain.mMaterials[i] = level.mMaterials[i];
        terrain.mColors[i] = level.mColors[i];
        terrain.mWalkable[i] = level.mWalkable[i];
    }
    Array<uint8_t> heightMap;
    terrain.Serialize(heightMap);
    files.push_back(
        {folder + "heightMap.hm", std::vector<uint8_t>(heightMap.GetData(), heightMap.GetData() + heightMap.Size())});

    // The walkability value is the second byte of each four-byte pixel: the
    // green of an A8R8G8B8 image.
    DdsImage walkable;
    walkable.mFormat = TextureFormat::A8R8G8B8;
    walkable.mWidth = uint32_t(size);
    walkable.mHeight = uint32_t(size);
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    for (size_t i = 0; i < level.mGrid.size(); ++i)
    {
        pixels[4 * i + 0] = 0;
        pixels[4 * i + 1] = level.mGrid[i];
        pixels[4 * i + 2] = 0;
        pixels[4 * i + 3] = 255;
    }
    walkable.mLevels.push_back(std::move(pixels));
    files.push_back({folder + "walkable.dds", WriteDds(walkable)});

    files.push_back(ContentTextures::DdsFile(folder + "map.dds", TextureFormat::DXT1, MapCanvas(level), true));

    const std::string world = WorldXml(d, level), music = MusicXml();
    files.push_back({folder + "world.xml", ContentFiles::TextBytes(world)});
    files.push_back({folder + "music.xml", ContentFiles::TextBytes(music)});
}
} // namespace

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    for (const LevelDescription& d : Levels())
        MakeLevelFiles(d, files);
    files.push_back({"system/relicConquestSettings.xml", ContentFiles::TextBytes(RelicConquestSettingsXml())});
    return files;
}
} // namespace ContentLevel
