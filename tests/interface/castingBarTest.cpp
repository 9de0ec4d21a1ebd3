/*
 * Exercises which action a casting bar picks, the progress it reports and when its cancel button
 * is visible. The first test puts actions straight into a creature's playing list and asks the
 * static ShownAction and Progress, with no bar or manager built. The second makes its creature the
 * global player character and renders through a manager before each look at the button.
 */
#include "interface/guiCastingBar.h"

#include "creatures/action.h"
#include "creatures/creature.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace
{
struct TestAction : Action
{
    explicit TestAction(const char* name) : Action(name) {}
    Action* Clone() override { return new TestAction(GetName()); }
};

// The reference from new stays with the caller, who takes the action out of mPlayingActions and
// then releases it.
Action* Playing(Creature& creature, float castingTime, float elapsed)
{
    Action* action = new TestAction("Cast");
    action->mCastingTime = castingTime;
    action->mElapsed = elapsed;
    creature.mPlayingActions.Add(action);
    return action;
}
} // namespace

// Casts of 0.9 s or less are never shown; a longer one until its casting
// time has passed; of two, the later in the playing list; without a cast,
// the channelled action.
TEST(CastingBar, ShowsTheLastLongCastElseTheChannelledAction)
{
    World world(World::kClient);
    Creature* creature = new Creature(&world);
    world.AddObject(creature);
    // Half of 1.0 s elapsed gives progress 0.5; at exactly 1.0 of 1.0 the cast already counts as
    // over.
    const struct
    {
        float castingTime, elapsed;
        bool shown;
        float progress;
    } cases[] = {{0.9f, 0.1f, false, 0}, {1.0f, 0.5f, true, 0.5f}, {1.0f, 1.0f, false, 0}, {2.0f, 0.0f, true, 0}};
    for (const auto& c : cases)
    {
        Action* action = Playing(*creature, c.castingTime, c.elapsed);
        Action* shown = GUICastingBar::ShownAction(*creature);
        EXPECT_EQ(shown == action, c.shown) << c.castingTime << " " << c.elapsed;
        if (c.shown)
        {
            EXPECT_FLOAT_EQ(GUICastingBar::Progress(*creature, shown), c.progress);
        }
        creature->mPlayingActions.Remove(action);
        action->Release();
    }

    Action* first = Playing(*creature, 3.0f, 1.0f);
    // Progress is 1.5 / 2.0 = 0.75, while the first cast would give 1.0 / 3.0.
    Action* second = Playing(*creature, 2.0f, 1.5f);
    EXPECT_EQ(GUICastingBar::ShownAction(*creature), second);
    EXPECT_FLOAT_EQ(GUICastingBar::Progress(*creature, second), 0.75f);
    for (Action* action : {first, second})
    {
        creature->mPlayingActions.Remove(action);
        action->Release();
    }

    Action* channel = new TestAction("Channel");
    creature->SetChannelingAction(channel);
    EXPECT_EQ(GUICastingBar::ShownAction(*creature), channel);
    // No quick slot shows the channel: nothing to read its time from.
    EXPECT_FLOAT_EQ(GUICastingBar::Progress(*creature, channel), 0.0f);
    creature->SetChannelingAction(nullptr);
    channel->Release();
    EXPECT_EQ(GUICastingBar::ShownAction(*creature), nullptr);
}

// The cancel button is there exactly while an action is shown.
TEST(CastingBar, CancelButtonIsShownOnlyWhileSomethingCasts)
{
    World world(World::kClient);
    Creature* creature = new Creature(&world);
    world.AddObject(creature);
    // The global outlives this test, so its old value is put back at the end.
    Creature* saved = gGlobalState.playerCharacter;
    gGlobalState.playerCharacter = creature;
    GUIManager2 manager;
    GUICastingBar* bar = new GUICastingBar(&manager, "CastingBar", Rect(336, 480, 493, 515), nullptr);
    // The bar is 157 by 35 at (336, 480); the button sits 140 further right and 5 higher, equally
    // wide but 42 high.
    EXPECT_EQ(bar->GetCancelButton()->GetRect(), Rect(476, 475, 633, 517));

    manager.Render(nullptr);
    EXPECT_TRUE(bar->GetCancelButton()->IsHidden());
    Action* action = Playing(*creature, 2.0f, 0.5f);
    manager.Render(nullptr);
    EXPECT_FALSE(bar->GetCancelButton()->IsHidden());
    creature->mPlayingActions.Remove(action);
    action->Release();
    manager.Render(nullptr);
    EXPECT_TRUE(bar->GetCancelButton()->IsHidden());

    // Torn down while the manager and world still exist.
    bar->Destroy();
    bar->Release();
    gGlobalState.playerCharacter = saved;
}
