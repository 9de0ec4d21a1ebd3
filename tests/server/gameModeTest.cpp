/*
 * Checks the answers GameMode gives when a derived class adds no rules, and the names for which
 * CreateGameMode returns null. The first test builds a mode with empty overrides over a bare World
 * and calls the inherited methods with null arguments; the second goes through the factory alone.
 */
#include "server/gameMode.h"

#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
// The least a mode must provide; the base's own answers are what is tested.
class RulelessMode : public GameMode
{
public:
    explicit RulelessMode(World* world) : GameMode(world, "Lounge") {}
    void Update(float) override {}
    void OnPlayerJoin(Creature*) override {}
    void OnPlayerLeave(Creature*) override {}
    void OnCreatureKilled(Creature*, Creature*, Action*) override {}
    // The one override with an answer to give; no test here reads it.
    bool CanUseAction(Creature*, Action*) override { return false; }
    void OnCreatureRevived(Creature*, Creature*) override {}
    void GetStartingPosition(Creature*, Vector3*, float*) override {}
    void HandlePacket(NetPlayer*, NetPacket*) override {}
    void ShowOverlay() override {}
    void HideOverlay() override {}
};
} // namespace

TEST(GameMode, BaseAllowsInteractionsAndTerminationAndNoTeamIsAhead)
{
    World world(World::kEditor);
    RulelessMode mode(&world);
    EXPECT_EQ(mode.mWorld, &world);
    EXPECT_STREQ(mode.mName, "Lounge");
    EXPECT_EQ(mode.mGameLog, nullptr);
    EXPECT_TRUE(mode.StartInteraction(nullptr, nullptr));
    EXPECT_TRUE(mode.CancelInteraction(nullptr));
    EXPECT_TRUE(mode.OnTerminateAction(nullptr, nullptr));
    EXPECT_FALSE(mode.IsTeamAhead(nullptr));
    // Nothing is expected of this call except that it returns when given null.
    mode.DrawMapMarkers(nullptr);
}

TEST(GameMode, FactoryBuildsNothingForNoNameOrAnUnknownName)
{
    World world(World::kServer);
    EXPECT_EQ(CreateGameMode(nullptr, &world), nullptr);
    EXPECT_EQ(CreateGameMode("", &world), nullptr);
    EXPECT_EQ(CreateGameMode("CaptureTheFlag", &world), nullptr);
    // A digit at the end is part of the name, so it must not be ignored when names are matched.
    EXPECT_EQ(CreateGameMode("Deathmatch2", &world), nullptr);
}
