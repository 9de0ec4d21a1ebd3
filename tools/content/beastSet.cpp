#include "tools/content/beastSet.h"

#include "platform/graphics/triangleList.h"
#include "tools/content/contentFiles.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/riggingBuilders.h"
#include "tools/content/textureSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ContentBeasts
{
namespace
{
using RiggingBuilders::BonePose;
using RiggingBuilders::EaseIn;
using RiggingBuilders::EaseInOut;
using RiggingBuilders::EaseOut;
using RiggingBuilders::Keyframes;
using RiggingBuilders::kPi;
using RiggingBuilders::Sampled;

// ------------------------------------------------------------ vector helpers

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Length(const Vector3& a)
{
    return std::sqrt(Dot(a, a));
}

Vector3 Normalised(const Vector3& a)
{
    const float length = Length(a);
    return length > 1e-8f ? a / length : Vector3(0, 1, 0);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

// Catmull-Rom through p1..p2 with the neighbours p0 and p3.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// ------------------------------------------------------------------ skeletons

// Bone names of the quadruped, in file order. The legs are named by side
// (Left is -x; the creature faces +z) and end (Front, Hind), three segments
// each: Upper (shoulder or hip), Lower (elbow or stifle), Paw (wrist or hock).
struct SkeletonBuilder
{
    RiggingSkeletonData mData;
    std::vector<Vector3> mModelPositions; // rest positions in model space
    std::vector<Vector3> mSegmentEnds;    // where each bone's reach ends, model space

    int Add(const char* name, int parent, const Vector3& modelPosition)
    {
        const Vector3 parentPosition = parent >= 0 ? mModelPositions[size_t(parent)] : Vector3(0, 0, 0);
        mData.mBones.push_back({name, parent, modelPosition - parentPosition, Quaternion(0, 0, 0, 1)});
        mModelPositions.push_back(modelPosition);
        mSegmentEnds.push_back(modelPosition);
        return int(mData.mBones.size()) - 1;
    }
    void Reach(int bone, const Vector3& end) { mSegmentEnds[size_t(bone)] = end; }
    int Find(const char* name) const
    {
        for (size_t i = 0; i < mData.mBones.size(); ++i)
            if (mData.mBones[i].mName == name)
                return int(i);
        return -1;
    }
};

constexpr float kLegX = 0.13f;

SkeletonBuilder Quadruped()
{
    SkeletonBuilder s;
    const int root = s.Add("Root", -1, Vector3(0, 0, 0));
    const int pelvis = s.Add("Pelvis", root, Vector3(0, 0.62f, -0.38f));
    const int spine = s.Add("Spine", pelvis, Vector3(0, 0.64f, -0.02f));
    const int chest = s.Add("Chest", spine, Vector3(0, 0.66f, 0.30f));
    const int neck = s.Add("Neck", chest, Vector3(0, 0.74f, 0.48f));
    const int head = s.Add("Head", neck, Vector3(0, 0.88f, 0.64f));
    const int jaw = s.Add("Jaw", head, Vector3(0, 0.84f, 0.68f));
    const int tail1 = s.Add("Tail1", pelvis, Vector3(0, 0.66f, -0.52f));
    const int tail2 = s.Add("Tail2", tail1, Vector3(0, 0.58f, -0.76f));
    const int tail3 = s.Add("Tail3", tail2, Vector3(0, 0.47f, -0.98f));
    s.Reach(root, Vector3(0, 0, 0));
    s.Reach(pelvis, s.mModelPositions[size_t(spine)]);
    s.Reach(spine, s.mModelPositions[size_t(chest)]);
    s.Reach(chest, s.mModelPositions[size_t(neck)]);
    s.Reach(neck, s.mModelPositions[size_t(head)]);
    s.Reach(head, Vector3(0, 0.87f, 0.88f));
    s.Reach(jaw, Vector3(0, 0.83f, 0.88f));
    s.Reach(tail1, s.mModelPositions[size_t(tail2)]);
    s.Reach(tail2, s.mModelPositions[size_t(tail3)]);
    s.Reach(tail3, Vector3(0, 0.38f, -1.16f));
    for (int side = -1; side <= 1; side += 2)
    {
        const float x = kLegX * float(side);
        const std::string sideName = side < 0 ? "Left" : "Right";
        const int fu = s.Add(("Front" + sideName + "Upper").c_str(), chest, Vector3(x, 0.58f, 0.34f));
        const int fl = s.Add(("Front" + sideName + "Lower").c_str(), fu, Vector3(x, 0.32f, 0.36f));
        const int fp = s.Add(("Front" + sideName + "Paw").c_str(), fl, Vector3(x, 0.07f, 0.37f));
        s.Reach(fu, s.mModelPositions[size_t(fl)]);
        s.Reach(fl, s.mModelPositions[size_t(fp)]);
        s.Reach(fp, Vector3(x, 0.02f, 0.45f));
        const int hu = s.Add(("Hind" + sideName + "Upper").c_str(), pelvis, Vector3(x, 0.58f, -0.40f));
        const int hl = s.Add(("Hind" + sideName + "Lower").c_str(), hu, Vector3(x, 0.34f, -0.30f));
        const int hp = s.Add(("Hind" + sideName + "Paw").c_str(), hl, Vector3(x, 0.13f, -0.43f));
        s.Reach(hu, s.mModelPositions[size_t(hl)]);
        s.Reach(hl, s.mModelPositions[size_t(hp)]);
        s.Reach(hp, Vector3(x, 0.02f, -0.36f));
    }
    return s;
}

// The mine: a root on the ground and the disc above it.
SkeletonBuilder MineSkeleton()
{
    SkeletonBuilder s;
    const int root = s.Add("Root", -1, Vector3(0, 0, 0));
    const int body = s.Add("Body", root, Vector3(0, 0.05f, 0));
    s.Reach(body, Vector3(0, 0.12f, 0));
    return s;
}

// The jaw trap: a base plate and two jaws hinged along z on either side of
// it. The rest pose is the open trap, both jaws lying flat.
SkeletonBuilder JawsSkeleton()
{
    SkeletonBuilder s;
    const int root = s.Add("Root", -1, Vector3(0, 0, 0));
    const int base = s.Add("Base", root, Vector3(0, 0.03f, 0));
    const int left = s.Add("JawLeft", base, Vector3(-0.05f, 0.04f, 0));
    const int right = s.Add("JawRight", base, Vector3(0.05f, 0.04f, 0));
    s.Reach(base, Vector3(0, 0.03f, 0.01f));
    s.Reach(left, Vector3(-0.34f, 0.04f, 0));
    s.Reach(right, Vector3(0.34f, 0.04f, 0));
    return s;
}

// ----------------------------------------------------------------- animations

using PoseFunction = std::function<BonePose(float)>;

struct Clip
{
    const SkeletonBuilder& mSkeleton;
    RiggingAnimationData mData;
    int mKeys;

    Clip(const SkeletonBuilder& skeleton, float duration, int keys) : mSkeleton(skeleton), mKeys(keys)
    {
        mData.mDuration = duration;
    }
    void Track(const std::string& bone, const PoseFunction& pose)
    {
        mData.mTracks.push_back(Sampled(mSkeleton.mData, bone.c_str(), mData.mDuration, mKeys, pose));
    }
    std::vector<uint8_t> Bytes() const
    {
        const std::vector<unsigned char> bytes = WriteRiggingAnimation(mData);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

BonePose Turned(float pitch, float yaw = 0, float roll = 0, Vector3 offset = Vector3(0, 0, 0))
{
    BonePose p;
    p.mDegrees = Vector3(pitch, yaw, roll);
    p.mOffset = offset;
    return p;
}

float Wave(float f, float cycles = 1, float phase = 0)
{
    return std::sin(2 * kPi * (f * cycles + phase));
}

const char* const kSides[2] = {"Left", "Right"};

// Breathing, a slow look round and a lazy tail: three seconds, looping.
Clip QuadrupedIdle(const SkeletonBuilder& s)
{
    Clip c(s, 3.0f, 31);
    c.Track("Pelvis", [](float f) { return Turned(0, 0, 0, Vector3(0, -0.005f + 0.005f * Wave(f, 2), 0)); });
    c.Track("Chest", [](float f) { return Turned(1.2f * Wave(f, 2, 0.25f)); });
    c.Track("Neck", [](float f) { return Turned(-4 + 2 * Wave(f, 1, 0.1f), 6 * Wave(f, 1)); });
    c.Track("Head", [](float f) { return Turned(3 * Wave(f, 2, 0.3f), 10 * Wave(f, 1, 0.05f), 3 * Wave(f, 1, 0.4f)); });
    c.Track("Jaw", [](float f) { return Turned(-2 - 2 * std::max(0.0f, Wave(f, 1, 0.6f))); });
    c.Track("Tail1", [](float f) { return Turned(-8, 14 * Wave(f, 1)); });
    c.Track("Tail2", [](float f) { return Turned(6, 16 * Wave(f, 1, -0.1f)); });
    c.Track("Tail3", [](float f) { return Turned(8, 18 * Wave(f, 1, -0.2f)); });
    return c;
}

// A gait of diagonal pairs: the left front and right hind legs swing
// together, half a cycle from the other pair. Each leg swings forward with
// its lower joint folded and pushes back straight; the body bobs twice per
// cycle. The run is the same gait, longer in stride, with a flexing spine
// and a lower head.
//
// The clip keeps pace with the ground at the given speed: a paw on the ground
// travels back 2 L sin(stride) (L the hip's height) in the half cycle it
// bears weight, so the cycle lasts 4 L sin(stride) / speed.
constexpr float kHipHeight = 0.57f;

float GaitDuration(float speed, float stride)
{
    return 4 * kHipHeight * std::sin(stride * kPi / 180) / speed;
}

Clip QuadrupedGait(const SkeletonBuilder& s, float speed, float stride, float bob, bool run)
{
    Clip c(s, GaitDuration(speed, stride), run ? 25 : 33);
    const float flex = run ? 6.0f : 2.0f;
    c.Track("Pelvis", [=](float f)
            { return Turned(flex * Wave(f, 2, 0.25f), 3 * Wave(f), 0, Vector3(0, bob * Wave(f, 2, 0.25f) - bob, 0)); });
    c.Track("Spine", [=](float f) { return Turned(-flex * 0.5f * Wave(f, 2, 0.25f), -2 * Wave(f)); });
    c.Track("Chest", [=](float f) { return Turned(-flex * 0.6f * Wave(f, 2, 0.75f), -2 * Wave(f)); });
    c.Track("Neck", [=](float f) { return Turned((run ? 10.0f : 2.0f) + 3 * Wave(f, 2, 0.5f)); });
    c.Track("Head", [=](float f) { return Turned((run ? 6.0f : 0.0f) - 3 * Wave(f, 2, 0.5f), 2 * Wave(f)); });
    c.Track("Jaw", [=](float) { return Turned(run ? -10.0f : -2.0f); });
    c.Track("Tail1", [=](float f) { return Turned(run ? -18.0f : -10.0f, 10 * Wave(f, 1, 0.25f)); });
    c.Track("Tail2", [=](float f) { return Turned(run ? -4.0f : 4.0f, 12 * Wave(f, 1, 0.15f)); });
    c.Track("Tail3", [=](float f) { return Turned(4, 14 * Wave(f, 1, 0.05f)); });
    for (int side = 0; side < 2; ++side)
        for (int front = 0; front < 2; ++front)
        {
            // Left front and right hind share a phase.
            const float phase = (side == 0) == (front == 1) ? 0.0f : 0.5f;
            const std::string leg = std::string(front ? "Front" : "Hind") + kSides[side];
            // Forward swing while the leg is lifted (the first half of its own
            // cycle), backward push on the ground; a positive pitch swings
            // the foot back.
            auto lift = [=](float f)
            {
                const float g = f + phase - std::floor(f + phase);
                return g < 0.5f ? std::sin(g * 2 * kPi) : 0.0f;
            };
            auto swing = [=](float f)
            {
                const float g = f + phase - std::floor(f + phase);
                // -1 at the front of the stride, +1 at the back.
                return g < 0.5f ? std::cos(g * 2 * kPi) : -std::cos((g - 0.5f) * 2 * kPi);
            };
            c.Track(leg + "Upper", [=](float f) { return Turned(stride * swing(f)); });
            // Front elbows fold backwards, hind stifles forwards.
            const float fold = front ? 45.0f : -35.0f;
            c.Track(leg + "Lower", [=](float f) { return Turned(fold * lift(f)); });
            c.Track(leg + "Paw",
                    [=](float f) { return Turned((front ? 30.0f : -20.0f) * lift(f) - 0.3f * stride * swing(f)); });
        }
    return c;
}

// A bite: a crouch back, the lunge with the jaws wide, the snap shut at about
// 0.4 of the clip, and the return.
Clip QuadrupedAttack(const SkeletonBuilder& s)
{
    Clip c(s, 0.8f, 33);
    auto lunge = [](float f) { return Keyframes({{0, 0}, {0.2f, -0.6f}, {0.4f, 1}, {0.55f, 1}, {1, 0}}, f); };
    c.Track("Pelvis", [=](float f)
            { return Turned(-6 * lunge(f), 0, 0, Vector3(0, -0.05f * std::fabs(lunge(f)), 0.25f * lunge(f))); });
    c.Track("Chest", [=](float f) { return Turned(4 * lunge(f)); });
    c.Track("Neck",
            [=](float f) {
                return Turned(Keyframes({{0, 0}, {0.2f, -12}, {0.4f, 14}, {0.6f, 10}, {1, 0}}, f));
            });
    c.Track("Head",
            [=](float f) {
                return Turned(Keyframes({{0, 0}, {0.25f, -18}, {0.42f, 12}, {0.6f, 6}, {1, 0}}, f));
            });
    c.Track("Jaw",
            [=](float f) {
                return Turned(Keyframes({{0, 0}, {0.15f, -5}, {0.35f, -38}, {0.43f, -2}, {1, 0}}, f));
            });
    c.Track("Tail1", [=](float f) { return Turned(-20 * std::fabs(lunge(f))); });
    for (int side = 0; side < 2; ++side)
    {
        const std::string k = kSides[side];
        c.Track("Front" + k + "Upper",
                [=](float f) {
                    return Turned(Keyframes({{0, 0}, {0.2f, 12}, {0.4f, -30}, {0.6f, -20}, {1, 0}}, f));
                });
        c.Track("Front" + k + "Lower",
                [=](float f) {
                    return Turned(Keyframes({{0, 0}, {0.2f, 20}, {0.4f, 10}, {1, 0}}, f));
                });
        c.Track("Hind" + k + "Upper",
                [=](float f) {
                    return Turned(Keyframes({{0, 0}, {0.2f, -15}, {0.4f, 25}, {0.6f, 15}, {1, 0}}, f));
                });
        c.Track("Hind" + k + "Lower",
                [=](float f) {
                    return Turned(Keyframes({{0, 0}, {0.2f, -25}, {0.4f, 10}, {1, 0}}, f));
                });
    }
    return c;
}

// A flinch away from a blow: the body jerks back and twists, the head drops.
Clip QuadrupedHit(const SkeletonBuilder& s)
{
    Clip c(s, 0.45f, 19);
    auto jerk = [](float f) { return Keyframes({{0, 0}, {0.15f, 1}, {0.45f, 0.6f}, {1, 0}}, f); };
    c.Track("Pelvis", [=](float f)
            { return Turned(4 * jerk(f), 0, 5 * jerk(f), Vector3(0, -0.03f * jerk(f), -0.08f * jerk(f))); });
    c.Track("Chest", [=](float f) { return Turned(-6 * jerk(f), 8 * jerk(f), -6 * jerk(f)); });
    c.Track("Neck", [=](float f) { return Turned(-14 * jerk(f), -10 * jerk(f)); });
    c.Track("Head", [=](float f) { return Turned(18 * jerk(f), 12 * jerk(f), 8 * jerk(f)); });
    c.Track("Jaw", [=](float f) { return Turned(-16 * jerk(f)); });
    c.Track("Tail1", [=](float f) { return Turned(25 * jerk(f)); });
    return c;
}

// The legs give way and the body rolls onto its left side, the legs
// stretched out sideways, and stays there.
BonePose DeathPose(const std::string& bone, float f)
{
    const float fall = Keyframes({{0, 0}, {0.25f, 0.15f}, {0.75f, 1}, {0.85f, 0.95f}, {1, 1}}, f);
    const float buckle = Keyframes({{0, 0}, {0.3f, 1}, {0.6f, 0.8f}, {1, 0.6f}}, f);
    if (bone == "Root")
        return Turned(0, 0, 84 * fall, Vector3(0, 0.22f * fall - 0.08f * buckle * (1 - fall), 0));
    if (bone == "Pelvis")
        return Turned(0, 0, 0, Vector3(0, -0.1f * buckle * (1 - fall), 0));
    if (bone == "Neck")
        return Turned(Keyframes({{0, 0}, {0.3f, 15}, {0.8f, -20}, {1, -15}}, f), 0, -12 * fall);
    if (bone == "Head")
        return Turned(Keyframes({{0, 0}, {0.3f, 10}, {1, -10}}, f), 0, -15 * fall);
    if (bone == "Jaw")
        return Turned(-14 * fall);
    if (bone == "Tail1")
        return Turned(-5 * fall, 20 * fall);
    if (bone == "Tail2")
        return Turned(0, 15 * fall);
    const bool front = bone.rfind("Front", 0) == 0;
    const bool upper = bone.find("Upper") != std::string::npos, lower = bone.find("Lower") != std::string::npos;
    // Legs fold as it drops, then stretch out limply.
    if (upper)
        return Turned((front ? -20.0f : 25.0f) * buckle + (front ? -15.0f : 15.0f) * fall);
    if (lower)
        return Turned((front ? 50.0f : -45.0f) * buckle);
    return Turned((front ? 20.0f : -15.0f) * buckle);
}

const std::vector<std::string>& DeathBones()
{
    static const std::vector<std::string> bones = []
    {
        std::vector<std::string> names = {"Root", "Pelvis", "Neck", "Head", "Jaw", "Tail1", "Tail2"};
        for (const char* end : {"Front", "Hind"})
            for (const char* side : kSides)
                for (const char* part : {"Upper", "Lower", "Paw"})
                    names.push_back(std::string(end) + side + part);
        return names;
    }();
    return bones;
}

Clip QuadrupedDeath(const SkeletonBuilder& s)
{
    Clip c(s, 1.2f, 37);
    for (const std::string& bone : DeathBones())
        c.Track(bone, [bone](float f) { return DeathPose(bone, f); });
    return c;
}

// The last pose of the death, held: a cycle for the dead creature.
Clip QuadrupedDead(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 2);
    for (const std::string& bone : DeathBones())
        c.Track(bone, [bone](float) { return DeathPose(bone, 1); });
    return c;
}

// Sitting back with the head thrown up and the jaws open.
Clip QuadrupedHowl(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 41);
    auto up = [](float f) { return Keyframes({{0, 0}, {0.2f, 1}, {0.8f, 1}, {1, 0}}, f); };
    c.Track("Pelvis", [=](float f) { return Turned(0, 0, 0, Vector3(0, -0.12f * up(f), 0.05f * up(f))); });
    c.Track("Spine", [=](float f) { return Turned(-8 * up(f)); });
    c.Track("Chest", [=](float f) { return Turned(-10 * up(f)); });
    c.Track("Neck", [=](float f) { return Turned(-35 * up(f)); });
    c.Track("Head", [=](float f) { return Turned(-20 * up(f) + 3 * Wave(f, 4) * up(f)); });
    c.Track("Jaw", [=](float f) { return Turned(-24 * up(f) * (0.8f + 0.2f * Wave(f, 3))); });
    for (const char* side : kSides)
    {
        c.Track(std::string("Hind") + side + "Upper", [=](float f) { return Turned(-40 * up(f)); });
        c.Track(std::string("Hind") + side + "Lower", [=](float f) { return Turned(70 * up(f)); });
        c.Track(std::string("Hind") + side + "Paw", [=](float f) { return Turned(-30 * up(f)); });
    }
    c.Track("Tail1", [=](float f) { return Turned(30 * up(f)); });
    return c;
}

// Groggy swaying with the head hung low, for as long as the creature is
// dazed: a two-second loop.
Clip QuadrupedDazed(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 25);
    c.Track("Pelvis", [](float f) { return Turned(0, 0, 6 * Wave(f), Vector3(0.03f * Wave(f), -0.04f, 0)); });
    c.Track("Chest", [](float f) { return Turned(3, 0, -5 * Wave(f, 1, 0.15f), Vector3(0, -0.03f, 0)); });
    c.Track("Neck", [](float f) { return Turned(22, 8 * Wave(f, 1, 0.3f), 6 * Wave(f, 1, 0.3f)); });
    c.Track("Head", [](float f) { return Turned(12, 10 * Wave(f, 1, 0.45f), 10 * Wave(f, 1, 0.4f)); });
    c.Track("Jaw", [](float) { return Turned(-8); });
    c.Track("Tail1", [](float f) { return Turned(25, 4 * Wave(f)); });
    return c;
}

// Trap clips. The mine sits and ticks; when set off it hops, spins and keeps
// rattling until it goes off; a broken mine lies tilted and sunk.
Clip MineIdle(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 21);
    c.Track("Body", [](float f) { return Turned(0, 0, 0, Vector3(0, 0.004f * Wave(f), 0)); });
    return c;
}

Clip MineTrigger(const SkeletonBuilder& s)
{
    // Long enough to outlast any fuse: the clip holds its rattle to the end.
    Clip c(s, 8.0f, 321);
    c.Track("Body",
            [](float f)
            {
                const float t = f * 8.0f;
                const float hop = t < 0.4f ? std::sin(t / 0.4f * kPi) : 0.0f;
                const float spin = 360.0f * EaseOut(std::min(1.0f, t / 0.4f));
                const float rattle = t < 0.4f ? 0.0f : 4.0f * std::sin(t * 2 * kPi * 9);
                return Turned(rattle, spin, -rattle * 0.7f, Vector3(0, 0.18f * hop, 0));
            });
    return c;
}

Clip MineBroken(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 2);
    c.Track("Body", [](float) { return Turned(14, 0, -9, Vector3(0, -0.03f, 0)); });
    return c;
}

// The jaws: open and still; the snap (shut in under a tenth of a second, a
// bounce, then held shut for as long as the trap stays); shut and lying.
Clip JawsOpen(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 2);
    c.Track("JawLeft", [](float) { return Turned(0); });
    c.Track("JawRight", [](float) { return Turned(0); });
    return c;
}

float JawsClosure(float t)
{
    if (t < 0.08f)
        return EaseIn(t / 0.08f);
    if (t < 0.3f)
        return 1 - 0.12f * std::sin((t - 0.08f) / 0.22f * kPi) * (1 - (t - 0.08f) / 0.22f * 0.5f);
    return 1;
}

Clip JawsSnap(const SkeletonBuilder& s)
{
    Clip c(s, 20.0f, 401);
    c.Track("Base",
            [](float f)
            {
                const float t = f * 20.0f;
                const float jump = t < 0.25f ? std::sin(t / 0.25f * kPi) : 0.0f;
                return Turned(0, 0, 0, Vector3(0, 0.06f * jump, 0));
            });
    c.Track("JawLeft", [](float f) { return Turned(0, 0, -86 * JawsClosure(f * 20.0f)); });
    c.Track("JawRight", [](float f) { return Turned(0, 0, 86 * JawsClosure(f * 20.0f)); });
    return c;
}

Clip JawsShut(const SkeletonBuilder& s)
{
    Clip c(s, 2.0f, 2);
    c.Track("Base", [](float) { return Turned(0, 0, 12, Vector3(0, 0.03f, 0)); });
    c.Track("JawLeft", [](float) { return Turned(0, 0, -86); });
    c.Track("JawRight", [](float) { return Turned(0, 0, 86); });
    return c;
}

// --------------------------------------------------------------------- meshes

// Texture layout shared by every body: the upper 112 rows of a 128-pixel
// square hold the coat (u runs round a piece from its top, so 0.5 is the
// belly; v runs along it), the lowest 16 rows four swatches for eyes, nose,
// teeth and claws, and inner ears.
constexpr float kCoatRows = 112.0f / 128.0f;
enum Swatch
{
    kEye = 0,
    kNose = 1,
    kIvory = 2,
    kInnerEar = 3
};

void SwatchUv(Swatch swatch, float& u, float& v)
{
    u = (float(swatch) * 32.0f + 16.0f) / 128.0f;
    v = 120.0f / 128.0f;
}

struct MeshVertex
{
    Vector3 mPosition;
    Vector3 mNormal;
    float mU, mV;
    int mBones[3];
    float mWeights[3];
};

struct BodyMesh
{
    const SkeletonBuilder& mSkeleton;
    std::vector<MeshVertex> mVertices;
    std::vector<uint16_t> mIndices;

    explicit BodyMesh(const SkeletonBuilder& skeleton) : mSkeleton(skeleton) {}

    // Weights from the distance to each candidate bone's reach: a vertex
    // follows its nearest bones, blending where two meet.
    void Weigh(MeshVertex& v, const std::vector<int>& candidates) const
    {
        float best[3] = {0, 0, 0};
        int bones[3] = {-1, -1, -1};
        for (int bone : candidates)
        {
            const Vector3 a = mSkeleton.mModelPositions[size_t(bone)], b = mSkeleton.mSegmentEnds[size_t(bone)];
            const Vector3 ab = b - a;
            const float length2 = Dot(ab, ab);
            const float t = length2 > 1e-10f ? std::clamp(Dot(v.mPosition - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
            const Vector3 d = v.mPosition - (a + ab * t);
            const float d2 = Dot(d, d) + 0.0004f;
            const float w = 1.0f / (d2 * d2);
            for (int slot = 0; slot < 3; ++slot)
                if (w > best[slot])
                {
                    for (int move = 2; move > slot; --move)
                    {
                        best[move] = best[move - 1];
                        bones[move] = bones[move - 1];
                    }
                    best[slot] = w;
                    bones[slot] = bone;
                    break;
                }
        }
        const float total = best[0] + best[1] + best[2];
        for (int slot = 0; slot < 3; ++slot)
        {
            v.mBones[slot] = bones[slot];
            v.mWeights[slot] = total > 0 ? best[slot] / total : 0.0f;
        }
        // Tiny shares only blur the shape; drop them.
        for (int slot = 1; slot < 3; ++slot)
            if (v.mWeights[slot] < 0.02f)
            {
                v.mBones[slot] = -1;
                v.mWeights[slot] = 0;
            }
        const float kept = v.mWeights[0] + v.mWeights[1] + v.mWeights[2];
        for (float& w : v.mWeights)
            w /= kept;
    }

    uint16_t AddVertex(MeshVertex v, const std::vector<int>& candidates)
    {
        Weigh(v, candidates);
        mVertices.push_back(v);
        return uint16_t(mVertices.size() - 1);
    }

    // Front faces are clockwise seen from outside: for a triangle (a, b, c)
    // the cross product (b - a) x (c - a) points out of the surface.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, const Vector3& outward)
    {
        const Vector3 n =
            Cross(mVertices[b].mPosition - mVertices[a].mPosition, mVertices[c].mPosition - mVertices[a].mPosition);
        if (Dot(n, outward) < 0)
            std::swap(b, c);
        mIndices.insert(mIndices.end(), {a, b, c});
    }

    // Normals from the faces round each vertex.
    void SmoothNormals(size_t firstVertex, size_t firstIndex)
    {
        for (size_t i = firstVertex; i < mVertices.size(); ++i)
            mVertices[i].mNormal = Vector3(0, 0, 0);
        for (size_t i = firstIndex; i + 2 < mIndices.size(); i += 3)
        {
            MeshVertex& a = mVertices[mIndices[i]];
            MeshVertex& b = mVertices[mIndices[i + 1]];
            MeshVertex& c = mVertices[mIndices[i + 2]];
            const Vector3 n = Cross(b.mPosition - a.mPosition, c.mPosition - a.mPosition);
            a.mNormal += n;
            b.mNormal += n;
            c.mNormal += n;
        }
        for (size_t i = firstVertex; i < mVertices.size(); ++i)
            mVertices[i].mNormal = Normalised(mVertices[i].mNormal);
    }
};

// A centre-line point of a tube: where, and its half width and half height.
struct Ring
{
    Vector3 mCentre;
    float mWidth, mHeight;
};

struct TubeStyle
{
    Vector3 mUp = Vector3(0, 1, 0); // what the top of each ring leans to
    int mSegments = 10;
    int mSubdivisions = 3; // rings between two given ones
    float mShag = 0;       // fur roughness, in parts of the radius
    uint32_t mSeed = 1;
    float mVFrom = 0, mVTo = 1; // coat rows the tube covers
    bool mSwatch = false;       // the whole tube takes one swatch colour
    Swatch mSwatchKind = kEye;
    float mCapBulge = 0.3f; // how far the end caps round out, in parts of the radius
};

// A closed tube through the rings (smoothly interpolated), with both ends
// capped; its vertices weigh the candidate bones.
void Tube(BodyMesh& mesh, const std::vector<Ring>& rings, const std::vector<int>& candidates, const TubeStyle& style)
{
    const size_t firstVertex = mesh.mVertices.size(), firstIndex = mesh.mIndices.size();
    std::vector<Ring> path;
    const int n = int(rings.size());
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 0; k < style.mSubdivisions; ++k)
        {
            const float t = float(k) / float(style.mSubdivisions);
            const Ring& r0 = rings[size_t(std::max(0, i - 1))];
            const Ring& r1 = rings[size_t(i)];
            const Ring& r2 = rings[size_t(i + 1)];
            const Ring& r3 = rings[size_t(std::min(n - 1, i + 2))];
            path.push_back({CatmullRom(r0.mCentre, r1.mCentre, r2.mCentre, r3.mCentre, t),
                            r1.mWidth + (r2.mWidth - r1.mWidth) * EaseInOut(t),
                            r1.mHeight + (r2.mHeight - r1.mHeight) * EaseInOut(t)});
        }
    path.push_back(rings.back());
    const int count = int(path.size());
    const int columns = style.mSegments + 1;
    std::vector<Vector3> axisPoints;
    for (int i = 0; i < count; ++i)
    {
        const Vector3 forward =
            Normalised(path[size_t(std::min(count - 1, i + 1))].mCentre - path[size_t(std::max(0, i - 1))].mCentre);
        const Vector3 side = Normalised(Cross(style.mUp, forward));
        const Vector3 top = Normalised(Cross(forward, side));
        const float along = float(i) / float(count - 1);
        for (int j = 0; j < columns; ++j)
        {
            const float u = float(j) / float(style.mSegments);
            const float angle = u * 2 * kPi;
            float shag = 1;
            if (style.mShag > 0 && j < style.mSegments && i > 0 && i < count - 1)
                shag += style.mShag * (ContentTextures::FractalNoise(u, along, 6, 2, style.mSeed) * 2 - 1);
            if (style.mShag > 0 && j == style.mSegments && i > 0 && i < count - 1)
                shag += style.mShag * (ContentTextures::FractalNoise(0, along, 6, 2, style.mSeed) * 2 - 1);
            MeshVertex v{};
            v.mPosition = path[size_t(i)].mCentre + side * (std::sin(angle) * path[size_t(i)].mWidth * shag) +
                          top * (std::cos(angle) * path[size_t(i)].mHeight * shag);
            if (style.mSwatch)
                SwatchUv(style.mSwatchKind, v.mU, v.mV);
            else
            {
                v.mU = u;
                v.mV = (style.mVFrom + (style.mVTo - style.mVFrom) * along) * kCoatRows;
            }
            mesh.AddVertex(v, candidates);
        }
        axisPoints.push_back(path[size_t(i)].mCentre);
    }
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j < style.mSegments; ++j)
        {
            const uint16_t a = uint16_t(firstVertex + size_t(i * columns + j)), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + columns), d = uint16_t(c + 1);
            const Vector3 middle = Lerp(axisPoints[size_t(i)], axisPoints[size_t(i + 1)], 0.5f);
            const Vector3 outward = (mesh.mVertices[a].mPosition + mesh.mVertices[d].mPosition) * 0.5f - middle;
            mesh.Triangle(a, c, b, outward);
            mesh.Triangle(b, c, d, outward);
        }
    // Caps: a fan from each end's centre.
    for (int end = 0; end < 2; ++end)
    {
        const int ring = end == 0 ? 0 : count - 1;
        const Vector3 outward =
            end == 0 ? axisPoints[0] - axisPoints[1] : axisPoints[size_t(count - 1)] - axisPoints[size_t(count - 2)];
        MeshVertex centre{};
        centre.mPosition =
            axisPoints[size_t(ring)] +
            Normalised(outward) * (style.mCapBulge * std::min(path[size_t(ring)].mWidth, path[size_t(ring)].mHeight));
        const MeshVertex& edge = mesh.mVertices[firstVertex + size_t(ring * columns)];
        centre.mU = style.mSwatch ? edge.mU : 0.5f;
        centre.mV = edge.mV;
        const uint16_t c = mesh.AddVertex(centre, candidates);
        for (int j = 0; j < style.mSegments; ++j)
        {
            const uint16_t a = uint16_t(firstVertex + size_t(ring * columns + j));
            mesh.Triangle(c, a, uint16_t(a + 1), outward);
        }
    }
    mesh.SmoothNormals(firstVertex, firstIndex);
}

// A small ball (eyes, nose, knobs) of one swatch colour.
void Ball(BodyMesh& mesh, const Vector3& centre, float radius, float squash, Swatch swatch,
          const std::vector<int>& candidates)
{
    TubeStyle style{.mSegments = 8, .mSubdivisions = 1, .mSwatch = true, .mSwatchKind = swatch};
    std::vector<Ring> rings;
    for (int i = 0; i <= 4; ++i)
    {
        const float a = -kPi / 2 + kPi * float(i) / 4.0f;
        const float r = std::max(0.15f, std::cos(a)) * radius;
        rings.push_back({centre + Vector3(0, 0, std::sin(a) * radius), r, r * squash});
    }
    Tube(mesh, rings, candidates, style);
}

// A cone from a base centre to a tip (ears, spikes, teeth, claws).
void Cone(BodyMesh& mesh, const Vector3& base, const Vector3& tip, float radius, int segments, const Vector3& up,
          Swatch swatch, bool useSwatch, const std::vector<int>& candidates, float vFrom = 0, float vTo = 1)
{
    TubeStyle style{.mUp = up,
                    .mSegments = segments,
                    .mSubdivisions = 1,
                    .mVFrom = vFrom,
                    .mVTo = vTo,
                    .mSwatch = useSwatch,
                    .mSwatchKind = swatch};
    Tube(mesh,
         {{base, radius, radius},
          {Lerp(base, tip, 0.5f), radius * 0.55f, radius * 0.55f},
          {tip, radius * 0.05f, radius * 0.05f}},
         candidates, style);
}

// The shape of a quadruped's body: one set of numbers for the cat, another
// for the wolf.
struct BeastShape
{
    float mGirth; // torso thickness
    float mChest; // chest depth
    float mSnout; // snout length
    float mEar;   // ear height
    float mEarWidth;
    float mTail;      // tail thickness
    float mTailBrush; // tail thickening towards its end
    float mLeg;       // leg thickness
    float mShag;      // fur roughness
    float mRuff;      // extra thickness of neck and chest
    float mHead;      // skull size
    uint32_t mSeed;
};

const BeastShape kPetShape{0.9f, 1.0f, 0.8f, 0.075f, 0.04f, 0.032f, 0.0f, 0.9f, 0.0f, 0.0f, 1.3f, 11};
const BeastShape kWolfShape{1.05f, 1.05f, 1.15f, 0.11f, 0.045f, 0.05f, 0.035f, 1.0f, 0.22f, 0.05f, 1.15f, 23};

std::vector<int> Bones(const SkeletonBuilder& s, std::initializer_list<const char*> names)
{
    std::vector<int> bones;
    for (const char* name : names)
        bones.push_back(s.Find(name));
    return bones;
}

BodyMesh BeastMesh(const SkeletonBuilder& s, const BeastShape& shape)
{
    BodyMesh mesh(s);
    const float g = shape.mGirth, ch = shape.mChest, ruff = shape.mRuff;
    TubeStyle body{.mSegments = 14, .mShag = shape.mShag, .mSeed = shape.mSeed};
    // Torso from the rump to the chest front; the belly tucks up behind the chest.
    Tube(mesh,
         {{{0, 0.64f, -0.60f}, 0.05f * g, 0.05f * g},
          {{0, 0.63f, -0.52f}, 0.12f * g, 0.13f * g},
          {{0, 0.62f, -0.38f}, 0.14f * g, 0.15f * g},
          {{0, 0.64f, -0.16f}, 0.12f * g, 0.13f * g},
          {{0, 0.62f, 0.08f}, 0.14f * g, 0.17f * g * ch},
          {{0, 0.60f, 0.28f}, (0.15f + ruff) * g, (0.2f + ruff) * g * ch},
          {{0, 0.64f, 0.44f}, (0.12f + ruff) * g, (0.16f + ruff) * g * ch},
          {{0, 0.68f, 0.52f}, 0.06f * g, 0.08f * g}},
         Bones(s, {"Pelvis", "Spine", "Chest"}), body);
    // Neck, with the wolf's ruff.
    TubeStyle neck = body;
    neck.mSegments = 12;
    neck.mSeed = shape.mSeed + 1;
    Tube(mesh,
         {{{0, 0.66f, 0.36f}, (0.1f + ruff) * g, (0.12f + ruff) * g},
          {{0, 0.74f, 0.50f}, (0.09f + ruff) * g, (0.1f + ruff) * g},
          {{0, 0.84f, 0.62f}, 0.075f * g, 0.08f * g},
          {{0, 0.9f, 0.66f}, 0.05f * g, 0.05f * g}},
         Bones(s, {"Chest", "Neck", "Head"}), neck);
    // Head: the skull, then the snout.
    TubeStyle head{.mSegments = 12, .mSubdivisions = 2};
    const float sn = shape.mSnout, hd = shape.mHead;
    Tube(mesh,
         {{{0, 0.91f, 0.56f}, 0.03f * hd, 0.03f * hd},
          {{0, 0.92f, 0.60f}, 0.085f * hd, 0.08f * hd},
          {{0, 0.91f, 0.68f}, 0.095f * hd, 0.085f * hd},
          {{0, 0.89f, 0.68f + 0.08f * sn}, 0.07f * std::sqrt(hd), 0.06f * std::sqrt(hd)},
          {{0, 0.87f, 0.68f + 0.15f * sn}, 0.045f, 0.04f},
          {{0, 0.865f, 0.68f + 0.2f * sn}, 0.03f, 0.028f}},
         Bones(s, {"Head"}), head);
    // The lower jaw, hanging on its own bone.
    TubeStyle jaw{.mSegments = 8, .mSubdivisions = 2, .mVFrom = 0.8f};
    Tube(mesh,
         {{{0, 0.84f, 0.66f}, 0.05f, 0.025f},
          {{0, 0.835f, 0.68f + 0.12f * sn}, 0.035f, 0.02f},
          {{0, 0.835f, 0.68f + 0.18f * sn}, 0.02f, 0.012f}},
         Bones(s, {"Jaw"}), jaw);
    const std::vector<int> headOnly = Bones(s, {"Head"});
    const std::vector<int> jawOnly = Bones(s, {"Jaw"});
    for (int side = -1; side <= 1; side += 2)
    {
        const float x = float(side);
        // Ears: a coat cone with a flatter inner cone before it.
        const Vector3 earBase(0.05f * hd * x, 0.91f + 0.065f * hd, 0.62f),
            earTip(0.065f * hd * x, 0.91f + 0.065f * hd + shape.mEar, 0.6f);
        Cone(mesh, earBase, earTip, shape.mEarWidth, 6, Vector3(0, 0, 1), kEye, false, headOnly, 0.2f, 0.4f);
        Cone(mesh, earBase + Vector3(0, 0.005f, 0.012f), earTip + Vector3(0, -0.012f, 0.006f), shape.mEarWidth * 0.6f,
             5, Vector3(0, 0, 1), kInnerEar, true, headOnly);
        // Eyes.
        Ball(mesh, Vector3(0.05f * hd * x, 0.915f + 0.02f * hd, 0.7f + 0.02f * hd), 0.018f, 0.8f, kEye, headOnly);
        // Fangs, upper and lower.
        Cone(mesh, Vector3(0.022f * x, 0.85f, 0.68f + 0.17f * sn), Vector3(0.022f * x, 0.82f, 0.68f + 0.175f * sn),
             0.007f, 4, Vector3(0, 0, 1), kIvory, true, headOnly);
        Cone(mesh, Vector3(0.016f * x, 0.845f, 0.68f + 0.15f * sn), Vector3(0.016f * x, 0.87f, 0.68f + 0.155f * sn),
             0.006f, 4, Vector3(0, 0, 1), kIvory, true, jawOnly);
    }
    // Nose.
    Ball(mesh, Vector3(0, 0.878f, 0.68f + 0.205f * sn), 0.022f, 0.75f, kNose, headOnly);

    // Legs: from inside the body down through the joints to the paw.
    for (int side = -1; side <= 1; side += 2)
    {
        const float x = kLegX * float(side);
        const std::string k = side < 0 ? "Left" : "Right";
        const float l = shape.mLeg;
        TubeStyle leg{.mUp = Vector3(0, 0, 1),
                      .mSegments = 10,
                      .mSubdivisions = 2,
                      .mShag = shape.mShag * 0.6f,
                      .mSeed = shape.mSeed + 7 + uint32_t(side + 1)};
        Tube(mesh,
             {{{x * 0.9f, 0.7f, 0.31f}, 0.055f * l, 0.07f * l},
              {{x, 0.58f, 0.33f}, 0.065f * l, 0.085f * l},
              {{x, 0.44f, 0.345f}, 0.05f * l, 0.06f * l},
              {{x, 0.32f, 0.36f}, 0.038f * l, 0.042f * l},
              {{x, 0.18f, 0.365f}, 0.032f * l, 0.034f * l},
              {{x, 0.07f, 0.37f}, 0.03f * l, 0.032f * l},
              {{x, 0.035f, 0.41f}, 0.042f * l, 0.028f * l},
              {{x, 0.03f, 0.46f}, 0.02f * l, 0.015f * l}},
             Bones(s, {"Chest", ("Front" + k + "Upper").c_str(), ("Front" + k + "Lower").c_str(),
                       ("Front" + k + "Paw").c_str()}),
             leg);
        leg.mSeed += 5;
        Tube(mesh,
             {{{x * 0.9f, 0.7f, -0.42f}, 0.07f * l, 0.1f * l},
              {{x, 0.56f, -0.38f}, 0.075f * l, 0.1f * l},
              {{x, 0.44f, -0.33f}, 0.055f * l, 0.07f * l},
              {{x, 0.34f, -0.31f}, 0.04f * l, 0.05f * l},
              {{x, 0.23f, -0.37f}, 0.034f * l, 0.04f * l},
              {{x, 0.13f, -0.43f}, 0.03f * l, 0.034f * l},
              {{x, 0.06f, -0.405f}, 0.03f * l, 0.03f * l},
              {{x, 0.03f, -0.36f}, 0.04f * l, 0.027f * l},
              {{x, 0.027f, -0.32f}, 0.02f * l, 0.015f * l}},
             Bones(s, {"Pelvis", ("Hind" + k + "Upper").c_str(), ("Hind" + k + "Lower").c_str(),
                       ("Hind" + k + "Paw").c_str()}),
             leg);
        // Claws on the front paws.
        const std::vector<int> paw = Bones(s, {("Front" + k + "Paw").c_str()});
        for (int claw = -1; claw <= 1; ++claw)
            Cone(mesh, Vector3(x + 0.015f * float(claw), 0.03f, 0.455f),
                 Vector3(x + 0.017f * float(claw), 0.012f, 0.48f), 0.006f, 4, Vector3(0, 1, 0), kIvory, true, paw);
    }
    // Tail: long and thin for the cat, a brush for the wolf.
    TubeStyle tail{.mSegments = 9, .mShag = shape.mShag * 1.5f, .mSeed = shape.mSeed + 31};
    const float t = shape.mTail, b = shape.mTailBrush;
    Tube(mesh,
         {{{0, 0.65f, -0.46f}, t * 1.2f, t * 1.2f},
          {{0, 0.66f, -0.54f}, t, t},
          {{0, 0.58f, -0.76f}, t * 0.85f + b, t * 0.85f + b},
          {{0, 0.47f, -0.98f}, t * 0.7f + b * 1.3f, t * 0.7f + b * 1.3f},
          {{0, 0.4f, -1.12f}, t * 0.45f + b * 0.6f, t * 0.45f + b * 0.6f},
          {{0, 0.38f, -1.17f}, t * 0.15f, t * 0.15f}},
         Bones(s, {"Pelvis", "Tail1", "Tail2", "Tail3"}), tail);
    return mesh;
}

// The mine: a flat dome on a rim with eight spikes and a red eye on top.
BodyMesh MineMesh(const SkeletonBuilder& s)
{
    BodyMesh mesh(s);
    const std::vector<int> body = Bones(s, {"Body"});
    TubeStyle disc{.mUp = Vector3(0, 0, 1), .mSegments = 20, .mSubdivisions = 2};
    disc.mCapBulge = 0; // flat on the ground
    // A lathe along y: the rings lie flat.
    Tube(mesh,
         {{{0, 0.0f, 0}, 0.2f, 0.2f},
          {{0, 0.01f, 0}, 0.3f, 0.3f},
          {{0, 0.05f, 0}, 0.32f, 0.32f},
          {{0, 0.08f, 0}, 0.28f, 0.28f},
          {{0, 0.11f, 0}, 0.18f, 0.18f},
          {{0, 0.125f, 0}, 0.06f, 0.06f}},
         body, disc);
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2 * kPi * float(i) / 8.0f + kPi / 8;
        const Vector3 out(std::sin(a), 0, std::cos(a));
        Cone(mesh, out * 0.27f + Vector3(0, 0.06f, 0), out * 0.42f + Vector3(0, 0.1f, 0), 0.025f, 5, Vector3(0, 1, 0),
             kIvory, true, body);
    }
    Ball(mesh, Vector3(0, 0.13f, 0), 0.035f, 0.6f, kEye, body);
    return mesh;
}

// The jaw trap: a round base plate with the trigger pan, and two half-ring
// jaws with teeth along their outer edges that meet above the pan when shut.
BodyMesh JawsMesh(const SkeletonBuilder& s)
{
    BodyMesh mesh(s);
    const std::vector<int> base = Bones(s, {"Base"});
    TubeStyle plate{.mUp = Vector3(0, 0, 1), .mSegments = 16, .mSubdivisions = 1, .mCapBulge = 0};
    Tube(mesh,
         {{{0, 0.0f, 0}, 0.1f, 0.16f},
          {{0, 0.015f, 0}, 0.11f, 0.17f},
          {{0, 0.03f, 0}, 0.1f, 0.16f},
          {{0, 0.035f, 0}, 0.05f, 0.08f}},
         base, plate);
    // The trigger pan.
    Tube(mesh, {{{0, 0.03f, 0}, 0.06f, 0.06f}, {{0, 0.045f, 0}, 0.06f, 0.06f}, {{0, 0.05f, 0}, 0.045f, 0.045f}}, base,
         plate);
    for (int side = -1; side <= 1; side += 2)
    {
        const float x = float(side);
        const std::vector<int> jaw = Bones(s, {side < 0 ? "JawLeft" : "JawRight"});
        // The jaw: a flat half ring from the hinge outwards, lying on the ground.
        std::vector<Ring> arc;
        for (int i = 0; i <= 8; ++i)
        {
            const float a = -kPi / 2 + kPi * float(i) / 8.0f;
            arc.push_back({Vector3(x * (0.05f + 0.26f * std::cos(a)), 0.04f, 0.26f * std::sin(a)), 0.018f, 0.012f});
        }
        TubeStyle bar{.mSegments = 6, .mSubdivisions = 2};
        Tube(mesh, arc, jaw, bar);
        // Teeth along the arc pointing up: shut, they point at each other.
        for (int i = 1; i < 12; ++i)
        {
            const float a = -kPi / 2 + kPi * float(i) / 12.0f;
            const Vector3 at(x * (0.05f + 0.26f * std::cos(a)), 0.045f, 0.26f * std::sin(a));
            Cone(mesh, at, at + Vector3(0, 0.07f, 0), 0.014f, 4, Vector3(1, 0, 0), kIvory, true, jaw);
        }
    }
    return mesh;
}

std::vector<uint8_t> MeshBytes(const BodyMesh& mesh)
{
    using Vertex = MeshBuilder::PlainVertex;
    TriangleList list(unsigned(mesh.mIndices.size() / 3), unsigned(mesh.mVertices.size()), MeshBuilder::kPlainFormat);
    list.CreateBoneWeights();
    for (size_t i = 0; i < mesh.mVertices.size(); ++i)
    {
        const MeshVertex& v = mesh.mVertices[i];
        Vertex out{{v.mPosition.x, v.mPosition.y, v.mPosition.z},
                   {v.mNormal.x, v.mNormal.y, v.mNormal.z},
                   0xFFFFFFFF,
                   {v.mU, v.mV}};
        std::memcpy(list.mVertices + i * sizeof(Vertex), &out, sizeof(out));
        for (int k = 0; k < 3; ++k)
        {
            list.mBoneWeights[i].mInfluences[k].mBone = v.mBones[k];
            list.mBoneWeights[i].mInfluences[k].mWeight = v.mWeights[k];
        }
    }
    std::memcpy(list.mTriangles, mesh.mIndices.data(), mesh.mIndices.size() * sizeof(uint16_t));
    list.mNumVertices = unsigned(mesh.mVertices.size());
    list.mNumTriangles = unsigned(mesh.mIndices.size() / 3);
    std::vector<uint8_t> bytes;
    list.SaveToMemory(bytes);
    return bytes;
}

// ------------------------------------------------------------------- textures

using ContentTextures::Canvas;
using ContentTextures::FractalNoise;
using ContentTextures::MixColour;
using ContentTextures::Scale;
using ContentTextures::SmoothStep;

constexpr unsigned kBodyTextureSize = 128;

void PaintSwatches(Canvas& canvas, const Colour swatches[4])
{
    for (unsigned y = 112; y < kBodyTextureSize; ++y)
        for (unsigned x = 0; x < kBodyTextureSize; ++x)
        {
            const Colour& c = swatches[x / 32];
            // A slight highlight in each swatch's middle keeps eyes from looking flat.
            const float dx = (float(x % 32) - 16) / 16, dy = (float(y) - 120) / 8;
            const float light = 1.15f - 0.25f * std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            canvas.At(x, y) = ContentTextures::ToArgb(Scale(c, light));
        }
}

Canvas CoatCanvas(const Coat& coat, std::vector<float>* heights)
{
    Canvas canvas(kBodyTextureSize, kBodyTextureSize);
    if (heights != nullptr)
        heights->assign(size_t(kBodyTextureSize) * kBodyTextureSize, 0.5f);
    for (unsigned y = 0; y < 112; ++y)
        for (unsigned x = 0; x < kBodyTextureSize; ++x)
        {
            const float u = (float(x) + 0.5f) / kBodyTextureSize, v = (float(y) + 0.5f) / 112.0f;
            // 0 on the back (u = 0 or 1), 1 under the belly (u = 0.5).
            const float belly = 0.5f - 0.5f * std::cos(2 * kPi * u);
            Colour c = MixColour(coat.mBack, coat.mBelly, SmoothStep(0.35f, 0.85f, belly));
            const float fine = FractalNoise(u, v, 16, 3, coat.mSeed);
            const float coarse = FractalNoise(u, v, 4, 3, coat.mSeed + 7);
            // Streaks: noise stretched along v, for long fur.
            const float streak = FractalNoise(u * 4, v * 0.5f, 8, 3, coat.mSeed + 13);
            c = Scale(c, 0.85f + 0.3f * fine * (1 - coat.mStreaks) + coat.mStreaks * (0.7f + 0.5f * streak) -
                             coat.mStreaks * 0.45f);
            if (coat.mStripes > 0)
            {
                // Wavy bands across v, fading towards the belly.
                const float band = std::sin((v * 9 + 0.35f * std::sin(u * 2 * kPi * 2) + 0.6f * coarse) * 2 * kPi);
                const float mark = SmoothStep(0.55f, 0.85f, band) * (1 - SmoothStep(0.3f, 0.7f, belly)) * coat.mStripes;
                c = MixColour(c, coat.mMarking, mark);
            }
            else
            {
                // A dark saddle along the back.
                const float saddle = (1 - SmoothStep(0.08f, 0.3f, belly)) * (0.6f + 0.4f * coarse);
                c = MixColour(c, coat.mMarking, saddle * 0.7f);
            }
            c.a = 1;
            canvas.At(x, y) = ContentTextures::ToArgb(c);
            if (heights != nullptr)
                (*heights)[size_t(y) * kBodyTextureSize + x] = coat.mStreaks > 0.3f ? streak : fine;
        }
    const Colour swatches[4] = {coat.mEye, coat.mNose, coat.mIvory, coat.mInnerEar};
    PaintSwatches(canvas, swatches);
    return canvas;
}

// Metal for the traps: dark iron for the mine, pale blue-silver for the jaws,
// with scratches and rivet-like spots.
Canvas MetalCanvas(const Colour& base, const Colour& light, const Colour swatches[4], uint32_t seed)
{
    Canvas canvas(64, 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
        {
            const float u = (float(x) + 0.5f) / 64, v = (float(y) + 0.5f) / 64;
            const float grain = FractalNoise(u * 0.2f, v, 16, 3, seed);
            const float blotch = FractalNoise(u, v, 4, 3, seed + 5);
            Colour c = MixColour(base, light, 0.3f + 0.5f * grain * blotch + 0.2f * SmoothStep(0.4f, 0.6f, grain));
            const float scratch = SmoothStep(0.92f, 0.97f, FractalNoise(u * 3, v * 0.3f, 8, 2, seed + 9));
            c = MixColour(c, light, scratch * 0.6f);
            canvas.At(x, y) = ContentTextures::ToArgb(c);
        }
    // Swatches on the lowest eighth, as on the bodies.
    for (unsigned y = 56; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            canvas.At(x, y) = ContentTextures::ToArgb(swatches[x / 16]);
    return canvas;
}

// --------------------------------------------------------------------- the set

// Ground speeds the gaits are made for (units per second).
constexpr float kWalkSpeed = 1.2f;
constexpr float kWolfSpeed = 3.8f;
constexpr float kCompanionSpeed = 5.6f;

std::vector<uint8_t> SkeletonBytes(const SkeletonBuilder& s)
{
    const std::vector<unsigned char> bytes = WriteRiggingSkeleton(s.mData);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> all;
    const std::string beasts = "data/creatures/beasts/";
    const std::string traps = "data/creatures/inanimate/";
    auto add = [&](const std::string& path, std::vector<uint8_t> bytes) { all.push_back({path, std::move(bytes)}); };
    // The body textures are seen from afar: each has its whole mip chain.
    auto addDds = [&](const std::string& path, const Canvas& canvas)
    { all.push_back(ContentTextures::DdsFile(path, TextureFormat::R8G8B8, canvas, true)); };

    const SkeletonBuilder q = Quadruped();
    add(beasts + "quadruped.skeleton", SkeletonBytes(q));
    add(beasts + "idle.animation", QuadrupedIdle(q).Bytes());
    // The speeds are the movement speeds of the creature files: the wolf
    // trots, the companion runs; the walk is a slow prowl.
    add(beasts + "walk.animation", QuadrupedGait(q, kWalkSpeed, 24, 0.012f, false).Bytes());
    add(beasts + "trot.animation", QuadrupedGait(q, kWolfSpeed, 30, 0.025f, false).Bytes());
    add(beasts + "run.animation", QuadrupedGait(q, kCompanionSpeed, 40, 0.03f, true).Bytes());
    add(beasts + "attack.animation", QuadrupedAttack(q).Bytes());
    add(beasts + "hit.animation", QuadrupedHit(q).Bytes());
    add(beasts + "death.animation", QuadrupedDeath(q).Bytes());
    add(beasts + "dead.animation", QuadrupedDead(q).Bytes());
    add(beasts + "howl.animation", QuadrupedHowl(q).Bytes());
    add(beasts + "dazed.animation", QuadrupedDazed(q).Bytes());
    add(beasts + "prowlerPet.itlb", MeshBytes(BeastMesh(q, kPetShape)));
    add(beasts + "wolf.itlb", MeshBytes(BeastMesh(q, kWolfShape)));
    struct CoatFile
    {
        const char* name;
        const Coat& coat;
        float bump;
    };
    for (const CoatFile& file : {CoatFile{"prowlerPetLight", kLightPetCoat, 1.5f},
                                 CoatFile{"prowlerPetDark", kDarkPetCoat, 1.5f}, CoatFile{"wolf", kWolfCoat, 3.0f}})
    {
        std::vector<float> heights;
        const Canvas coat = CoatCanvas(file.coat, &heights);
        addDds(beasts + file.name + ".dds", coat);
        addDds(beasts + file.name + "_normal.dds",
               ContentTextures::NormalsOfHeights(heights, kBodyTextureSize, kBodyTextureSize, file.bump));
    }

    const SkeletonBuilder mine = MineSkeleton();
    add(traps + "fragMine.skeleton", SkeletonBytes(mine));
    add(traps + "fragMineIdle.animation", MineIdle(mine).Bytes());
    add(traps + "fragMineTrigger.animation", MineTrigger(mine).Bytes());
    add(traps + "fragMineBroken.animation", MineBroken(mine).Bytes());
    add(traps + "fragMine.itlb", MeshBytes(MineMesh(mine)));
    const Colour mineSwatches[4] = {
        {1.0f, 0.12f, 0.05f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.55f, 0.52f, 0.48f, 1}, {0.3f, 0.28f, 0.25f, 1}};
    addDds(traps + "fragMine.dds", MetalCanvas(kMineMetal[0], kMineMetal[1], mineSwatches, 404));

    const SkeletonBuilder jaws = JawsSkeleton();
    add(traps + "mithralJaws.skeleton", SkeletonBytes(jaws));
    add(traps + "mithralJawsOpen.animation", JawsOpen(jaws).Bytes());
    add(traps + "mithralJawsSnap.animation", JawsSnap(jaws).Bytes());
    add(traps + "mithralJawsShut.animation", JawsShut(jaws).Bytes());
    add(traps + "mithralJaws.itlb", MeshBytes(JawsMesh(jaws)));
    const Colour jawSwatches[4] = {
        {0.35f, 0.4f, 0.48f, 1}, {0.2f, 0.22f, 0.26f, 1}, {0.88f, 0.93f, 1.0f, 1}, {0.5f, 0.55f, 0.62f, 1}};
    addDds(traps + "mithralJaws.dds", MetalCanvas(kJawsMetal[0], kJawsMetal[1], jawSwatches, 505));
    return all;
}
} // namespace ContentBeasts
