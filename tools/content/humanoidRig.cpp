#include "tools/content/humanoidRig.h"

#include "tools/content/riggingBuilders.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace HumanoidRig
{
namespace
{
struct BoneDefinition
{
    const char* mName;
    int mParent;
    float mX, mY, mZ; // rest translation from the parent
};

// Right is +x (the creature's left is -x, as the orientation's GetLeft says).
const BoneDefinition (&Bones())[kBoneCount]
{
    static const BoneDefinition bones[kBoneCount] = {
        {"Pelvis", -1, 0.0f, 0.95f, 0.0f},
        {"Spine", kPelvis, 0.0f, 0.15f, 0.0f},
        {"Chest", kSpine, 0.0f, 0.22f, 0.0f},
        {"Neck", kChest, 0.0f, 0.22f, 0.0f},
        {"Head", kNeck, 0.0f, 0.08f, 0.0f},
        {"UpperArmRight", kChest, 0.21f, 0.16f, 0.0f},
        {"LowerArmRight", kUpperArmRight, 0.0f, -0.28f, 0.0f},
        {"HandRight", kLowerArmRight, 0.0f, -0.25f, 0.0f},
        {"WeaponRight", kHandRight, 0.0f, -0.07f, 0.0f},
        {"UpperArmLeft", kChest, -0.21f, 0.16f, 0.0f},
        {"LowerArmLeft", kUpperArmLeft, 0.0f, -0.28f, 0.0f},
        {"HandLeft", kLowerArmLeft, 0.0f, -0.25f, 0.0f},
        {"WeaponLeft", kHandLeft, 0.0f, -0.07f, 0.0f},
        {"ThighRight", kPelvis, 0.1f, -0.04f, 0.0f},
        {"ShinRight", kThighRight, 0.0f, -0.44f, 0.0f},
        {"FootRight", kShinRight, 0.0f, -0.42f, 0.0f},
        {"ThighLeft", kPelvis, -0.1f, -0.04f, 0.0f},
        {"ShinLeft", kThighLeft, 0.0f, -0.44f, 0.0f},
        {"FootLeft", kShinLeft, 0.0f, -0.42f, 0.0f},
    };
    return bones;
}
} // namespace

Vector3 RestPosition(int bone)
{
    Vector3 p(0, 0, 0);
    for (int b = bone; b >= 0; b = Bones()[b].mParent)
        p = Vector3(p.x + Bones()[b].mX, p.y + Bones()[b].mY, p.z + Bones()[b].mZ);
    return p;
}

RiggingSkeletonData Skeleton()
{
    RiggingSkeletonData s;
    for (const BoneDefinition& b : Bones())
        s.mBones.push_back({b.mName, b.mParent, Vector3(b.mX, b.mY, b.mZ), Quaternion(0, 0, 0, 1)});
    return s;
}

namespace
{
// One bone's turn in degrees: pitch about x (positive leans the bone's upper
// end forward, so a hanging limb swings back), yaw about y, roll about z.
struct Turn
{
    float mPitch = 0, mYaw = 0, mRoll = 0;
};

// A key pose: turns of the bones it names (the others stand at rest) and the
// pelvis' offset from its rest position.
struct Pose
{
    float mTime = 0;
    std::map<int, Turn> mTurns;

    // Turns the bones of the rows, in order, leaving the others as they are.
    void Set(std::initializer_list<std::pair<int, Turn>> rows)
    {
        for (const auto& [bone, turn] : rows)
            mTurns[bone] = turn;
    }
    Vector3 mPelvisOffset = Vector3(0, 0, 0);
};

Turn TurnAt(const Pose& pose, int bone)
{
    const auto found = pose.mTurns.find(bone);
    return found == pose.mTurns.end() ? Turn{} : found->second;
}

// The animation through the key poses, eased between them and sampled
// densely enough that the mixer's spherical steps follow the easing. A cycle's
// last pose should equal its first.
RiggingAnimationData Animate(float duration, const std::vector<Pose>& poses, float keysPerSecond = 48)
{
    RiggingAnimationData animation;
    animation.mDuration = duration;
    const int keys = std::max(2, int(std::lround(duration * keysPerSecond)) + 1);
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        bool used = bone == kPelvis;
        for (const Pose& pose : poses)
            used = used || pose.mTurns.count(bone) != 0;
        if (!used)
            continue;
        RiggingTrackData track;
        track.mBoneName = Bones()[bone].mName;
        for (int k = 0; k < keys; ++k)
        {
            // The last key lies exactly on the end: the reader refuses keys
            // beyond the duration.
            const float time = k == keys - 1 ? duration : std::min(duration, duration * float(k) / float(keys - 1));
            size_t next = 0;
            while (next < poses.size() && poses[next].mTime <= time)
                ++next;
            const Pose& a = poses[next == 0 ? 0 : next - 1];
            const Pose& b = poses[std::min(next, poses.size() - 1)];
            const float span = b.mTime - a.mTime;
            const float f = span > 0 ? RiggingBuilders::EaseInOut((time - a.mTime) / span) : 0.0f;
            const Turn ta = TurnAt(a, bone), tb = TurnAt(b, bone);
            RiggingKey key;
            key.mTime = time;
            key.mRotation = RiggingBuilders::TurnDegrees(Vector3(ta.mPitch + (tb.mPitch - ta.mPitch) * f,
                                                                 ta.mYaw + (tb.mYaw - ta.mYaw) * f,
                                                                 ta.mRoll + (tb.mRoll - ta.mRoll) * f));
            const BoneDefinition& d = Bones()[bone];
            key.mTranslation = Vector3(d.mX, d.mY, d.mZ);
            if (bone == kPelvis)
            {
                key.mTranslation.x += a.mPelvisOffset.x + (b.mPelvisOffset.x - a.mPelvisOffset.x) * f;
                key.mTranslation.y += a.mPelvisOffset.y + (b.mPelvisOffset.y - a.mPelvisOffset.y) * f;
                key.mTranslation.z += a.mPelvisOffset.z + (b.mPelvisOffset.z - a.mPelvisOffset.z) * f;
            }
            track.mKeys.push_back(key);
        }
        animation.mTracks.push_back(track);
    }
    return animation;
}

// The relaxed stance every pose starts from: elbows a little bent, hands
// slightly forward and out.
Pose Stance(float time)
{
    Pose p;
    p.mTime = time;
    p.Set({{kUpperArmRight, {-6, 0, 8}},
           {kUpperArmLeft, {-6, 0, -8}},
           {kLowerArmRight, {-22, 0, 0}},
           {kLowerArmLeft, {-22, 0, 0}}});
    return p;
}

// A walking or running cycle: legs and arms swing in opposition, the shins
// fold on the way back, the pelvis bobs twice per cycle.
std::vector<Pose> Stride(float duration, float legSwing, float kneeBend, float armSwing, float elbow, float lean,
                         float bob)
{
    std::vector<Pose> poses;
    for (int i = 0; i <= 4; ++i)
    {
        Pose p;
        p.mTime = duration * float(i) / 4.0f;
        const float phase = i % 4 == 0 ? 1.0f : i % 4 == 2 ? -1.0f : 0.0f; // right leg forward at 0
        const bool passing = i % 2 == 1;
        p.Set({{kThighRight, {-legSwing * phase, 0, 0}}, {kThighLeft, {legSwing * phase, 0, 0}}});
        // The trailing leg folds; while passing, the leg that swings through
        // folds most.
        const float rightKnee = phase < 0 ? kneeBend * 0.6f : passing && i == 3 ? kneeBend : 5;
        const float leftKnee = phase > 0 ? kneeBend * 0.6f : passing && i == 1 ? kneeBend : 5;
        p.Set({{kShinRight, {rightKnee, 0, 0}},
               {kShinLeft, {leftKnee, 0, 0}},
               {kFootRight, {-rightKnee * 0.3f, 0, 0}},
               {kFootLeft, {-leftKnee * 0.3f, 0, 0}},
               {kUpperArmRight, {armSwing * phase - 4, 0, 8}},
               {kUpperArmLeft, {-armSwing * phase - 4, 0, -8}},
               {kLowerArmRight, {-elbow, 0, 0}},
               {kLowerArmLeft, {-elbow, 0, 0}},
               {kSpine, {lean * 0.5f, 4 * phase, 0}},
               {kChest, {lean * 0.5f, -7 * phase, 0}},
               {kPelvis, {0, -5 * phase, 0}}});
        p.mPelvisOffset = Vector3(0, passing ? 0.0f : -bob, 0);
        poses.push_back(p);
    }
    return poses;
}
} // namespace

std::vector<AnimationFile> Animations()
{
    std::vector<AnimationFile> all;

    {
        // Breathing: the chest rises, the head turns a little, the arms sway.
        Pose a = Stance(0), b = Stance(1.4f), c = Stance(2.8f);
        b.Set(
            {{kChest, {-3, 2, 0}}, {kNeck, {2, -6, 0}}, {kUpperArmRight, {-9, 0, 10}}, {kUpperArmLeft, {-3, 0, -10}}});
        b.mPelvisOffset = Vector3(0, -0.012f, 0);
        all.push_back({"idle", "idle.animation", "Cycle", false, Animate(2.8f, {a, b, c})});
    }
    // Paced so that the feet keep up with the ground: a walking step of about
    // 0.75 units, two per 0.8 s cycle (about 1.9 units per second); a running
    // stride of about 1.15 units, two per 0.5 s (about 4.6).
    all.push_back({"walk", "walk.animation", "Cycle", false, Animate(0.8f, Stride(0.8f, 26, 40, 22, 20, 3, 0.035f))});
    all.push_back({"run", "run.animation", "Cycle", false, Animate(0.5f, Stride(0.5f, 42, 80, 40, 70, 12, 0.06f))});
    {
        // One hand: wind up high behind the shoulder, slash across and down,
        // come back to the stance.
        Pose rest = Stance(0), windUp = Stance(0.3f), strike = Stance(0.5f), follow = Stance(0.62f),
             back = Stance(0.9f);
        windUp.Set({{kUpperArmRight, {-150, -20, 30}},
                    {kLowerArmRight, {-60, 0, 0}},
                    {kChest, {-4, 25, 0}},
                    {kSpine, {0, 10, 0}}});
        strike.Set({{kUpperArmRight, {-70, 30, -10}},
                    {kLowerArmRight, {-10, 0, 0}},
                    {kChest, {8, -25, 0}},
                    {kSpine, {4, -10, 0}}});
        follow.Set({{kUpperArmRight, {-40, 40, -20}}, {kLowerArmRight, {-20, 0, 0}}, {kChest, {6, -30, 0}}});
        for (Pose* p : {&windUp, &strike, &follow})
        {
            p->Set({{kThighRight, {-18, 0, 0}}, {kShinRight, {20, 0, 0}}, {kThighLeft, {10, 0, 0}}});
            p->mPelvisOffset = Vector3(0, -0.04f, 0.03f);
        }
        all.push_back(
            {"attack1h", "attack1h.animation", "Action", false, Animate(0.9f, {rest, windUp, strike, follow, back})});
    }
    {
        // Both hands: lift the weapon over the head and bring it down in front.
        Pose rest = Stance(0), lift = Stance(0.4f), strike = Stance(0.62f), hold = Stance(0.75f), back = Stance(1.1f);
        for (int side : {kUpperArmRight, kUpperArmLeft})
            lift.mTurns[side] = {-165, 0, side == kUpperArmRight ? -15.0f : 15.0f};
        lift.Set(
            {{kLowerArmRight, {-50, 0, 0}}, {kLowerArmLeft, {-50, 0, 0}}, {kChest, {-10, 0, 0}}, {kSpine, {-5, 0, 0}}});
        for (Pose* p : {&strike, &hold})
        {
            p->Set({{kUpperArmRight, {-55, 0, -25}},
                    {kUpperArmLeft, {-55, 0, 25}},
                    {kLowerArmRight, {-15, 0, 0}},
                    {kLowerArmLeft, {-15, 0, 0}},
                    {kChest, {18, 0, 0}},
                    {kSpine, {10, 0, 0}},
                    {kThighRight, {-25, 0, 0}},
                    {kShinRight, {30, 0, 0}},
                    {kThighLeft, {15, 0, 0}},
                    {kShinLeft, {15, 0, 0}}});
            p->mPelvisOffset = Vector3(0, -0.08f, 0.06f);
        }
        all.push_back(
            {"attack2h", "attack2h.animation", "Action", false, Animate(1.1f, {rest, lift, strike, hold, back})});
    }
    {
        // Two weapons: the right hand slashes, then the left.
        Pose rest = Stance(0), right = Stance(0.27f), cross = Stance(0.45f), left = Stance(0.62f), back = Stance(0.95f);
        right.Set({{kUpperArmRight, {-85, 35, -10}}, {kUpperArmLeft, {-30, 0, -30}}, {kChest, {5, -25, 0}}});
        cross.Set({{kUpperArmRight, {-40, 20, 10}}, {kUpperArmLeft, {-110, 20, -30}}, {kChest, {0, 20, 0}}});
        left.Set({{kUpperArmLeft, {-85, -35, 10}}, {kUpperArmRight, {-30, 0, 30}}, {kChest, {5, 25, 0}}});
        for (Pose* p : {&right, &cross, &left})
        {
            p->Set({{kThighRight, {-15, 0, 0}}, {kShinRight, {18, 0, 0}}});
            p->mPelvisOffset = Vector3(0, -0.05f, 0.03f);
        }
        all.push_back(
            {"attackDual", "attackDual.animation", "Action", false, Animate(0.95f, {rest, right, cross, left, back})});
    }
    {
        // A bow in the left hand: raise it at arm's length, draw the string
        // to the cheek, loose, lower.
        Pose rest = Stance(0), raise = Stance(0.3f), draw = Stance(0.55f), loose = Stance(0.65f), back = Stance(1.0f);
        for (Pose* p : {&raise, &draw, &loose})
        {
            p->Set({{kUpperArmLeft, {-88, -10, 0}},
                    {kLowerArmLeft, {0, 0, 0}},
                    {kChest, {0, -35, 0}},
                    {kNeck, {0, 30, 0}},
                    {kThighLeft, {-12, 0, 0}},
                    {kThighRight, {10, 0, 0}}});
        }
        raise.Set({{kUpperArmRight, {-80, 0, 0}}, {kLowerArmRight, {-30, 0, 0}}});
        draw.Set({{kUpperArmRight, {-85, 40, 0}}, {kLowerArmRight, {-140, 0, 0}}});
        loose.Set({{kUpperArmRight, {-80, 60, 20}}, {kLowerArmRight, {-90, 0, 0}}});
        all.push_back({"shoot", "shoot.animation", "Action", false, Animate(1.0f, {rest, raise, draw, loose, back})});
    }
    {
        // A spell: gather both hands before the chest, lift them, thrust
        // them forward.
        Pose rest = Stance(0), gather = Stance(0.35f), lift = Stance(0.6f), thrust = Stance(0.8f), back = Stance(1.2f);
        gather.Set({{kUpperArmRight, {-40, 0, -20}},
                    {kUpperArmLeft, {-40, 0, 20}},
                    {kLowerArmRight, {-90, 0, 0}},
                    {kLowerArmLeft, {-90, 0, 0}},
                    {kChest, {-6, 0, 0}}});
        lift.Set({{kUpperArmRight, {-130, 0, 20}},
                  {kUpperArmLeft, {-130, 0, -20}},
                  {kLowerArmRight, {-30, 0, 0}},
                  {kLowerArmLeft, {-30, 0, 0}},
                  {kChest, {-12, 0, 0}},
                  {kNeck, {-10, 0, 0}}});
        thrust.Set({{kUpperArmRight, {-88, 0, -8}},
                    {kUpperArmLeft, {-88, 0, 8}},
                    {kLowerArmRight, {-5, 0, 0}},
                    {kLowerArmLeft, {-5, 0, 0}},
                    {kChest, {12, 0, 0}},
                    {kThighRight, {-20, 0, 0}},
                    {kShinRight, {20, 0, 0}}});
        thrust.mPelvisOffset = Vector3(0, -0.04f, 0.05f);
        all.push_back({"cast", "cast.animation", "Action", false, Animate(1.2f, {rest, gather, lift, thrust, back})});
    }
    {
        // Struck: the chest and head snap back, the arms fly out, then settle.
        Pose rest = Stance(0), struck = Stance(0.12f), recoil = Stance(0.25f), back = Stance(0.6f);
        struck.Set({{kChest, {-18, 8, 4}},
                    {kSpine, {-8, 0, 0}},
                    {kNeck, {-20, -10, 0}},
                    {kUpperArmRight, {-30, 0, 40}},
                    {kUpperArmLeft, {-30, 0, -40}}});
        struck.mPelvisOffset = Vector3(0, -0.02f, -0.06f);
        recoil.Set({{kChest, {-10, 4, 2}},
                    {kNeck, {-8, -4, 0}},
                    {kUpperArmRight, {-20, 0, 25}},
                    {kUpperArmLeft, {-20, 0, -25}}});
        recoil.mPelvisOffset = Vector3(0, -0.02f, -0.05f);
        all.push_back({"hit", "hit.animation", "Action", false, Animate(0.6f, {rest, struck, recoil, back})});
    }
    {
        // Struck hard: thrown back onto the heels, a stagger step back, then
        // upright again.
        Pose rest = Stance(0), struck = Stance(0.15f), stagger = Stance(0.4f), back = Stance(0.9f);
        struck.Set({{kChest, {-28, 12, 6}},
                    {kSpine, {-14, 0, 0}},
                    {kNeck, {-30, -14, 0}},
                    {kUpperArmRight, {-45, 0, 55}},
                    {kUpperArmLeft, {-45, 0, -55}},
                    {kLowerArmRight, {-50, 0, 0}},
                    {kLowerArmLeft, {-50, 0, 0}}});
        struck.mPelvisOffset = Vector3(0, -0.03f, -0.1f);
        stagger.Set({{kChest, {-8, 6, 2}},
                     {kSpine, {6, 0, 0}},
                     {kNeck, {-6, -6, 0}},
                     {kThighLeft, {22, 0, 0}},
                     {kShinLeft, {25, 0, 0}},
                     {kThighRight, {-12, 0, 0}},
                     {kShinRight, {18, 0, 0}},
                     {kUpperArmRight, {-25, 0, 30}},
                     {kUpperArmLeft, {-25, 0, -30}}});
        stagger.mPelvisOffset = Vector3(0, -0.06f, -0.18f);
        all.push_back({"hitHard", "hitHard.animation", "Action", false, Animate(0.9f, {rest, struck, stagger, back})});
    }
    // Lying on the back, head towards -z: the pelvis turned back a quarter
    // and lowered to the body's thickness.
    auto lying = [](float time)
    {
        Pose p;
        p.mTime = time;
        p.Set({{kPelvis, {-90, 0, 0}},
               {kNeck, {10, 0, 0}},
               {kUpperArmRight, {-10, 0, 35}},
               {kUpperArmLeft, {-10, 0, -30}},
               {kLowerArmRight, {-25, 0, 0}},
               {kLowerArmLeft, {-10, 0, 0}},
               {kThighRight, {-8, 0, 6}},
               {kShinRight, {12, 0, 0}},
               {kThighLeft, {-20, 0, -4}},
               {kShinLeft, {35, 0, 0}},
               {kFootRight, {60, 0, 0}},
               {kFootLeft, {60, 0, 0}}});
        p.mPelvisOffset = Vector3(0, -0.8f, -0.35f);
        return p;
    };
    {
        // Dying: the knees give, the body sags, then falls back to the ground.
        Pose rest = Stance(0), sag = Stance(0.45f), fall = lying(1.15f), settle = lying(1.6f);
        sag.Set({{kThighRight, {-45, 0, 0}},
                 {kThighLeft, {-45, 0, 0}},
                 {kShinRight, {80, 0, 0}},
                 {kShinLeft, {80, 0, 0}},
                 {kChest, {-15, 0, 0}},
                 {kNeck, {-25, 0, 0}},
                 {kUpperArmRight, {-20, 0, 30}},
                 {kUpperArmLeft, {-20, 0, -30}}});
        sag.mPelvisOffset = Vector3(0, -0.3f, -0.05f);
        fall.mPelvisOffset = Vector3(0, -0.82f, -0.35f);
        all.push_back({"death", "death.animation", "Action", true, Animate(1.6f, {rest, sag, fall, settle})});
    }
    all.push_back({"dead", "dead.animation", "Cycle", false, Animate(1.0f, {lying(0), lying(1.0f)}, 2)});
    return all;
}

std::string SkeletonAndAnimationLines()
{
    const std::string folder = "data/creatures/humanoid/";
    std::string text = "  <skeleton file=\"" + folder + "humanoid.skeleton\"/>\n";
    for (const AnimationFile& animation : Animations())
    {
        text += "  <animation name=\"" + std::string(animation.mName) + "\" file=\"" + folder + animation.mFile +
                "\" type=\"" + animation.mType + "\"";
        if (std::string(animation.mType) == "Action" && !animation.mBlocking)
        {
            text += " isBlocking=\"false\"";
        }
        text += "/>\n";
    }
    return text;
}
} // namespace HumanoidRig
