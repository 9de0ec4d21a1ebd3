/*
 * Checks how the mixer weighs animations over time and how the result moves the bones. The fixture
 * writes a two-bone skeleton and four short animations to disk and loads them into one BaseModel;
 * each test then builds its own Model on it, starts animations through the mixer, steps Update and
 * reads weights, times and positions back. Cycles are averaged by their share of the total cycle
 * weight, and an action is then laid over that result by its own weight. Most steps are binary
 * fractions such as 0.25 and 0.0625, so times add up without rounding and fades end exactly on a
 * step.
 */
#include "platform/rigging/baseModel.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/rigging/riggingFile.h"
#include "platform/storage/storage.h"

#include "support/scratchGameFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// A single key holds the bone in one place for the whole duration, so the expected positions
// depend on weights alone and not on the time within the animation.
RiggingAnimationData Constant(float duration, const char* bone, Vector3 translation)
{
    RiggingAnimationData animation;
    animation.mDuration = duration;
    RiggingTrackData track;
    track.mBoneName = bone;
    RiggingKey key;
    key.mTranslation = translation;
    track.mKeys.push_back(key);
    animation.mTracks.push_back(track);
    return animation;
}

// Takes degrees and passes on radians: 90 becomes about 1.5708.
Quaternion TurnY(float degrees)
{
    Quaternion q;
    Vector3 up(0, 1, 0);
    QuaternionRotationAxis(&q, &up, degrees * 3.14159265f / 180.0f);
    return q;
}

// A root with one child a unit ahead of it, and four animations: three that
// hold the root at one place each and one that turns it a quarter round.
class RiggingMixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = MakeScratchGameFolder("rig");
        ClearRiggingCache();

        RiggingSkeletonData skeleton;
        // Both bones start unrotated, with Tip one unit along z from Root. Turning Root therefore
        // swings Tip around it while Root itself stays in place.
        skeleton.mBones.push_back({"Root", -1, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1)});
        skeleton.mBones.push_back({"Tip", 0, Vector3(0, 0, 1), Quaternion(0, 0, 0, 1)});
        Save("rig/body.skeleton", WriteRiggingSkeleton(skeleton));
        Save("rig/a.animation", WriteRiggingAnimation(Constant(1.0f, "Root", Vector3(1, 0, 0))));
        Save("rig/b.animation", WriteRiggingAnimation(Constant(2.0f, "Root", Vector3(0, 0, 1))));
        Save("rig/c.animation", WriteRiggingAnimation(Constant(1.0f, "Root", Vector3(0, 2, 0))));
        RiggingAnimationData turn;
        turn.mDuration = 1.0f;
        RiggingTrackData track;
        track.mBoneName = "Root";
        track.mKeys.push_back({0.0f, Vector3(), TurnY(0)});
        track.mKeys.push_back({1.0f, Vector3(), TurnY(90)});
        turn.mTracks.push_back(track);
        Save("rig/turn.animation", WriteRiggingAnimation(turn));

        ASSERT_TRUE(mBase.LoadBaseSkeleton("rig/body.skeleton", false));
        mA = mBase.LoadBaseAnimation("rig/a.animation", RIGGING_ANIMATION_SHARED);
        mB = mBase.LoadBaseAnimation("rig/b.animation", RIGGING_ANIMATION_SHARED);
        mC = mBase.LoadBaseAnimation("rig/c.animation", RIGGING_ANIMATION_SHARED);
        mTurn = mBase.LoadBaseAnimation("rig/turn.animation", RIGGING_ANIMATION_SHARED);
        // Ids count up from 0 in load order, so 3 for the last one also proves that the three
        // loads before it succeeded.
        ASSERT_EQ(mTurn, 3);
    }

    // The cache needs no clearing here because SetUp does it before each test.
    void TearDown() override { GetStorage()->SetRoot(""); }

    void Save(const char* name, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(SaveRiggingFile((mRoot / name).string().c_str(), bytes));
    }

    // Gives the weight of the first instance with this id, in playing order. Weights here run from
    // 0 to 1, so -1 cannot be taken for one.
    float Weight(Model& model, int id)
    {
        for (RiggingAnimation* playing : model.GetMixer()->GetPlayingAnimations())
            if (playing->GetId() == id)
                return playing->GetWeight();
        return -1.0f; // not playing
    }

    // Root has no parent, so its position is the blended translation itself. The tolerance leaves
    // room for rounding in shares such as 0.4375 / 1.4375.
    void ExpectRoot(Model& model, Vector3 expected, const char* when)
    {
        const Vector3& p = model.GetSkeleton()->GetBone("Root")->GetPosition();
        EXPECT_NEAR(p.x, expected.x, 1e-4f) << when;
        EXPECT_NEAR(p.y, expected.y, 1e-4f) << when;
        EXPECT_NEAR(p.z, expected.z, 1e-4f) << when;
    }

    fs::path mRoot;
    BaseModel mBase;
    int mA = -1, mB = -1, mC = -1, mTurn = -1;
};
} // namespace

TEST_F(RiggingMixerTest, CyclesFadeInAndOutWithAnActionOnTop)
{
    Model model(&mBase);
    RiggingMixer* mixer = model.GetMixer();
    // Fades in over 0.5 seconds, so the first step of 0.25 reaches 0.25 / 0.5 = 0.5.
    ASSERT_TRUE(mixer->BlendCycle(mA, 1.0f, 0.5f, 1.0f));

    model.Update(0.25f, true);
    EXPECT_FLOAT_EQ(Weight(model, mA), 0.5f);
    // One cycle alone gives its whole pose, whatever its weight.
    ExpectRoot(model, Vector3(1, 0, 0), "t 0.25");

    model.Update(0.25f, true);
    EXPECT_FLOAT_EQ(Weight(model, mA), 1.0f);
    // B starts at weight 0 and rises over 0.5 seconds while A falls over a full second, so the two
    // fades overlap with different slopes. Neither weight moves until the next Update.
    ASSERT_TRUE(mixer->BlendCycle(mB, 1.0f, 0.5f, 1.0f));
    ASSERT_TRUE(mixer->ClearCycle(mA, 1.0f));
    EXPECT_FLOAT_EQ(Weight(model, mB), 0.0f);

    model.Update(0.25f, true); // t 0.75
    EXPECT_FLOAT_EQ(Weight(model, mA), 0.75f);
    EXPECT_FLOAT_EQ(Weight(model, mB), 0.5f);
    // The weights 0.75 and 0.5 add up to 1.25, which gives A a share of 0.6 and B one of 0.4.
    ExpectRoot(model, Vector3(0.6f, 0, 0.4f), "t 0.75");

    model.Update(0.25f, true); // t 1
    EXPECT_FLOAT_EQ(Weight(model, mA), 0.5f);
    EXPECT_FLOAT_EQ(Weight(model, mB), 1.0f);
    ExpectRoot(model, Vector3(1.0f / 3, 0, 2.0f / 3), "t 1");
    // At speed 2 the one-second action lasts half a second.
    ASSERT_TRUE(mixer->PlayAction(mC, 0.125f, 0.25f, 2.0f));

    // Fade lengths count in real seconds whatever the speed: the action starts at t 1, is full at
    // 1.125, begins to fade at 1.25 and ends at 1.5. In the first row the cycles give x = 0.4375 /
    // 1.4375 and z = 1 / 1.4375; the action at 0.5 halves both and adds 0.5 * 2 = 1 in y. At full
    // weight it hides the cycles entirely. By the last row A's fade has run out too, leaving B
    // alone.
    const struct
    {
        float step;
        float a, b, c; // -1: not playing
        Vector3 root;
    } table[] = {
        {0.0625f, 0.4375f, 1, 0.5f, Vector3(0.5f * 0.4375f / 1.4375f, 1, 0.5f / 1.4375f)}, // t 1.0625
        {0.1875f, 0.25f, 1, 1, Vector3(0, 2, 0)},                                          // t 1.25
        {0.125f, 0.125f, 1, 0.5f, Vector3(0.5f * 0.125f / 1.125f, 1, 0.5f / 1.125f)},      // t 1.375
        {0.125f, -1, 1, -1, Vector3(0, 0, 1)},                                             // t 1.5
    };
    for (const auto& row : table)
    {
        model.Update(row.step, true);
        EXPECT_FLOAT_EQ(Weight(model, mA), row.a);
        EXPECT_FLOAT_EQ(Weight(model, mB), row.b);
        EXPECT_FLOAT_EQ(Weight(model, mC), row.c);
        ExpectRoot(model, row.root, "table");
    }
    std::vector<RiggingAnimation*> playing = mixer->GetPlayingAnimations();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->GetBaseAnimation(), mBase.GetBaseAnimation(mB));
    EXPECT_TRUE(playing[0]->IsCycle());
}

TEST_F(RiggingMixerTest, PlayingListShowsKindsInOrder)
{
    Model model(&mBase);
    RiggingMixer* mixer = model.GetMixer();
    // B is started before A although its id is higher, so the list below shows that cycles keep
    // their starting order. Both come before the actions, even the one started between them.
    ASSERT_TRUE(mixer->BlendCycle(mB, 0.1f, 0.1f, 1.0f));
    ASSERT_TRUE(mixer->PlayAction(mC, 0.1f, 0.1f, 1.0f));
    ASSERT_TRUE(mixer->BlendCycle(mA, 0.1f, 0.1f, 1.0f));
    ASSERT_TRUE(mixer->PlayAction(mC, 0.1f, 0.1f, 1.0f)); // a second instance
    std::vector<RiggingAnimation*> playing = mixer->GetPlayingAnimations();
    ASSERT_EQ(playing.size(), 4u);
    EXPECT_EQ(playing[0]->GetId(), mB);
    EXPECT_EQ(playing[1]->GetId(), mA);
    EXPECT_TRUE(playing[2]->IsAction());
    EXPECT_EQ(playing[3]->GetId(), mC);
    // Blending a playing cycle again changes it instead of adding one.
    ASSERT_TRUE(mixer->BlendCycle(mA, 0.3f, 0.0f, 2.0f));
    EXPECT_EQ(mixer->GetPlayingAnimations().size(), 4u);
    // With no delay the new weight holds at once, without an Update.
    EXPECT_FLOAT_EQ(mixer->GetCycle(mA)->GetWeight(), 0.3f);

    // Unknown ids and unusable speeds are refused; nothing changes.
    EXPECT_FALSE(mixer->BlendCycle(99, 1, 0, 1));
    EXPECT_FALSE(mixer->PlayAction(-1, 0, 0, 1));
    EXPECT_FALSE(mixer->PlayAction(mC, 0, 0, 0.0f));
    EXPECT_FALSE(mixer->PlayAction(mC, 0, 0, std::nanf("")));
    EXPECT_FALSE(mixer->BlendCycle(mA, 1, 0, -1.0f));
    EXPECT_FALSE(mixer->ClearCycle(mC, 0.1f)); // an action, not a cycle
    EXPECT_EQ(mixer->GetPlayingAnimations().size(), 4u);

    // Stopping without a delay removes every instance at once.
    EXPECT_TRUE(mixer->StopAction(mC, 0.0f));
    // Both instances of C are gone and the two cycles remain. A second stop finds nothing and
    // returns false.
    EXPECT_EQ(mixer->GetPlayingAnimations().size(), 2u);
    EXPECT_FALSE(mixer->StopAction(mC, 0.0f));
}

TEST_F(RiggingMixerTest, StopActionFadesFromItsCurrentWeight)
{
    Model model(&mBase);
    RiggingMixer* mixer = model.GetMixer();
    // The action would last a full second, so when it is gone at 0.75 the stop has ended it and
    // not its own length.
    ASSERT_TRUE(mixer->PlayAction(mC, 0.5f, 0.0f, 1.0f));
    model.Update(0.25f, true);
    EXPECT_FLOAT_EQ(Weight(model, mC), 0.5f);
    // Over the rest pose: half way from the origin.
    ExpectRoot(model, Vector3(0, 1, 0), "fading in");
    ASSERT_TRUE(mixer->StopAction(mC, 0.5f));
    model.Update(0.25f, true);
    // The fade starts from the 0.5 reached so far, not from 1: half of the 0.5 second delay has
    // passed, so 0.25 is left.
    EXPECT_FLOAT_EQ(Weight(model, mC), 0.25f);
    EXPECT_TRUE(mixer->GetPlayingAnimations()[0]->IsStopping());
    model.Update(0.25f, true);
    EXPECT_FLOAT_EQ(Weight(model, mC), -1.0f);
    ExpectRoot(model, Vector3(0, 0, 0), "stopped");
}

TEST_F(RiggingMixerTest, CyclesLoopAndBonesFollowTheirParents)
{
    Model model(&mBase);
    ASSERT_TRUE(model.GetMixer()->BlendCycle(mTurn, 1.0f, 0.0f, 1.0f));
    // The turn covers 90 degrees in one second. The steps bring the cycle to 0.5, 0.75 and 1.25,
    // and the last wraps to 0.25, which is 22.5 degrees.
    const struct
    {
        float step;
        float degrees;
    } table[] = {{0.5f, 45.0f}, {0.25f, 67.5f}, {0.5f, 22.5f}}; // the last wraps past the end
    // Fetched once and read after every Update; the lookup ignores letter case.
    Bone* tip = model.GetSkeleton()->GetBone("tip");
    ASSERT_NE(tip, nullptr);
    for (const auto& row : table)
    {
        model.Update(row.step, true);
        const float a = row.degrees * 3.14159265f / 180.0f;
        // A turn about y by a takes (0, 0, 1) to (sin a, 0, cos a).
        EXPECT_NEAR(tip->GetPosition().x, std::sin(a), 1e-4f) << row.degrees;
        EXPECT_NEAR(tip->GetPosition().z, std::cos(a), 1e-4f) << row.degrees;
        // The rest pose moved by the bone-space transform lands on the bone.
        const Vector3 rest(0, 0, 1);
        // The matrix turns about the model's origin and not about the bone, so the bone-space
        // translation is added after it. The input is Tip's rest position in the model, not its
        // offset from the animated Root.
        Vector3 moved;
        Vec3TransformCoord(&moved, &rest, &tip->GetRotationMatrix());
        moved += tip->GetTranslationBoneSpace();
        EXPECT_NEAR(moved.x, tip->GetPosition().x, 1e-4f);
        EXPECT_NEAR(moved.z, tip->GetPosition().z, 1e-4f);
    }

    // At half speed the cycle's own time runs at half the rate.
    ASSERT_TRUE(model.GetMixer()->BlendCycle(mTurn, 1.0f, 0.0f, 0.5f));
    // Read after BlendCycle, so the check measures only the coming step: 0.5 seconds at speed 0.5
    // adds 0.25.
    const float before = model.GetMixer()->GetCycle(mTurn)->GetTime();
    model.Update(0.5f, true);
    EXPECT_NEAR(model.GetMixer()->GetCycle(mTurn)->GetTime(), before + 0.25f, 1e-5f);
}

TEST_F(RiggingMixerTest, ServersKeepTimeButNotThePose)
{
    Model model(&mBase);
    ASSERT_TRUE(model.GetMixer()->PlayAction(mC, 0.0f, 0.0f, 1.0f));
    // False moves time on but leaves the bones alone. With no fade-in the action has full weight,
    // so a posed Root would be at (0, 2, 0) instead of its rest place.
    model.Update(0.5f, false);
    EXPECT_FLOAT_EQ(model.GetMixer()->GetPlayingAnimations()[0]->GetTime(), 0.5f);
    ExpectRoot(model, Vector3(0, 0, 0), "server");
    // Reaches the action's one-second end, so finished actions are removed even when no pose is
    // computed.
    model.Update(0.5f, false);
    EXPECT_TRUE(model.GetMixer()->GetPlayingAnimations().empty());
    // Non-finite or negative steps do not move time.
    ASSERT_TRUE(model.GetMixer()->BlendCycle(mA, 1.0f, 0.0f, 1.0f));
    // The cycle has just started, so its time must still be exactly 0 after both calls. A NaN that
    // got into the time would stay there through every later addition.
    model.Update(std::nanf(""), true);
    model.Update(-1.0f, true);
    EXPECT_FLOAT_EQ(model.GetMixer()->GetCycle(mA)->GetTime(), 0.0f);
}
