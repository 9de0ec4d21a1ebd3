/*
 * Follows one mouse click from a screen pixel to the server's state. The test has a creature on
 * the server open a NetherGate, waits until the client's world holds the gate object, projects the
 * middle of its interactive box onto the screen and presses the button there. It then looks for
 * the player's creature in the running action's lists. Server objects are reached inside OnServer
 * callbacks, and the player's creature is matched between the two worlds by its id. Each stage
 * needs the one before it, so most checks on the way are ASSERTs that stop the test early.
 */
#include "app/application.h"
#include "client/client.h"
#include "creatures/creature.h"
#include "creatures/skill.h"
#include "platform/graphics/geometry.h"
#include "server/server.h"
#include "skills/skillFactories.h"
#include "skills/witch/netherGate.h"
#include "support/playedGameFixture.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The size given to OpenGame is also the range the projected click point has to fall in, so both
// uses must share these values.
constexpr unsigned kWidth = 400;
constexpr unsigned kHeight = 300;

class NetherGateEntry : public PlayedGameFixture
{
protected:
    // The client is started but has not joined yet; the test connects its mouse and keyboard first
    // and then calls Join itself.
    void SetUp() override
    {
        if (!OpenGame(kWidth, kHeight, "gate_",
                      "<character name=\"Aldric\" className=\"Templar\" experience=\"1200\" rating=\"1500\" />\n"))
            return;
        StartClient();
    }
    void TearDown() override
    {
        if (LeaveGame())
            CloseGame();
    }

    // The gate as the client's world holds it, once the server has sent it.
    static CompoundObject* GateOnClient()
    {
        for (WorldObject* object : gClient.mWorld->mInteractiveObjects)
        {
            // The list holds other kinds of WorldObject too, so the id's type is checked before
            // the static_cast.
            auto* compound =
                object->mWorldId.GetType() == WorldId::COMPOUND_OBJECT ? static_cast<CompoundObject*>(object) : nullptr;
            // strstr needs a non-null string, hence the test before it. It matches anywhere in the
            // path, so the folder in front of the name does not matter.
            if (compound != nullptr && compound->mFileName != nullptr &&
                std::strstr(compound->mFileName, "netherGate.cmp") != nullptr)
                return compound;
        }
        // Null means the gate has not arrived yet; the wait in the test keeps running frames on
        // that answer.
        return nullptr;
    }
};
} // namespace

// A player clicks a Witch's gate where the game draws it: the client picks
// it, its creature walks up and steps in on the server.
TEST_F(NetherGateEntry, APlayerClicksTheGateAndItsCreatureStepsIn)
{
    gApplication.mMouse = &mMouse;
    gApplication.mKeyboard = &mKeyboard;
    Join();
    // Kept as a number because the server's world has its own creature object for the player,
    // which CreatureOnServer looks up by this id.
    const uint32_t playerId = gGlobalState.playerCharacter->mWorldId.GetValue();

    // No gate opens while the mode holds everyone for its start.
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            // Reset on each try, so a player not found on the server, or still held by either
            // counter, leads to another try.
            bool free = false;
            OnServer(
                [&](Server& server)
                {
                    Creature* player = CreatureOnServer(server, playerId);
                    free = player != nullptr && player->mImmobilized == 0 && player->mTurnLocked == 0;
                });
            return free;
        }))
        << "the start never let the player go";

    // An allied Witch beside the player opens a gate on another ally.
    ASSERT_TRUE(OnServer(
        [&](Server& server)
        {
            World* world = server.mWorld;
            Creature* player = CreatureOnServer(server, playerId);
            ASSERT_NE(player, nullptr);
            // Puts a living Witch of the player's team at an offset from the player.
            auto spawn = [&](const Vector3& offset)
            {
                auto* creature = new Creature(world);
                EXPECT_TRUE(creature->Load("data/creatures/witch.xml"));
                Vector3 at = player->mPosition + offset;
                // The ground is measured at the shifted x and z, since it may be higher or lower
                // there than under the player.
                at.y = world->GetHeight(at);
                creature->SetPosition(at);
                // A destination equal to its own place gives the creature nowhere to walk.
                creature->mDestination = at;
                creature->SetTeam(player->mTeam);
                creature->mState = STATE_ALIVE;
                world->AddObject(creature);
                // Gives up the reference from new; the world keeps the creature, so the pointer
                // returned below is borrowed from it.
                creature->Release();
                return creature;
            };
            Creature* witch = spawn(Vector3(3.0f, 0.0f, 0.0f));
            // On the other side of the player, so the ally aimed at stands 3 + 20 = 23 units from
            // the Witch along x.
            Creature* far = spawn(Vector3(-20.0f, 0.0f, 0.0f));
            for (Skill* skill : witch->mSkills)
                if (std::strcmp(skill->GetName(), "NetherGate") == 0)
                    skill->SetLevel(20);
            // The order matters: the skill level first, then the attributes worked out from it,
            // then the mana filled to the new maximum.
            witch->RecalculateAttributes();
            witch->mMana.current = witch->mMana.maximum;
            Action* open = witch->GetAction("NetherGate");
            ASSERT_NE(open, nullptr);
            ActionTarget aim;
            aim.mKind = TARGET_FRIEND;
            aim.mCreature = far;
            aim.mPosition = far->mPosition;
            ASSERT_TRUE(witch->UseAction(open, aim, -1));
        }));

    // The gate stands on the server and reaches the client.
    ASSERT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            bool open = false;
            OnServer(
                [&](Server& server)
                {
                    for (Creature* creature : server.mWorld->mCreatures)
                        if (auto* playing =
                                static_cast<NetherGateAction*>(creature->GetPlayingAction("NetherGate", -1)))
                            if (playing->mGate != nullptr)
                            {
                                // Long enough for a slow machine's frames.
                                playing->mDuration = 600.0f;
                                // Without a drain the Witch's mana cannot run out before that
                                // duration is over.
                                playing->mManaDrain = 0.0f;
                                open = true;
                            }
                });
            // The server has the gate first and the client's copy follows later, so both are
            // required before going on.
            return open && GateOnClient() != nullptr;
        }))
        << "the gate never stood on the client";
    CompoundObject* shown = GateOnClient();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->mInteractionEnabled);

    // The middle of its interactive part, where the client's pick meets it.
    Vector3 middle = shown->mPosition;
    // Without an interactive part the gate's own position is used; with several, the last one
    // decides.
    for (CompoundObjectPart* part : shown->mParts)
        if (part->mIsInteractive)
        {
            BoundingBox box;
            Matrix matrix;
            part->GetInteractionBox(&box, &matrix);
            // The box lies in the part's own space. Corners (-1, 0, -1) and (1, 4, 1), for
            // example, give the centre (0, 2, 0), which the matrix then carries into the world.
            const Vector3 local = (box.min + box.max) * 0.5f;
            Vector3 world;
            Vec3TransformCoord(&world, &local, &matrix);
            middle = world;
        }
    Frames(5);
    Vector3 screen;
    ASSERT_TRUE(Point3DToScreenSpace(gApplication.mDevice, middle, &screen));
    ASSERT_TRUE(screen.x > 0 && screen.x < kWidth && screen.y > 0 && screen.y < kHeight) << "off screen";
    // Cutting off the fraction keeps the point inside the window: 399.6 becomes 399, still below
    // the width of 400.
    gApplication.mMouseX = int(screen.x);
    gApplication.mMouseY = int(screen.y);
    // The client gets frames with the new mouse position before the button goes down, so it can
    // pick what lies under it.
    Frames(2);
    mMouse.OnButton(0, true);
    // One frame has to run while the button is down, or press and release would fall between two
    // frames.
    Frames(1);
    mMouse.OnButton(0, false);

    // On the server the player's creature walks up and steps in.
    bool inside = false;
    EXPECT_TRUE(FramesUntilWithinHangGuard(
        [&]
        {
            OnServer(
                [&](Server& server)
                {
                    Creature* player = CreatureOnServer(server, playerId);
                    for (Creature* creature : server.mWorld->mCreatures)
                        if (auto* playing =
                                static_cast<NetherGateAction*>(creature->GetPlayingAction("NetherGate", -1)))
                        {
                            // Both lists are searched because the creature may have moved on from
                            // entering to carried between two tries. Once found, the flag stays
                            // true, as it lives outside the callback.
                            for (const SmartPointer<Creature>& entering : playing->mEntering)
                                inside = inside || entering.Get() == player;
                            for (const SmartPointer<Creature>& carried : playing->mCarried)
                                inside = inside || carried.Get() == player;
                        }
                });
            return inside;
        }))
        << "the player's creature never stepped into the gate";
}
