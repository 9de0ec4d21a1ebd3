#include "client/gameInput.h"

#include "app/application.h"
#include "creatures/creature.h"
#include "creatures/creatureModel.h"
#include "creatures/team.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingFile.h"
#include "platform/storage/storage.h"
#include "support/scratchGameFolder.h"
#include "world/compoundObject.h"
#include "world/compoundObjectPart.h"
#include "world/globalState.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace
{
// Creatures standing along the z axis of a world without terrain, and a
// ray from the camera at the origin looking down +z.
class Picking : public testing::Test
{
protected:
    void SetUp() override { gGlobalState.playerCharacter = nullptr; }
    Creature* Add(float z, float radius = 0.5f, float x = 0.0f)
    {
        Creature* creature = new Creature(&mWorld);
        creature->SetPosition(Vector3(x, 0.0f, z));
        creature->mAttributes[ATTRIBUTE_HEIGHT] = 2.0f;
        creature->mAttributes[ATTRIBUTE_RADIUS] = radius;
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }
    Creature* Pick(const Vector3* limit, float x = 0.0f)
    {
        Ray ray;
        ray.mOrigin = Vector3(x, 1.0f, 0.0f);
        ray.mDirection = Vector3(0.0f, 0.0f, 1.0f);
        return PickObjectUnderRay(&mWorld, ray, limit, nullptr, ray.mOrigin, ray.mDirection);
    }
    World mWorld{World::kClient};
};
} // namespace

TEST_F(Picking, TheNearestCreatureUnderTheRayBeforeTheGroundIsPicked)
{
    Creature* far = Add(20.0f);
    Creature* nearer = Add(10.0f);
    EXPECT_EQ(Pick(nullptr), nearer) << "nearest first, whatever the list's order";
    EXPECT_EQ(Pick(nullptr, 3.0f), nullptr) << "a ray beside every creature picks none";
    const Vector3 ground(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(Pick(&ground), nullptr) << "creatures behind the ground the ray hits do not count";
    const Vector3 between(0.0f, 0.0f, 15.0f);
    EXPECT_EQ(Pick(&between), nearer);
    nearer->mRemovedTime = 1.0f;
    EXPECT_EQ(Pick(nullptr), far) << "a removed creature is not picked";
}

TEST(WalkablePoint, GroundThatIsNeverWalkableGivesNoPoint)
{
    World world(World::kClient);
    Vector3 point(1, 2, 3);
    EXPECT_FALSE(FindWalkablePoint(&world, Vector3(0, 0, 0), Vector3(60, 0, 0), &point));
    EXPECT_FALSE(FindWalkablePoint(&world, Vector3(0, 0, 0), Vector3(0, 0, 0), &point)) << "a click on the creature";
    EXPECT_FLOAT_EQ(point.x, 1.0f) << "untouched";
}

// The most precise hit wins over the nearest: a creature the ray meets only
// in the box stretched along its movement loses to one it meets squarely.
TEST_F(Picking, APreciseHitWinsOverANearerMovementBoxHit)
{
    gApplication.mLastFrameTime = 0.02f;
    // Beside the ray, running across it: its standing box misses, the box
    // stretched behind its movement does not.
    Creature* running = Add(10.0f, 0.5f, 0.8f);
    running->mLastRenderedPosition = Vector3(0.3f, 0.0f, 10.0f);
    EXPECT_EQ(PickLevelOf(running, Ray{Vector3(0, 1, 0), Vector3(0, 0, 1)}, 0.02f), unsigned(kPickMovementBox));
    EXPECT_EQ(Pick(nullptr), running) << "a movement box alone is a hit";
    Creature* standing = Add(20.0f);
    EXPECT_EQ(Pick(nullptr), standing) << "the farther square hit wins";
    running->mLastRenderedPosition = Vector3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(PickLevelOf(running, Ray{Vector3(0, 1, 0), Vector3(0, 0, 1)}, 0.02f), unsigned(kPickNone))
        << "a creature never drawn has no movement";
}

namespace
{
// A model of two bones: a root at the feet and a bone one unit up, whose
// box reaches from 0.75 to 2.25 above the ground, 0.25 to either side.
void GiveTwoBoneModel(Creature* creature)
{
    const std::filesystem::path folder = MakeScratchGameFolder("data/creatures");
    RiggingSkeletonData skeleton;
    skeleton.mBones.push_back({"Root", -1, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1)});
    skeleton.mBones.push_back({"Upper", 0, Vector3(0, 1, 0), Quaternion(0, 0, 0, 1)});
    ASSERT_TRUE(SaveRiggingFile((folder / "data/creatures/pick.skeleton").c_str(), WriteRiggingSkeleton(skeleton)));
    creature->mModel = new CreatureModel();
    ASSERT_TRUE(creature->mModel->LoadBaseSkeleton("data/creatures/pick.skeleton", true));
    creature->mModel->mModel = new Model(creature->mModel);
    GetStorage()->SetRoot("");
}
} // namespace

// Hit levels decide before distance: a bone hit of a farther creature beats
// a nearer creature's standing box, and a ray through the farther one's box
// that misses its bones leaves the nearer one picked.
TEST_F(Picking, ABoneHitWinsOverANearerStandingBoxHit)
{
    gApplication.mLastFrameTime = 0.02f;
    Creature* nearer = Add(10.0f);
    Creature* boned = Add(20.0f);
    GiveTwoBoneModel(boned);
    const struct
    {
        float rayX;
        unsigned bonedLevel;
        bool bonedPicked;
    } rows[] = {
        {0.0f, kPickBone, true},
        {0.2f, kPickBone, true},
        {0.4f, kPickBox, false},
    };
    for (const auto& row : rows)
    {
        const Ray ray{Vector3(row.rayX, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
        EXPECT_EQ(PickLevelOf(nearer, ray, 0.02f), unsigned(kPickBox)) << row.rayX;
        EXPECT_EQ(PickLevelOf(boned, ray, 0.02f), row.bonedLevel) << row.rayX;
        EXPECT_EQ(Pick(nullptr, row.rayX), row.bonedPicked ? boned : nearer) << row.rayX;
    }
}

namespace
{
// An action that takes the target kinds it is given.
class KindAction : public Action
{
public:
    KindAction(std::set<int> kinds, int targetKind = TARGET_ENEMY) : Action("Kinds"), mKinds(std::move(kinds))
    {
        mTargetKind = targetKind;
    }
    Action* Clone() override { return nullptr; }
    bool IsValidTarget(const ActionTarget& target) override { return mKinds.count(target.mKind) != 0; }
    std::set<int> mKinds;
};
// Counted objects end by their last release.
struct Releaser
{
    void operator()(SharedObject* object) const { object->Release(); }
};
using KindActionPointer = std::unique_ptr<KindAction, Releaser>;
KindActionPointer MakeAction(std::set<int> kinds, int targetKind = TARGET_ENEMY)
{
    return KindActionPointer(new KindAction(std::move(kinds), targetKind));
}

class ClickChoices : public testing::Test
{
protected:
    ClickChoices()
    {
        mPlayer = Add(mLight, 0.0f);
        mEnemy = Add(mDark, 10.0f);
        mAlly = Add(mLight, 12.0f);
        mObject = new CompoundObject(&mWorld);
        mContext.mPlayer = mPlayer;
        mContext.mEye = Vector3(0.0f, 0.0f, 0.0f);
        mContext.mGroundPoint = Vector3(0.0f, 0.0f, 30.0f);
    }
    ~ClickChoices() override { mObject->Release(); }
    Creature* Add(Team* team, float z)
    {
        Creature* creature = new Creature(&mWorld);
        creature->SetPosition(Vector3(0.0f, 0.0f, z));
        creature->SetTeam(team);
        mWorld.AddObject(creature);
        creature->Release();
        return creature;
    }
    World mWorld{World::kClient};
    Team* mLight = mWorld.GetTeam("Light");
    Team* mDark = mWorld.GetTeam("Dark");
    Creature* mPlayer;
    Creature* mEnemy;
    Creature* mAlly;
    CompoundObject* mObject;
    ClickContext mContext;
};
} // namespace

// What a select click takes, by what is under the cursor.
TEST_F(ClickChoices, TheClickTakesCreaturesBeforeObjectsAndNothingThroughTheInterface)
{
    const KindActionPointer attackAction = MakeAction({TARGET_ENEMY});
    const KindActionPointer areaAction = MakeAction({TARGET_AREA});
    const KindActionPointer healAction = MakeAction({TARGET_FRIEND, TARGET_SELF}, TARGET_SELF_OR_FRIEND);
    KindAction& attack = *attackAction;
    KindAction& area = *areaAction;
    KindAction& heal = *healAction;
    const struct
    {
        const char* what;
        Action* pending;
        Creature* hovered;
        Creature* friendly;
        bool object;
        bool onInterface;
        ClickChoice::Click click;
        int kind;
        Creature* target;
        int cursor;
    } cases[] = {
        {"an enemy is attacked", nullptr, mEnemy, nullptr, false, false, ClickChoice::kSelect, TARGET_ENEMY, mEnemy, 1},
        // The object lies nearer than the enemy, yet the creature comes first.
        {"a creature before an object", nullptr, mEnemy, nullptr, true, false, ClickChoice::kSelect, TARGET_ENEMY,
         mEnemy, 1},
        {"an object alone is used", nullptr, nullptr, nullptr, true, false, ClickChoice::kUseObject, 0, nullptr, 6},
        {"the interface swallows the click", nullptr, mEnemy, nullptr, true, true, ClickChoice::kNothing, 0, nullptr,
         0},
        {"an ally under the cursor is selected", nullptr, nullptr, mAlly, false, false, ClickChoice::kSelect,
         TARGET_FRIEND, mAlly, 0},
        {"empty ground does nothing", nullptr, nullptr, nullptr, false, false, ClickChoice::kNothing, 0, nullptr, 0},
        {"a skill aims at its enemy", &attack, mEnemy, nullptr, false, false, ClickChoice::kAim, TARGET_ENEMY, mEnemy,
         3},
        {"a place skill aims at the ground", &area, nullptr, nullptr, true, false, ClickChoice::kAim, TARGET_AREA,
         nullptr, 3},
        {"a friend skill on an ally", &heal, mAlly, nullptr, false, false, ClickChoice::kAim, TARGET_FRIEND, mAlly, 4},
        {"a skill with nothing to aim at is dropped", &attack, nullptr, nullptr, false, false, ClickChoice::kUnQueue, 0,
         nullptr, 0},
    };
    for (const auto& c : cases)
    {
        ClickContext context = mContext;
        context.mPending = c.pending;
        context.mCurrent = c.pending != nullptr ? c.pending : &attack;
        context.mHovered = c.hovered;
        context.mFriend = c.friendly;
        context.mObject = c.object ? mObject : nullptr;
        context.mObjectDistanceSq = 4.0f;
        context.mOnInterface = c.onInterface;
        const ClickChoice choice = ChooseClick(context);
        EXPECT_EQ(choice.mClick, c.click) << c.what;
        EXPECT_EQ(choice.mCursorId, c.cursor) << c.what;
        if (c.click == ClickChoice::kSelect || c.click == ClickChoice::kAim)
        {
            EXPECT_EQ(choice.mTarget.mKind, c.kind) << c.what;
            EXPECT_EQ(choice.mTarget.GetCreature(), c.target) << c.what;
        }
    }
}

// The ally keys: 1 is the player's creature, the others the allies in the
// world's order; a number beyond them names nobody.
TEST_F(ClickChoices, AllyKeysCountTheAlliesInTheWorldsOrder)
{
    Creature* second = Add(mLight, 14.0f);
    EXPECT_EQ(AllyOfNumber(&mWorld, mPlayer, 1), mPlayer);
    EXPECT_EQ(AllyOfNumber(&mWorld, mPlayer, 2), mAlly);
    EXPECT_EQ(AllyOfNumber(&mWorld, mPlayer, 3), second);
    EXPECT_EQ(AllyOfNumber(&mWorld, mPlayer, 4), nullptr);
    second->mRemovedTime = 1.0f;
    EXPECT_EQ(AllyOfNumber(&mWorld, mPlayer, 3), nullptr) << "a removed ally is nobody";
}

// A skill waits for its target only while it has none and is not aimed at
// its user.
TEST_F(ClickChoices, OnlyAQueuedSkillWithoutATargetIsPending)
{
    const KindActionPointer boltAction = MakeAction({TARGET_ENEMY});
    const KindActionPointer selfAction = MakeAction({TARGET_SELF}, TARGET_SELF);
    KindAction& bolt = *boltAction;
    KindAction& self = *selfAction;
    EXPECT_EQ(PendingTargetedAction(mPlayer), nullptr);
    mPlayer->mOrderAction = &bolt;
    EXPECT_EQ(PendingTargetedAction(mPlayer), &bolt);
    mPlayer->mOrderTarget.mKind = TARGET_ENEMY;
    mPlayer->mOrderTarget.mCreature = mEnemy;
    EXPECT_EQ(PendingTargetedAction(mPlayer), nullptr) << "aimed already";
    mPlayer->mOrderTarget = ActionTarget();
    mPlayer->mOrderAction = &self;
    EXPECT_EQ(PendingTargetedAction(mPlayer), nullptr);
    mPlayer->mOrderAction = nullptr;
}

namespace
{
CompoundObject* AddUsable(World& world, float z, bool interactive)
{
    auto* object = new CompoundObject(&world);
    object->mPosition = Vector3(0.0f, 0.0f, z);
    auto* part = new CompoundObjectPart(&world);
    part->mOwner = object;
    part->mWorldPosition = object->mPosition;
    part->mIsInteractive = interactive;
    part->mInteractionBoxSize = Vector3(2.0f, 2.0f, 2.0f);
    object->mParts.Add(part);
    // As loading an object with a part for use marks it.
    object->mIsInteractive = interactive;
    world.AddObject(object);
    object->Release();
    return object;
}
} // namespace

// Of the world's usable objects, the nearest under the ray whose use the
// server has not switched off (message 46 clears the flag); parts that are
// not for use, and objects beyond the ground the ray meets, are not picked.
// The client's own creature holds no list of its own objects: the pick must
// not need one.
TEST_F(Picking, TheNearestUsableObjectUnderTheRayIsPicked)
{
    CompoundObject* far = AddUsable(mWorld, 30.0f, true);
    CompoundObject* near = AddUsable(mWorld, 20.0f, true);
    AddUsable(mWorld, 10.0f, false);
    CompoundObject* switchedOff = AddUsable(mWorld, 15.0f, true);
    switchedOff->mInteractionEnabled = false;
    Ray ray;
    ray.mOrigin = Vector3(0.0f, 1.0f, 0.0f);
    ray.mDirection = Vector3(0.0f, 0.0f, 1.0f);
    float distance = 0.0f;
    EXPECT_EQ(PickInteractiveObject(&mWorld, ray, ray.mOrigin, nullptr, &distance), near);
    EXPECT_NEAR(distance, 19.0f * 19.0f, 0.01f) << "to where the ray enters the box";
    near->mInteractionEnabled = false;
    EXPECT_EQ(PickInteractiveObject(&mWorld, ray, ray.mOrigin, nullptr, &distance), far);
    switchedOff->mInteractionEnabled = true;
    EXPECT_EQ(PickInteractiveObject(&mWorld, ray, ray.mOrigin, nullptr, &distance), switchedOff);

    // A hill between the camera and every object: nothing, and the limit's
    // distance.
    const Vector3 hill(0.0f, 1.0f, 8.0f);
    EXPECT_EQ(PickInteractiveObject(&mWorld, ray, ray.mOrigin, &hill, &distance), nullptr);
    EXPECT_NEAR(distance, 64.0f, 0.01f);
    ray.mOrigin.x = 5.0f;
    EXPECT_EQ(PickInteractiveObject(&mWorld, ray, ray.mOrigin, nullptr, &distance), nullptr);
}
