/*
 * Builds the humanoid creatures and the hand weapons from code. MakeAll is the way through: the
 * rig's skeleton and animations, a skeleton file per fighting style, a skinned mesh and painted
 * textures for each look, then the weapons. Each shape is a row of LatheMesh::Lathe calls that
 * append rings of vertices to one mesh. Meshes and textures meet only in a material number, which
 * Lathe turns into one of eight horizontal texture bands and PaintBand fills. Tilt turns the
 * vertices added so far and Save copies them out, so both follow the last Lathe call.
 */
#include "tools/content/creatureSet.h"

#include "tools/content/contentFiles.h"
#include "tools/content/emoteScriptSet.h"
#include "tools/content/humanoidRig.h"
#include "tools/content/meshBuilder.h"
#include "tools/content/prowlerSet.h"
#include "tools/content/textureSet.h"

#include "platform/graphics/triangleList.h"

#include <array>
#include <cstring>
#include <functional>

namespace ContentCreatures
{
namespace
{
using ContentTextures::Canvas;
using ContentTextures::Clamp;
using ContentTextures::FractalNoise;
using ContentTextures::Mix;
using ContentTextures::MixColour;
using ContentTextures::Scale;
using ContentTextures::SmoothStep;
using ContentTextures::ToArgb;
using HumanoidRig::RestPosition;

constexpr const char* kItemFolder = "data/items/";

// ------------------------------------------------------------------ meshes
} // namespace

// Puts the whole weight in slot 0 and leaves the other slots as Influences starts out. Blend falls
// back to this at its two ends.
Influences Rigid(int bone)
{
    Influences i;
    i.mBone[0] = bone;
    i.mWeight[0] = 1;
    return i;
}

namespace
{
// Shares a vertex between two bones with weights that add up to 1: 0.25 towards b gives 0.75 to a
// and 0.25 to b. The factor is clamped first, so callers may pass values beyond either end, and
// equal bones give one influence instead of the same bone twice.
Influences Blend(int a, int b, float towardsB)
{
    towardsB = Clamp(towardsB, 0, 1);
    if (a == b || towardsB <= 0.0f)
        return Rigid(a);
    if (towardsB >= 1.0f)
        return Rigid(b);
    Influences i;
    i.mBone[0] = a;
    i.mWeight[0] = 1 - towardsB;
    i.mBone[1] = b;
    i.mWeight[1] = towardsB;
    return i;
}

// Bones along a lathe: at each knot's t the knot's bone alone, between two
// knots an eased blend of both.
WeightFunction Knots(std::vector<std::pair<float, int>> knots)
{
    // The lambda holds its own copy of the knots, as it outlives this call. It needs at least one
    // knot and rising t values. A single knot gives its bone at every t, which is how rigid parts
    // are written. Two knots at one t cause no division by zero, since a t that fits the second
    // has already been answered by the first.
    return [knots](const Vector3&, float t)
    {
        if (t <= knots.front().first)
            return Rigid(knots.front().second);
        for (size_t k = 1; k < knots.size(); ++k)
            if (t <= knots[k].first)
            {
                const float f = (t - knots[k - 1].first) / (knots[k].first - knots[k - 1].first);
                return Blend(knots[k - 1].second, knots[k].second, SmoothStep(0, 1, f));
            }
        return Rigid(knots.back().second);
    };
}

// A limb from its bone's joint to its child's: the parent shares the first
// end, the child the last.
WeightFunction Joint(int parent, int bone, int child)
{
    // The outer knots lie beyond 0 and 1, so neither end ring belongs wholly to a neighbour. At t
    // = 0 the way from parent to bone is 0.12 / 0.27 = 0.44 done before easing, and at t = 1 the
    // way to the child is 0.15 / 0.27 = 0.56 done. From 0.15 to 0.85 the bone is alone.
    return Knots({{-0.12f, parent}, {0.15f, bone}, {0.85f, bone}, {1.12f, child}});
}

// A round-ended profile: a ring of zero size at each end and the given
// radii (side, depth) at the listed t.
std::vector<Ring> Capsule(std::vector<Ring> middle, float endSide = 0.0f, float endDepth = 0.0f)
{
    // The list must hold at least one ring, since its first and last are read unasked. The end
    // rings take over their neighbours' shifts, so that a shifted profile closes straight. Nonzero
    // end radii leave a small open ring instead of a point, as on the arms and legs, where the
    // next part overlaps the end.
    std::vector<Ring> rings;
    const Ring& a = middle.front();
    const Ring& b = middle.back();
    rings.push_back({0, endSide, endDepth, a.mShiftSide, a.mShiftDepth});
    for (const Ring& r : middle)
        rings.push_back(r);
    rings.push_back({1, endSide, endDepth, b.mShiftSide, b.mShiftDepth});
    return rings;
}

// Gives count + 1 rings evenly spaced in t, their radii following a sine from 0 to 0. With count 4
// the factors are 0, 0.71, 1, 0.71, 0. An odd count has no ring in the middle, so the default 7
// reaches only 0.97 of the given radii. The count must be at least 1, as it divides.
std::vector<Ring> Ellipsoid(float side, float depth, int count = 7, float shiftDepth = 0)
{
    std::vector<Ring> rings;
    for (int i = 0; i <= count; ++i)
    {
        const float t = float(i) / float(count);
        const float s = std::sin(HumanoidRig::kPi * t);
        rings.push_back({t, side * s, depth * s, 0, shiftDepth});
    }
    return rings;
}

// ------------------------------------------------------------ body looks

LatheMesh BuildBody(const BodyShape& shape)
{
    using namespace HumanoidRig;
    // The parts are separate shells that overlap instead of sharing vertices. Only their bone
    // weights keep them together once the skeleton moves, so neighbouring parts need similar
    // weights where they meet.
    LatheMesh m;
    // Bulk scales girth and leaves the joints where the rig has them, so that one skeleton and one
    // set of animations fit each body. The shoulder factor comes on top of it: with 1.1 and 1.08
    // the widest chest ring is 0.205 * 1.188 = 0.244 to each side.
    const float k = shape.mBulk;
    const float w = shape.mShoulders * k;

    // Torso from below the hips to the base of the neck.
    {
        const Vector3 a(0, 0.80f, 0), b(0, 1.57f, 0);
        const float h = b.y - a.y;
        // Turns a height in the model into this lathe's t, so that the knots below can be given as
        // heights: 1.10 becomes 0.30 / 0.77 = 0.39.
        auto at = [&](float y) { return (y - a.y) / h; };
        std::vector<Ring> rings = {
            {0.0f, 0.10f * k, 0.07f * k},
            {0.06f, 0.165f * k, 0.11f * k},
            {0.25f, 0.16f * k, 0.105f * k},
            {0.42f, 0.15f * k, 0.10f * k, 0, -0.005f},
            {0.62f, 0.18f * w, 0.12f * k, 0, -0.01f},
            {0.80f, 0.205f * w, 0.125f * k},
            {0.90f, 0.19f * w, 0.11f * k},
            {0.97f, 0.10f * w, 0.07f * k},
            {1.0f, 0.05f, 0.045f},
        };
        // Below 0.95 the torso follows the pelvis alone, then eases into the spine at 1.10 and the
        // chest at 1.32. From there up it is the chest alone, so a turning neck does not drag the
        // shoulders along.
        m.Lathe(a, b, rings, shape.mTorsoMaterial,
                Knots({{at(0.95f), kPelvis}, {at(1.10f), kSpine}, {at(1.32f), kChest}, {at(1.56f), kChest}}), 14);
    }
    if (shape.mBelt)
    {
        const Vector3 a(0, 0.95f, 0), b(0, 1.02f, 0);
        // The belt's radii lie about 0.005 outside the torso at the same height (0.167 against
        // some 0.161 at 0.95, before bulk), so that the two surfaces do not cut through each
        // other.
        m.Lathe(a, b, {{0, 0.167f * k, 0.112f * k}, {1, 0.162f * k, 0.108f * k}}, kLeather,
                Knots({{0, kPelvis}, {1, kSpine}}), 14);
        m.Lathe(a + Vector3(0, 0.005f, -0.11f * k), a + Vector3(0, 0.065f, -0.115f * k),
                Capsule({{0.2f, 0.03f, 0.012f}, {0.8f, 0.03f, 0.012f}}), kMetal, Knots({{0, kPelvis}, {1, kSpine}}), 6);
    }
    // Neck and head (the face looks along +z).
    m.Lathe(Vector3(0, 1.52f, 0), Vector3(0, 1.68f, 0), {{0, 0.055f * k, 0.05f * k}, {1, 0.05f * k, 0.05f * k}}, kSkin,
            Knots({{0.2f, kNeck}, {0.8f, kHead}}), 8);
    const Vector3 headBottom(0, 1.61f, 0), headTop(0, 1.86f, 0);
    // Here t rises from chin to crown, and Lathe lays t = 0 at the top of the texture band. The
    // face is therefore painted with its mouth at a smaller v than its eyes: v 0.6 lands near y
    // 1.77. Changing the head's ends moves the painted features with it.
    m.Lathe(headBottom, headTop, Ellipsoid(0.1f, 0.115f, 8, 0.01f), kFace, Knots({{0, kHead}}), 12);
    if (shape.mHelmet)
    {
        m.Lathe(Vector3(0, 1.69f, 0), Vector3(0, 1.885f, 0),
                {{0, 0.115f, 0.13f},
                 {0.3f, 0.118f, 0.132f},
                 {0.6f, 0.105f, 0.118f},
                 {0.85f, 0.07f, 0.08f},
                 {1, 0.0f, 0.0f}},
                kMetal, Knots({{0, kHead}}), 12);
        // A crest from brow to nape.
        m.Lathe(
            Vector3(0, 1.86f, 0.1f), Vector3(0, 1.86f, -0.14f),
            Capsule(
                {{0.15f, 0.012f, 0.06f, 0, 0.03f}, {0.5f, 0.014f, 0.08f, 0, 0.05f}, {0.85f, 0.012f, 0.05f, 0, 0.02f}}),
            kAccent, Knots({{0, kHead}}), 6);
    }
    if (shape.mHorns)
        for (float sx : {1.0f, -1.0f})
        {
            m.Lathe(Vector3(0.09f * sx, 1.80f, 0.0f), Vector3(0.24f * sx, 1.98f, 0.05f),
                    {{0, 0.03f, 0.03f}, {0.5f, 0.022f, 0.022f}, {1, 0.0f, 0.0f}}, kAccent, Knots({{0, kHead}}), 6);
        }
    if (shape.mPointedHat)
    {
        // A brim made from a lathe only 0.02 long: the rings run from the axis out to 0.2 and back
        // again, which gives a flat disc with an upper and a lower face.
        m.Lathe(Vector3(0, 1.78f, 0), Vector3(0, 1.80f, 0),
                {{0, 0.0f, 0.0f}, {0.1f, 0.2f, 0.2f}, {0.9f, 0.2f, 0.2f}, {1, 0.0f, 0.0f}}, kMain, Knots({{0, kHead}}),
                12);
        m.Lathe(Vector3(0, 1.79f, 0), Vector3(0.0f, 2.18f, -0.1f),
                {{0, 0.105f, 0.115f}, {0.5f, 0.06f, 0.065f}, {0.85f, 0.025f, 0.025f}, {1, 0.0f, 0.0f}}, kMain,
                Knots({{0, kHead}}), 10);
        m.Lathe(Vector3(0, 1.785f, 0), Vector3(0, 1.83f, -0.005f), {{0, 0.108f, 0.118f}, {1, 0.1f, 0.11f}}, kAccent,
                Knots({{0, kHead}}), 10);
    }
    // The hood is drawn with the kHair band, as are the cape, the loincloth, the ears, the muzzle,
    // the mane and the tail. The looks that wear a hood therefore give that band a cloth pattern
    // instead of fur.
    if (shape.mHood)
    {
        // Moved back behind the head, so that the face shows in its opening.
        m.Lathe(Vector3(0, 1.57f, -0.01f), Vector3(0, 1.93f, -0.05f),
                {{0, 0.09f, 0.07f, 0, 0.04f},
                 {0.3f, 0.125f, 0.11f, 0, 0.065f},
                 {0.6f, 0.125f, 0.11f, 0, 0.065f},
                 {0.85f, 0.09f, 0.08f, 0, 0.05f},
                 {1, 0.0f, 0.0f, 0, 0.06f}},
                kHair, Knots({{0.1f, kNeck}, {0.35f, kHead}}), 12);
    }
    // The mask ends at y 1.71, over the painted mouth and below the eyes. It is a little wider
    // than the head at the same height, so the face does not show through.
    if (shape.mMask)
        m.Lathe(Vector3(0, 1.58f, 0.0f), Vector3(0, 1.71f, 0.0f),
                {{0, 0.07f, 0.075f, 0, 0.01f}, {0.5f, 0.102f, 0.118f, 0, 0.015f}, {1, 0.104f, 0.12f, 0, 0.012f}},
                kAccent, Knots({{0, kNeck}, {0.5f, kHead}}), 12);
    if (shape.mEars)
        for (float sx : {1.0f, -1.0f})
            m.Lathe(Vector3(0.07f * sx, 1.80f, -0.01f), Vector3(0.13f * sx, 1.99f, -0.04f),
                    {{0, 0.035f, 0.02f}, {0.4f, 0.03f, 0.016f}, {1, 0.0f, 0.0f}}, kHair, Knots({{0, kHead}}), 6);
    if (shape.mMuzzle)
        m.Lathe(Vector3(0, 1.69f, 0.06f), Vector3(0, 1.68f, 0.2f),
                {{0, 0.05f, 0.045f}, {0.6f, 0.04f, 0.035f}, {0.9f, 0.025f, 0.02f}, {1, 0.0f, 0.0f}}, kHair,
                Knots({{0, kHead}}), 8);
    // The weights pass from the chest over the neck to the head, so the mane bends with a turning
    // head while its lower end stays on the back.
    if (shape.mMane)
        m.Lathe(Vector3(0, 1.40f, -0.06f), Vector3(0, 1.86f, -0.09f),
                {{0, 0.12f, 0.06f, 0, -0.04f},
                 {0.45f, 0.15f, 0.09f, 0, -0.06f},
                 {0.8f, 0.11f, 0.09f, 0, -0.05f},
                 {1, 0.0f, 0.0f, 0, -0.03f}},
                kHair, Knots({{0.15f, kChest}, {0.5f, kNeck}, {0.8f, kHead}}), 10);

    // Arms.
    for (int right = 0; right < 2; ++right)
    {
        const int upper = right ? kUpperArmRight : kUpperArmLeft, lower = right ? kLowerArmRight : kLowerArmLeft;
        const int hand = right ? kHandRight : kHandLeft;
        const float sx = right ? 1.0f : -1.0f;
        // The limb ends come from the rig's rest pose, not from numbers here, so the mesh follows
        // when the rig's joints are moved. Offsets below are relative to these joints.
        const Vector3 shoulder = RestPosition(upper), elbow = RestPosition(lower), wrist = RestPosition(hand);
        // Moves the upper end 0.015 towards the middle of the body on either side, which sinks it
        // into the torso.
        const Vector3 in(-0.015f * sx, 0, 0);
        m.Lathe(shoulder + Vector3(0, 0.05f, 0) + in, elbow,
                Capsule({{0.12f, 0.065f * k, 0.065f * k}, {0.5f, 0.06f * k, 0.058f * k}, {0.9f, 0.05f * k, 0.05f * k}},
                        0.03f * k, 0.03f * k),
                shape.mArmMaterial, Joint(kChest, upper, lower), 9);
        // Starts 0.02 above the elbow, inside the upper arm's lower end, so that a bent elbow
        // opens no gap. The shin does the same at the knee.
        m.Lathe(elbow + Vector3(0, 0.02f, 0), wrist,
                Capsule({{0.1f, 0.05f * k, 0.05f * k}, {0.4f, 0.05f * k, 0.048f * k}, {0.9f, 0.038f * k, 0.036f * k}},
                        0.03f * k, 0.03f * k),
                shape.mForearmMaterial, Joint(upper, lower, hand), 9);
        // The arm hangs down in the rest pose, so the hand goes on along -y from the wrist. Its
        // size does not grow with bulk, and from a quarter of its length it is all on the hand
        // bone, which also carries the weapon.
        m.Lathe(wrist + Vector3(0, 0.01f, 0), wrist + Vector3(0, -0.12f, 0.015f),
                Capsule({{0.2f, 0.035f, 0.028f}, {0.6f, 0.04f, 0.025f}}), shape.mHandMaterial,
                Knots({{0, lower}, {0.25f, hand}}), 8);
        // The number is both the switch and the radius of the shoulder plate: 0 means none.
        if (shape.mPauldrons > 0)
        {
            const float r = shape.mPauldrons;
            // The lower rim follows the upper arm and the top follows the chest, so a raised arm
            // lifts the plate without tearing it off the shoulder.
            m.Lathe(shoulder + Vector3(0.02f * sx, -r * 0.9f, 0), shoulder + Vector3(0.02f * sx, r * 0.75f, 0),
                    {{0, r * 1.05f, r * 1.0f},
                     {0.25f, r * 1.1f, r * 1.05f},
                     {0.6f, r * 0.95f, r * 0.9f},
                     {0.85f, r * 0.6f, r * 0.55f},
                     {1, 0.0f, 0.0f}},
                    kMetal, Knots({{0, upper}, {1.0f, kChest}}), 10);
            // Spikes stand on the plates and take their size from them, so the flag has no effect
            // on a body without pauldrons.
            if (shape.mSpikes)
                m.Lathe(shoulder + Vector3(0.02f * sx, r * 0.5f, 0),
                        shoulder + Vector3(0.05f * sx + 0.12f * sx, r * 0.5f + 0.16f, 0),
                        {{0, r * 0.3f, r * 0.3f}, {1, 0.0f, 0.0f}}, kAccent, Knots({{0, upper}}), 6, Vector3(0, 0, 1));
        }
    }
    // Legs.
    for (int right = 0; right < 2; ++right)
    {
        const int thigh = right ? kThighRight : kThighLeft, shin = right ? kShinRight : kShinLeft;
        const int foot = right ? kFootRight : kFootLeft;
        const Vector3 hip = RestPosition(thigh), knee = RestPosition(shin), ankle = RestPosition(foot);
        m.Lathe(hip + Vector3(0, 0.06f, 0), knee,
                Capsule({{0.12f, 0.09f * k, 0.09f * k}, {0.5f, 0.078f * k, 0.08f * k}, {0.9f, 0.06f * k, 0.062f * k}},
                        0.04f * k, 0.04f * k),
                shape.mLegMaterial, Joint(kPelvis, thigh, shin), 10);
        // The shin runs 0.02 past the ankle, to the height at which the foot's lathe begins.
        m.Lathe(
            knee + Vector3(0, 0.02f, 0), ankle + Vector3(0, -0.02f, 0),
            Capsule({{0.1f, 0.062f * k, 0.065f * k}, {0.35f, 0.06f * k, 0.068f * k}, {0.9f, 0.045f * k, 0.048f * k}},
                    0.035f * k, 0.035f * k),
            shape.mShinMaterial, Joint(thigh, shin, foot), 10);
        // The foot lies along +z, from 0.05 behind the ankle to 0.19 before it, the way the face
        // looks. It is rigid on the foot bone, with no bend at the toes.
        m.Lathe(ankle + Vector3(0, -0.02f, -0.05f), ankle + Vector3(0, -0.05f, 0.19f),
                Capsule({{0.2f, 0.05f, 0.045f}, {0.7f, 0.048f, 0.03f}}), kLeather, Knots({{0, foot}}), 8);
    }
    if (shape.mRobe)
    {
        // From the waist to the ankles, following the pelvis above and each
        // thigh on its own side below.
        const Vector3 a(0, 1.02f, 0), b(0, 0.06f, 0);
        std::vector<Ring> rings = {{0, 0.165f * k, 0.11f * k},
                                   {0.15f, 0.19f * k, 0.13f * k},
                                   {0.45f, 0.22f * k, 0.17f * k},
                                   {0.8f, 0.26f * k, 0.21f * k},
                                   {1, 0.28f * k, 0.23f * k}};
        m.Lathe(
            a, b, rings, kMain,
            [](const Vector3& p, float t)
            {
                // The pull of the leg grows downwards and outwards. At the side (0.2 or more from
                // the middle) and from t = 0.6 down it is 0.7, with 0.3 left to the pelvis. At x =
                // 0 it is 0.
                const float towardsLeg = SmoothStep(0.1f, 0.6f, t) * Clamp(std::fabs(p.x) / 0.2f, 0, 1) * 0.7f;
                // The side is chosen by the sign of x. That leaves no tear down the middle,
                // because the weight of either thigh has fallen to nothing there and both halves
                // meet on the pelvis alone.
                return Blend(kPelvis, p.x >= 0 ? kThighRight : kThighLeft, towardsLeg);
            },
            16);
    }
    if (shape.mLoincloth)
        for (float sz : {1.0f, -1.0f})
            m.Lathe(
                Vector3(0, 0.98f, 0.1f * sz * k), Vector3(0, 0.58f, 0.14f * sz * k),
                {{0, 0.12f * k, 0.02f}, {0.6f, 0.11f * k, 0.015f}, {1, 0.09f * k, 0.01f}}, kHair,
                [](const Vector3&, float t) { return Blend(kPelvis, kThighRight, 0.25f * t); }, 8);
    if (shape.mQuiver)
        m.Lathe(Vector3(0.08f, 1.05f, -0.17f), Vector3(-0.1f, 1.55f, -0.2f),
                Capsule({{0.05f, 0.05f, 0.05f}, {0.9f, 0.055f, 0.055f}}, 0.045f, 0.045f), kLeather,
                Knots({{0, kChest}}), 8);
    // The sheet hangs from the chest, passes to the spine at 0.45 and is the pelvis alone from
    // 0.75 down. No leg bone takes part, so a stride does not move the hem. Its width follows the
    // shoulders and its thickness stays fixed.
    if (shape.mCape)
    {
        // A flat sheet down the back from the shoulders.
        m.Lathe(Vector3(0, 1.52f, -0.13f * k), Vector3(0, 0.55f, -0.2f * k),
                {{0, 0.17f * w, 0.02f}, {0.4f, 0.21f * w, 0.025f}, {1, 0.25f * w, 0.025f, 0, 0.03f}}, kHair,
                Knots({{0, kChest}, {0.45f, kSpine}, {0.75f, kPelvis}}), 10);
    }
    // The whole tail is on the pelvis and swings with the hips as one stiff piece; its curve comes
    // only from the depth shifts of the rings.
    if (shape.mTail)
        m.Lathe(Vector3(0, 0.95f, -0.12f), Vector3(0, 0.45f, -0.62f),
                {{0, 0.05f, 0.05f},
                 {0.3f, 0.06f, 0.06f, 0, 0.04f},
                 {0.7f, 0.045f, 0.045f, 0, 0.05f},
                 {1, 0.0f, 0.0f, 0, 0.02f}},
                kHair, Knots({{0, kPelvis}}), 8);
    return m;
}

// ---------------------------------------------------------------- textures

constexpr unsigned kBodyTextureSize = 128;

// One material's colour, height and shininess at (u, v) of its band (v from
// 0 at the band's top to 1 at its bottom).
void PaintBand(const BandLook& band, float u, float v, uint32_t seed, Colour& colour, float& height, float& specular)
{
    // u crosses the whole texture while v covers only an eighth of its height, so v is scaled by
    // 0.125 to keep the grain equally fine both ways. The second noise has another seed, so the
    // two do not repeat each other.
    const float fine = FractalNoise(u, v * 0.125f, 16, 3, seed);
    const float coarse = FractalNoise(u, v * 0.125f, 4, 3, seed + 17u);
    // These hold for each pattern that does not set its own. Plain and face skin leave the height
    // at 0.5 throughout, so they are flat in the normal map.
    colour = band.mColour;
    height = 0.5f;
    specular = band.mSpecular;
    switch (band.mPattern)
    {
    case kPlain:
        colour = Scale(colour, 0.92f + 0.16f * coarse);
        break;
    case kCloth:
    {
        // The product of the two sines is positive where their signs agree, which makes a checker
        // of raised and sunken threads between 0 and 1. The 48 waves are a whole number, so the
        // cloth closes at the seam where u = 1 meets u = 0.
        const float weave =
            0.5f + 0.5f * std::sin(u * 2 * HumanoidRig::kPi * 48) * std::sin(v * 2 * HumanoidRig::kPi * 6);
        colour = Scale(colour, 0.85f + 0.15f * weave + 0.12f * (coarse - 0.5f));
        height = 0.4f + 0.2f * weave;
        break;
    }
    case kPlate:
    {
        // Plates with dark seams and a row of rivets.
        const float seamU = std::fabs(std::sin(u * HumanoidRig::kPi * 6));
        // The second factor is fed only 1 or 0, so it is a hard switch: it is 1 for v between 0.05
        // and 0.95 and 0 outside, which darkens a thin line along both rims of the band. The
        // product is 0 in a seam and 1 on a plate.
        const float seam =
            SmoothStep(0.0f, 0.12f, seamU) * SmoothStep(0.0f, 0.15f, std::fabs(v - 0.5f) * 2 < 0.9f ? 1.0f : 0.0f);
        // Twelve rivets in a row at v = 0.2. Both distances are brought to fractions of the whole
        // texture, a column being 1/12 of its width and the band 1/8 of its height, so the rivets
        // come out round on the square canvas. They are solid to 0.02 from the centre and gone at
        // 0.045.
        const float rivet =
            1 - SmoothStep(0.02f, 0.045f, std::hypot((u * 12 - std::floor(u * 12) - 0.5f) / 12, (v - 0.2f) / 8));
        colour = Scale(colour, (0.55f + 0.45f * seam) * (0.9f + 0.2f * coarse) + 0.3f * rivet);
        height = 0.3f + 0.5f * seam + 0.2f * rivet;
        specular = band.mSpecular * (0.6f + 0.4f * seam);
        break;
    }
    case kLeatherGrain:
        colour = Scale(colour, 0.8f + 0.25f * fine);
        height = fine;
        break;
    case kFur:
    {
        // The noise changes fast round the limb and slowly along it, so it draws out into strands
        // that run lengthwise.
        const float strands = FractalNoise(u * 4, v * 0.03f, 32, 2, seed + 5u);
        colour = Scale(colour, 0.7f + 0.45f * strands);
        height = strands;
        break;
    }
    case kScales:
    {
        // Twenty-four columns of three scales, each odd column pushed by half a scale so that they
        // interlock. A cell is 1/24 of the texture wide and a third of an eighth, again 1/24,
        // high, so the scales are round. The column count must stay even for the offset to
        // alternate across the seam.
        const float su = u * 24, sv = v * 3 + (int(std::floor(u * 24)) % 2) * 0.5f;
        const float du = su - std::floor(su) - 0.5f, dv = sv - std::floor(sv) - 0.5f;
        // 1 within 0.3 of a cell's centre and 0 from 0.5 on, the cell's edge, so neighbouring
        // scales are parted by a dark, low rim.
        const float scale = 1 - SmoothStep(0.3f, 0.5f, std::sqrt(du * du + dv * dv));
        colour = Scale(colour, 0.65f + 0.4f * scale);
        height = scale;
        break;
    }
    case kFaceSkin:
    {
        colour = Scale(colour, 0.95f + 0.1f * coarse);
        // The face looks along +z, a quarter turn before the seam: two eyes,
        // brows above them, a mouth below.
        const float du = u - 0.75f;
        // Taking the absolute value of du mirrors one eye into two, 0.045 to each side of the
        // middle: their centres are at u 0.705 and 0.795, v 0.6. Each is solid to 0.012 and faded
        // out at 0.022.
        const float eye = 1 - SmoothStep(0.012f, 0.022f, std::hypot(std::fabs(du) - 0.045f, (v - 0.6f) * 0.16f));
        // Each stroke is a thickness across v times a width across u; the brows use the same
        // mirroring as the eyes, the mouth sits on the middle.
        const float brow = (1 - SmoothStep(0.004f, 0.01f, std::fabs(v - 0.7f) * 0.125f)) *
                           (1 - SmoothStep(0.02f, 0.035f, std::fabs(std::fabs(du) - 0.045f)));
        const float mouth = (1 - SmoothStep(0.003f, 0.008f, std::fabs(v - 0.4f) * 0.125f)) *
                            (1 - SmoothStep(0.02f, 0.03f, std::fabs(du)));
        // The layers go on from back to front: brows and mouth as a darker tone of the skin, then
        // the white of the eye, then the pupil, whose smaller radii leave a rim of white. Painting
        // the white last would cover the pupil.
        colour = MixColour(colour, Scale(band.mColour, 0.35f), std::max(brow, mouth) * 0.8f);
        colour = MixColour(colour, Colour{0.95f, 0.95f, 0.9f, 1}, eye);
        const float pupil = 1 - SmoothStep(0.006f, 0.012f, std::hypot(std::fabs(du) - 0.045f, (v - 0.6f) * 0.16f));
        colour = MixColour(colour, Colour{0.08f, 0.06f, 0.05f, 1}, pupil);
        break;
    }
    }
    colour.a = 1;
}

// Fills the texture band by band, 16 rows each: row 20 falls in band 1 at v = 4.5 / 16 = 0.28. The
// half added to x and y samples texel centres. The first band must be the one with material number
// 0, as Lathe places bands by the same number.
Canvas PaintDiffuse(const TeamLook& team, uint32_t seed)
{
    Canvas canvas(kBodyTextureSize, kBodyTextureSize);
    const unsigned bandRows = kBodyTextureSize / kBands;
    for (unsigned y = 0; y < kBodyTextureSize; ++y)
        for (unsigned x = 0; x < kBodyTextureSize; ++x)
        {
            const unsigned band = y / bandRows;
            const float u = (float(x) + 0.5f) / kBodyTextureSize, v = (float(y % bandRows) + 0.5f) / bandRows;
            Colour c;
            float h, s;
            // Each band gets a seed of its own, so that equal patterns do not repeat from band to
            // band. The seed does not depend on the team, so both teams carry the same grain and
            // fit the one normal map. Height and shininess are not needed here.
            PaintBand(team.mBands[band], u, v, seed + band * 31u, c, h, s);
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

// Normal and specular maps at half size: the shape of the patterns is the
// same for both teams (the first team's bands give it).
void PaintSurface(const TeamLook& team, uint32_t seed, Canvas& normal, Canvas& specular)
{
    // Same seeds and the same (u, v) as in PaintDiffuse, only sampled half as densely with 8 rows
    // a band, so the bumps fall where the colours show them. That holds for a second team only
    // while its bands use the same patterns as the first's. Shininess comes from the first team as
    // well.
    const unsigned size = kBodyTextureSize / 2, bandRows = size / kBands;
    std::vector<float> heights(size_t(size) * size);
    specular = Canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const unsigned band = y / bandRows;
            const float u = (float(x) + 0.5f) / size, v = (float(y % bandRows) + 0.5f) / bandRows;
            Colour c;
            float h, s;
            PaintBand(team.mBands[band], u, v, seed + band * 31u, c, h, s);
            heights[size_t(y) * size + x] = h;
            specular.At(x, y) = ContentTextures::Grey(s);
        }
    // The heights are gathered for the whole canvas first, since a normal depends on the
    // neighbouring texels too.
    normal = ContentTextures::NormalsOfHeights(heights, size, size, 2.0f);
}

// --------------------------------------------------------------- the looks

BandLook Band(float r, float g, float b, Pattern pattern, float specular = 0.1f)
{
    return {{r, g, b, 1}, pattern, specular};
}
} // namespace

// One entry per body: name, shape, teams and noise seed. A team's eight bands go by position,
// because PaintDiffuse indexes them by texture row and Lathe by material number; moving one
// recolours another part of the body. Each look needs at least one team, as MakeAll paints the
// surface maps from the first.
std::vector<CreatureLook> Looks()
{
    // Skin and face come in pairs of one colour, one plain and one with the features painted on,
    // so that the head matches the neck and the hands.
    const BandLook fairSkin = Band(0.85f, 0.66f, 0.52f, kPlain, 0.08f),
                   fairFace = Band(0.85f, 0.66f, 0.52f, kFaceSkin, 0.08f);
    const BandLook darkSkin = Band(0.55f, 0.38f, 0.28f, kPlain, 0.08f),
                   darkFace = Band(0.55f, 0.38f, 0.28f, kFaceSkin, 0.08f);
    const BandLook paleSkin = Band(0.72f, 0.70f, 0.74f, kPlain, 0.1f),
                   paleFace = Band(0.72f, 0.70f, 0.74f, kFaceSkin, 0.1f);
    // Designated initialisers have to keep the order in which BodyShape declares its fields. A
    // field left out keeps its default there.
    return {
        // Heavy plate with shoulder plates and a crested helmet.
        {"templar",
         {.mBulk = 1.1f,
          .mShoulders = 1.08f,
          .mArmMaterial = kMetal,
          .mForearmMaterial = kMetal,
          .mHandMaterial = kLeather,
          .mShinMaterial = kMetal,
          .mHelmet = true,
          .mPauldrons = 0.1f},
         {{"light",
           {fairSkin, Band(0.92f, 0.90f, 0.80f, kPlate, 0.7f), Band(0.55f, 0.55f, 0.6f, kCloth),
            Band(0.78f, 0.78f, 0.82f, kPlate, 0.9f), Band(0.45f, 0.32f, 0.2f, kLeatherGrain, 0.2f),
            Band(0.6f, 0.45f, 0.25f, kFur), fairFace, Band(0.95f, 0.78f, 0.2f, kPlain, 0.8f)}},
          {"dark",
           {fairSkin, Band(0.25f, 0.22f, 0.24f, kPlate, 0.6f), Band(0.35f, 0.08f, 0.1f, kCloth),
            Band(0.32f, 0.3f, 0.33f, kPlate, 0.8f), Band(0.2f, 0.14f, 0.1f, kLeatherGrain, 0.2f),
            Band(0.2f, 0.15f, 0.1f, kFur), fairFace, Band(0.75f, 0.1f, 0.1f, kPlain, 0.5f)}}},
         100u},
        // A big brute: broad, bare-armed, spiked shoulders, horns.
        {"reaver",
         {.mBulk = 1.3f,
          .mShoulders = 1.15f,
          .mArmMaterial = kSkin,
          .mForearmMaterial = kLeather,
          .mHandMaterial = kSkin,
          .mHorns = true,
          .mPauldrons = 0.12f,
          .mSpikes = true,
          .mLoincloth = true},
         {{"light",
           {darkSkin, Band(0.62f, 0.42f, 0.2f, kLeatherGrain, 0.25f), Band(0.42f, 0.3f, 0.18f, kCloth),
            Band(0.72f, 0.5f, 0.25f, kPlate, 0.8f), Band(0.35f, 0.22f, 0.12f, kLeatherGrain, 0.2f),
            Band(0.7f, 0.6f, 0.45f, kFur), darkFace, Band(0.92f, 0.88f, 0.75f, kPlain, 0.3f)}},
          {"dark",
           {darkSkin, Band(0.3f, 0.1f, 0.08f, kLeatherGrain, 0.25f), Band(0.2f, 0.12f, 0.1f, kCloth),
            Band(0.3f, 0.28f, 0.26f, kPlate, 0.7f), Band(0.15f, 0.1f, 0.08f, kLeatherGrain, 0.2f),
            Band(0.25f, 0.22f, 0.2f, kFur), darkFace, Band(0.85f, 0.82f, 0.7f, kPlain, 0.3f)}}},
         200u},
        // A slender figure in a long robe and a pointed hat.
        {"witch",
         {.mBulk = 0.88f,
          .mShoulders = 0.92f,
          .mArmMaterial = kMain,
          .mForearmMaterial = kMain,
          .mRobe = true,
          .mPointedHat = true},
         {{"light",
           {fairSkin, Band(0.9f, 0.88f, 0.95f, kCloth), Band(0.6f, 0.5f, 0.75f, kCloth),
            Band(0.85f, 0.75f, 0.4f, kPlain, 0.8f), Band(0.5f, 0.4f, 0.5f, kLeatherGrain),
            Band(0.75f, 0.6f, 0.3f, kFur), fairFace, Band(0.55f, 0.35f, 0.85f, kPlain, 0.3f)}},
          {"dark",
           {paleSkin, Band(0.3f, 0.12f, 0.38f, kCloth), Band(0.12f, 0.08f, 0.15f, kCloth),
            Band(0.55f, 0.55f, 0.6f, kPlain, 0.8f), Band(0.15f, 0.1f, 0.12f, kLeatherGrain),
            Band(0.1f, 0.08f, 0.1f, kFur), paleFace, Band(0.25f, 0.8f, 0.35f, kPlain, 0.3f)}}},
         300u},
        // Slim and dark: tight leathers, a mask and a hood.
        {"shadowblade",
         {.mBulk = 0.85f,
          .mShoulders = 0.95f,
          .mTorsoMaterial = kMain,
          .mArmMaterial = kMain,
          .mForearmMaterial = kLeather,
          .mHandMaterial = kLeather,
          .mLegMaterial = kSecond,
          .mHood = true,
          .mMask = true},
         {{"light",
           {fairSkin, Band(0.35f, 0.42f, 0.45f, kLeatherGrain, 0.2f), Band(0.25f, 0.3f, 0.32f, kCloth),
            Band(0.7f, 0.75f, 0.78f, kPlain, 0.9f), Band(0.2f, 0.22f, 0.24f, kLeatherGrain, 0.2f),
            Band(0.3f, 0.38f, 0.4f, kCloth), fairFace, Band(0.15f, 0.55f, 0.6f, kCloth)}},
          {"dark",
           {paleSkin, Band(0.12f, 0.1f, 0.14f, kLeatherGrain, 0.2f), Band(0.08f, 0.07f, 0.1f, kCloth),
            Band(0.4f, 0.38f, 0.45f, kPlain, 0.9f), Band(0.06f, 0.05f, 0.07f, kLeatherGrain, 0.2f),
            Band(0.15f, 0.1f, 0.2f, kCloth), paleFace, Band(0.45f, 0.1f, 0.5f, kCloth)}}},
         400u},
        // A hooded ranger with a cape and a quiver.
        {"seeker",
         {.mBulk = 0.95f,
          .mArmMaterial = kSecond,
          .mForearmMaterial = kLeather,
          .mHandMaterial = kLeather,
          .mHood = true,
          .mQuiver = true,
          .mCape = true},
         {{"light",
           {fairSkin, Band(0.3f, 0.5f, 0.22f, kCloth), Band(0.45f, 0.38f, 0.25f, kCloth),
            Band(0.7f, 0.68f, 0.6f, kPlain, 0.8f), Band(0.5f, 0.34f, 0.18f, kLeatherGrain, 0.2f),
            Band(0.22f, 0.42f, 0.18f, kCloth), fairFace, Band(0.85f, 0.75f, 0.3f, kPlain)}},
          {"dark",
           {darkSkin, Band(0.14f, 0.22f, 0.12f, kCloth), Band(0.18f, 0.15f, 0.12f, kCloth),
            Band(0.35f, 0.35f, 0.33f, kPlain, 0.8f), Band(0.2f, 0.14f, 0.08f, kLeatherGrain, 0.2f),
            Band(0.08f, 0.12f, 0.07f, kCloth), darkFace, Band(0.6f, 0.15f, 0.1f, kPlain)}}},
         500u},
        // A beast-like hunter: fur, a mane, pointed ears, a muzzle and a tail.
        {"prowler",
         {.mBulk = 1.0f,
          .mShoulders = 1.05f,
          .mTorsoMaterial = kMain,
          .mArmMaterial = kHair,
          .mForearmMaterial = kHair,
          .mHandMaterial = kSkin,
          .mLegMaterial = kHair,
          .mShinMaterial = kHair,
          .mEars = true,
          .mTail = true,
          .mMuzzle = true,
          .mMane = true,
          .mBelt = true},
         {{"light",
           {Band(0.4f, 0.3f, 0.22f, kLeatherGrain), Band(0.42f, 0.5f, 0.25f, kLeatherGrain, 0.2f),
            Band(0.5f, 0.42f, 0.3f, kCloth), Band(0.7f, 0.62f, 0.45f, kPlain, 0.6f),
            Band(0.4f, 0.28f, 0.15f, kLeatherGrain, 0.2f), Band(0.78f, 0.6f, 0.36f, kFur),
            Band(0.78f, 0.6f, 0.36f, kFaceSkin), Band(0.3f, 0.55f, 0.3f, kPlain)}},
          {"dark",
           {Band(0.25f, 0.2f, 0.2f, kLeatherGrain), Band(0.35f, 0.12f, 0.1f, kLeatherGrain, 0.2f),
            Band(0.22f, 0.18f, 0.16f, kCloth), Band(0.45f, 0.4f, 0.38f, kPlain, 0.6f),
            Band(0.18f, 0.12f, 0.1f, kLeatherGrain, 0.2f), Band(0.32f, 0.3f, 0.3f, kFur),
            Band(0.32f, 0.3f, 0.3f, kFaceSkin), Band(0.7f, 0.15f, 0.1f, kPlain)}}},
         600u},
        // A gaunt corpse in rags: one body, it belongs to no team.
        {"ghoul",
         {.mBulk = 0.8f,
          .mShoulders = 0.9f,
          .mTorsoMaterial = kSkin,
          .mArmMaterial = kSkin,
          .mForearmMaterial = kSkin,
          .mLegMaterial = kSkin,
          .mShinMaterial = kSkin,
          .mBelt = false,
          .mLoincloth = true},
         {{"",
           {Band(0.45f, 0.52f, 0.4f, kScales, 0.3f), Band(0.3f, 0.28f, 0.22f, kCloth), Band(0.3f, 0.28f, 0.22f, kCloth),
            Band(0.4f, 0.38f, 0.35f, kPlain), Band(0.25f, 0.2f, 0.15f, kLeatherGrain), Band(0.28f, 0.25f, 0.2f, kCloth),
            Band(0.45f, 0.52f, 0.4f, kFaceSkin, 0.3f), Band(0.9f, 0.85f, 0.2f, kPlain)}}},
         700u},
    };
}

// --------------------------------------------------------------- weapons

namespace
{
// Weapons are modelled round the hand bone's origin with the arm hanging at
// rest: blades point forward (+z) and somewhat down, as a relaxed hand holds
// them; a staff stands upright; a bow lies along z so that it stands upright
// once the arm is raised to shoot. Their texture
// has eight bands of materials too.
enum WeaponMaterial
{
    // The values are band numbers, so their order must match the band arrays in PaintWeapons and
    // PaintDivineBlade. They are a second numbering beside the bodies' materials; a weapon drawn
    // with a body texture would pick up unrelated colours.
    kSteel,
    kDarkSteel,
    kWood,
    kGrip,
    kGold,
    kBone,
    kString,
    kGlow
};

// A weapon under construction. The name becomes its file name under the item folder's meshes, so
// it must differ from weapon to weapon.
struct WeaponMesh
{
    const char* mName;
    LatheMesh mMesh;
};

// Lathe asks for a weight at each vertex, even for things that do not bend. This answers with bone
// 0, and Save(false) then leaves the weights out of the file.
WeightFunction Still()
{
    return [](const Vector3&, float) { return Rigid(0); };
}

// A blade along +z from its guard: flat across side, tapering to a point.
void Blade(LatheMesh& m, float start, float length, float width, float thickness, int material,
           Vector3 side = Vector3(0, 1, 0))
{
    // With the side along y the width lies up and down and the thin direction across x. Six sides
    // put a vertex at angle 0 and at half a turn, which are the two cutting edges, so these lie at
    // u 0 and 0.5. PaintDivineBlade counts on that.
    m.Lathe(Vector3(0, 0, start), Vector3(0, 0, start + length),
            {{0, width * 0.9f, thickness},
             {0.1f, width, thickness},
             {0.75f, width * 0.85f, thickness * 0.8f},
             {0.93f, width * 0.4f, thickness * 0.5f},
             {1, 0.0f, 0.0f}},
            material, Still(), 6, side);
}

// Lays a handle along z, with a pommel round its rear end and a guard across its front end.
// guardWidth is the half length of the guard and is read only when guard is set.
void Grip(LatheMesh& m, float from, float to, float radius, bool guard, float guardWidth)
{
    m.Lathe(Vector3(0, 0, from), Vector3(0, 0, to), {{0, radius, radius}, {1, radius, radius}}, kGrip, Still(), 8);
    m.Lathe(Vector3(0, 0, from - 0.035f), Vector3(0, 0, from + 0.005f), Ellipsoid(radius * 1.6f, radius * 1.6f, 4),
            kGold, Still(), 8);
    // The guard runs along y, in the plane of the blade's width. It is up to 0.02 thick to either
    // side of the handle's end, which hides the gap of 0.005 that the callers leave before the
    // blade.
    if (guard)
        m.Lathe(Vector3(0, -guardWidth, to), Vector3(0, guardWidth, to),
                Capsule({{0.1f, 0.016f, 0.02f}, {0.9f, 0.016f, 0.02f}}, 0.012f, 0.014f), kGold, Still(), 6,
                Vector3(1, 0, 0));
}

// Each block builds one weapon in its own mesh, with the hand at the origin. Those held at a slant
// are modelled straight along z and tilted at the end, after their last part is in.
std::vector<WeaponMesh> Weapons()
{
    std::vector<WeaponMesh> all;
    {
        WeaponMesh sword{"sword", {}};
        Grip(sword.mMesh, -0.06f, 0.06f, 0.017f, true, 0.1f);
        Blade(sword.mMesh, 0.065f, 0.8f, 0.032f, 0.007f, kSteel);
        // Turns the sword about the hand so that it points down as well as forward: the tip at z
        // 0.865 goes to about y -0.50, z 0.71.
        sword.mMesh.Tilt(35);
        all.push_back(sword);
    }
    {
        WeaponMesh greatsword{"greatsword", {}};
        Grip(greatsword.mMesh, -0.2f, 0.08f, 0.02f, true, 0.16f);
        Blade(greatsword.mMesh, 0.085f, 1.15f, 0.05f, 0.01f, kDarkSteel);
        greatsword.mMesh.Tilt(45);
        all.push_back(greatsword);
    }
    {
        // A long haft with a fan-shaped head and a spike behind it.
        WeaponMesh axe{"greataxe", {}};
        LatheMesh& m = axe.mMesh;
        m.Lathe(Vector3(0, 0, -0.35f), Vector3(0, 0, 0.95f),
                {{0, 0.024f, 0.024f}, {0.5f, 0.022f, 0.022f}, {1, 0.02f, 0.02f}}, kWood, Still(), 8);
        m.Lathe(Vector3(0, 0, -0.38f), Vector3(0, 0, -0.33f), Ellipsoid(0.035f, 0.035f, 4), kDarkSteel, Still(), 8);
        // The axe head grows along -y from the haft. Its side is set to z, so the rings widen
        // along the haft from 0.05 to 0.17 while their thickness falls from 0.02 to 0.002, which
        // makes the fan and its thin edge.
        m.Lathe(Vector3(0, -0.01f, 0.8f), Vector3(0, -0.3f, 0.8f),
                {{0, 0.05f, 0.02f},
                 {0.4f, 0.07f, 0.014f},
                 {0.8f, 0.15f, 0.01f},
                 {0.95f, 0.17f, 0.006f},
                 {1, 0.16f, 0.002f}},
                kSteel, Still(), 8, Vector3(0, 0, 1));
        m.Lathe(Vector3(0, 0.01f, 0.8f), Vector3(0, 0.2f, 0.82f), {{0, 0.04f, 0.018f}, {1, 0.0f, 0.0f}}, kDarkSteel,
                Still(), 6, Vector3(0, 0, 1));
        m.Lathe(Vector3(0, 0, 0.93f), Vector3(0, 0, 1.1f), {{0, 0.022f, 0.022f}, {1, 0.0f, 0.0f}}, kDarkSteel, Still(),
                6);
        m.Tilt(40);
        all.push_back(axe);
    }
    {
        // Upright: a gnarled shaft with a glowing orb held in a gold ring.
        WeaponMesh staff{"staff", {}};
        LatheMesh& m = staff.mMesh;
        // The small opposite side shifts at 0.3 and 0.6 make the shaft crooked. It is not tilted,
        // so it stands upright in a hanging hand.
        m.Lathe(Vector3(0, -0.7f, 0.02f), Vector3(0, 0.95f, 0.02f),
                {{0, 0.015f, 0.015f},
                 {0.3f, 0.02f, 0.02f, 0.004f},
                 {0.6f, 0.022f, 0.022f, -0.004f},
                 {0.9f, 0.026f, 0.026f},
                 {1, 0.03f, 0.03f}},
                kWood, Still(), 8);
        m.Lathe(Vector3(0, 0.93f, 0.02f), Vector3(0, 1.0f, 0.02f), {{0, 0.045f, 0.045f}, {1, 0.05f, 0.05f}}, kGold,
                Still(), 10);
        // The orb begins at 0.97, below the ring's upper rim at 1.0, so it sits in the ring
        // instead of floating above it.
        m.Lathe(Vector3(0, 0.97f, 0.02f), Vector3(0, 1.15f, 0.02f), Ellipsoid(0.07f, 0.07f, 6), kGlow, Still(), 10);
        all.push_back(staff);
    }
    {
        WeaponMesh dagger{"dagger", {}};
        Grip(dagger.mMesh, -0.05f, 0.045f, 0.014f, true, 0.05f);
        Blade(dagger.mMesh, 0.05f, 0.3f, 0.024f, 0.005f, kDarkSteel);
        dagger.mMesh.Tilt(30);
        all.push_back(dagger);
    }
    {
        // Limbs curving back towards the archer from the grip, and the string
        // between their tips.
        WeaponMesh bow{"bow", {}};
        LatheMesh& m = bow.mMesh;
        const int pieces = 8;
        // The bow's curve: y is 0 at the grip and grows with the square of z to 0.14 at the tips,
        // z = -0.62 and 0.62.
        auto point = [](float z) { return Vector3(0, 0.14f * (z / 0.62f) * (z / 0.62f), z); };
        for (int i = 0; i < pieces; ++i)
        {
            const float z0 = -0.62f + 1.24f * float(i) / pieces, z1 = -0.62f + 1.24f * float(i + 1) / pieces;
            // The limbs thin from 0.024 at the grip to 0.012 at the tips. Each piece ends with the
            // point and radius at which the next begins, so the eight straight lathes read as one
            // bent limb.
            const float r0 = 0.012f + 0.012f * (1 - std::fabs(z0) / 0.62f),
                        r1 = 0.012f + 0.012f * (1 - std::fabs(z1) / 0.62f);
            // The two pieces next to the middle, from z -0.155 to 0.155, are the grip. This needs
            // an even number of pieces.
            m.Lathe(point(z0), point(z1), {{0, r0, r0 * 0.8f}, {1, r1, r1 * 0.8f}},
                    i == pieces / 2 - 1 || i == pieces / 2 ? kGrip : kWood, Still(), 6);
        }
        // The string is one straight lathe between the tips, so it runs at y 0.14, clear of the
        // grip.
        m.Lathe(point(-0.62f), point(0.62f), {{0, 0.003f, 0.003f}, {1, 0.003f, 0.003f}}, kString, Still(), 4);
        all.push_back(bow);
    }
    {
        // Three hooked blades from the knuckles.
        WeaponMesh claws{"claws", {}};
        LatheMesh& m = claws.mMesh;
        m.Lathe(Vector3(0, 0.1f, 0), Vector3(0, -0.02f, 0), {{0, 0.045f, 0.04f}, {1, 0.048f, 0.042f}}, kGrip, Still(),
                8);
        // The depth shift grows towards the point and bends each blade into a hook.
        for (float x : {-0.028f, 0.0f, 0.028f})
            m.Lathe(Vector3(x, -0.02f, 0.01f), Vector3(x, -0.26f, 0.06f),
                    {{0, 0.008f, 0.018f}, {0.6f, 0.006f, 0.016f, 0, 0.006f}, {1, 0.0f, 0.0f, 0, 0.012f}}, kBone,
                    Still(), 6);
        all.push_back(claws);
    }
    {
        // A round shield on the left forearm, facing out to the side.
        WeaponMesh shield{"shield", {}};
        LatheMesh& m = shield.mMesh;
        // The shield's axis runs outwards along -x. It sits 0.14 above the hand's origin, which on
        // a hanging arm is up the forearm.
        const Vector3 a(-0.03f, 0.14f, 0.02f), b(-0.1f, 0.14f, 0.02f);
        // The radius jumps to 0.3 within the first twentieth of the depth for a nearly flat back,
        // then falls away over the rest for a domed front. The axis lies along x, so a side of y
        // is passed; a side parallel to the axis would leave Lathe no direction to start from.
        m.Lathe(a, b,
                {{0, 0.0f, 0.0f}, {0.05f, 0.3f, 0.3f}, {0.35f, 0.31f, 0.31f}, {0.6f, 0.27f, 0.27f}, {1, 0.0f, 0.0f}},
                kSteel, Still(), 16, Vector3(0, 1, 0));
        m.Lathe(b + Vector3(0.02f, 0, 0), b + Vector3(-0.05f, 0, 0), Ellipsoid(0.07f, 0.07f, 4), kGold, Still(), 10,
                Vector3(0, 1, 0));
        all.push_back(shield);
    }
    {
        // A blade of light for the left hand: broader and longer than the
        // sword, with wings swept up from the guard and a radiant pommel. It
        // is drawn with its own bright texture (PaintDivineBlade), not the
        // weapons' one.
        WeaponMesh blade{"divineBlade", {}};
        LatheMesh& m = blade.mMesh;
        Grip(m, -0.07f, 0.06f, 0.018f, true, 0.09f);
        Blade(m, 0.065f, 0.95f, 0.045f, 0.009f, kGlow);
        // Two equal wings, mirrored in y, that start at the guard's height on the handle and sweep
        // forward with the blade.
        for (float s : {-1.0f, 1.0f})
            m.Lathe(Vector3(0, s * 0.06f, 0.06f), Vector3(0, s * 0.19f, 0.15f),
                    {{0, 0.01f, 0.024f}, {0.7f, 0.007f, 0.016f}, {1, 0.0f, 0.0f}}, kGold, Still(), 6, Vector3(1, 0, 0));
        m.Lathe(Vector3(0, 0, -0.15f), Vector3(0, 0, -0.08f), Ellipsoid(0.03f, 0.03f, 5), kGlow, Still(), 8);
        // The same angle as the sword's, applied once the wings and pommel are in, so that all
        // parts turn together.
        m.Tilt(35);
        all.push_back(blade);
    }
    return all;
}

// The eight bands of a weapons texture, each band's pattern seeded apart
// from seed; finish may change a texel's colour after its band painted it.
template <typename Finish> Canvas PaintBands(const BandLook (&bands)[kBands], unsigned seed, Finish finish)
{
    // A band has 8 rows here. finish is called for each texel of each band with the same u and v
    // that PaintBand got, and has the last word on the colour. Height and shininess are dropped,
    // as only a colour texture is made.
    const unsigned size = 64, bandRows = size / kBands;
    Canvas canvas(size, size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const unsigned band = y / bandRows;
            const float u = (float(x) + 0.5f) / size, v = (float(y % bandRows) + 0.5f) / bandRows;
            Colour c;
            float h, s;
            PaintBand(bands[band], u, v, seed + band * 7u, c, h, s);
            finish(band, u, v, c);
            canvas.At(x, y) = ToArgb(c);
        }
    return canvas;
}

Canvas PaintWeapons()
{
    // In the order of WeaponMaterial, from kSteel to kGlow.
    const BandLook bands[kBands] = {
        Band(0.78f, 0.8f, 0.84f, kPlain, 0.9f),        Band(0.32f, 0.32f, 0.36f, kPlain, 0.8f),
        Band(0.45f, 0.3f, 0.16f, kLeatherGrain, 0.1f), Band(0.25f, 0.15f, 0.1f, kCloth, 0.1f),
        Band(0.9f, 0.72f, 0.25f, kPlain, 0.9f),        Band(0.88f, 0.85f, 0.75f, kLeatherGrain, 0.3f),
        Band(0.9f, 0.9f, 0.85f, kPlain, 0.1f),         Band(0.55f, 0.85f, 1.0f, kPlain, 1.0f)};
    return PaintBands(bands, 900u, [](unsigned, float, float, Colour&) {});
}

// The blade of light's texture: the weapons' eight bands in the colours of
// holy light. The item format has no emissive term, so the glow is painted:
// the blade's band is near white on its flats (a quarter turn from either
// edge), turns gold towards the edges and white-hot towards the point, and
// stays bright under any light; the item's specular map is white as well.
Canvas PaintDivineBlade()
{
    const BandLook bands[kBands] = {
        Band(0.98f, 0.95f, 0.85f, kPlain, 1.0f),        Band(0.9f, 0.82f, 0.6f, kPlain, 0.9f),
        Band(0.95f, 0.92f, 0.84f, kLeatherGrain, 0.3f), Band(0.96f, 0.94f, 0.88f, kCloth, 0.3f),
        Band(1.0f, 0.84f, 0.38f, kPlain, 1.0f),         Band(0.98f, 0.96f, 0.9f, kLeatherGrain, 0.3f),
        Band(1.0f, 1.0f, 0.95f, kPlain, 0.1f),          Band(1.0f, 0.97f, 0.86f, kPlain, 1.0f)};
    const Colour core{1.0f, 0.99f, 0.94f, 1}, edge{1.0f, 0.8f, 0.36f, 1};
    return PaintBands(bands, 1300u,
                      [&](unsigned band, float u, float v, Colour& c)
                      {
                          // The other seven bands keep what PaintBand gave them. The glowing
                          // pommel uses this band too, so it is coloured by the same rule as the
                          // blade.
                          if (band != unsigned(kGlow))
                              return;
                          // 0 at the edges (u 0 and 0.5) and 1 on the flats (u 0.25 and 0.75),
                          // following the way Blade lays its rings.
                          const float flat = std::fabs(std::sin(2 * HumanoidRig::kPi * u));
                          c = MixColour(edge, core, SmoothStep(0.1f, 0.8f, flat));
                          // v grows with the lathe's t, so it is near 1 at the point. This mix
                          // comes after the one for the edges, so that the gold gives way to white
                          // there: at u = 0 the colour is gold up to v 0.6 and white at v 1.
                          c = MixColour(c, core, SmoothStep(0.6f, 1.0f, v));
                          c = Scale(c, 0.96f + 0.04f * FractalNoise(u, v * 0.125f, 8, 2, 1400u));
                      });
}

// ------------------------------------------------------------------ the set

OutputFile Dds(const std::string& path, uint32_t format, const Canvas& canvas)
{
    return ContentTextures::DdsFile(path, format, canvas, false);
}
} // namespace

// "templar" with the suffix "light" gives textures/templar_light.dds; an empty suffix, as the
// ghoul has, leaves the underscore out and gives textures/ghoul.dds. The suffix must not be null,
// as its first character is read.
std::string TextureName(const CreatureLook& look, const TeamLook& team)
{
    return std::string(kHumanoidFolder) + "textures/" + look.mName +
           (team.mSuffix[0] != '\0' ? std::string("_") + team.mSuffix : "") + ".dds";
}

namespace
{
// The skeleton files the creature files name: the skeleton, every
// animation with its kind, and the script map of one way of fighting (the
// scripts every humanoid shares are in data/creatures/commonAnimationScriptMap.xml).
struct FightingStyle
{
    // Ends up in the file name skeleton_<name>.xml and is also the folder in which a style's skill
    // scripts are looked for, so the two cannot be renamed apart.
    const char* mName;
    const char* mArmedAttack;   // script of the armed "Attack"
    const char* mUnarmedAttack; // and of the bare-handed one
    const char* mMove;          // a "Move" of its own, or null for the common one
    const char* mProjectile;    // the "AttackProjectile" of a ranged weapon, or null
    // The scripts of a class's skills, in pairs of entry and file (without
    // ".xml") ending in null, or null for none.
    const char* const* mSkillScripts = nullptr;
};

// The Reaver's skills, played on the Reaver itself.
const char* const kReaverSkillScripts[] = {"Gash",
                                           "gash",
                                           "FocusAttack",
                                           "focusAttack",
                                           "BoneBlades",
                                           "boneBlades",
                                           "Flurry",
                                           "flurry",
                                           "Whirlwind",
                                           "whirlwind",
                                           "BoneArmor",
                                           "boneArmor",
                                           "Metabolism",
                                           "metabolism",
                                           "Sprint",
                                           "sprint",
                                           "SprintMove",
                                           "sprintMove",
                                           "TelekineticHold",
                                           "telekineticHold",
                                           "TelekineticPush",
                                           "telekineticPush",
                                           "BoneBladesOnTerminate",
                                           "boneBladesOnTerminate",
                                           "BoneArmorExplosion",
                                           "boneArmorExplosion",
                                           "MetabolismEffect",
                                           "metabolismEffect",
                                           nullptr};

// Styles whose weapon has no bare-handed counterpart fall back to the one-handed attack when
// unarmed. The reaver's style is twoHand with the class's skills added.
std::vector<FightingStyle> FightingStyles()
{
    return {{"oneHand", "attack1h", "attack1h", nullptr, nullptr},
            {"twoHand", "attack2h", "attack1h", nullptr, nullptr},
            {"dual", "attackDual", "attackDual", nullptr, nullptr},
            {"bow", "shoot", "attack1h", nullptr, "attackProjectile"},
            {"monster", "attackDual", "attackDual", "walk", nullptr},
            {"reaver", "attack2h", "attack1h", nullptr, nullptr, kReaverSkillScripts}};
}

// Puts the XML together as plain text. Names and paths go in unescaped, so none may contain a
// quote, an ampersand or an angle bracket.
std::string SkeletonFileText(const FightingStyle& style)
{
    const std::string folder = kHumanoidFolder, scripts = "data/animationScripts/humanoid/";
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- Made by makeCreatures: the humanoid skeleton with the \"" +
                       std::string(style.mName) + "\" fighting style. -->\n<skeletonFile>\n";
    text += "  <skeleton file=\"" + folder + "humanoid.skeleton\"/>\n";
    for (const HumanoidRig::AnimationFile& animation : HumanoidRig::Animations())
    {
        text += "  <animation name=\"" + std::string(animation.mName) + "\" file=\"" + folder + animation.mFile +
                "\" type=\"" + animation.mType + "\"";
        // Actions block movement unless they say otherwise.
        if (std::string(animation.mType) == "Action" && !animation.mBlocking)
            text += " isBlocking=\"false\"";
        text += "/>\n";
    }
    // Scripts named through this helper lie in the shared humanoid folder; skills, stances and
    // emotes bring their own paths.
    auto variation = [&](const char* script)
    { return "<variation animationScript=\"" + scripts + script + ".xml\"/>"; };
    text += "  <animationScriptMap>\n";
    text += "    <Attack>\n      <unarmed>" + variation(style.mUnarmedAttack) + "</unarmed>\n      <default>" +
            variation(style.mArmedAttack) + "</default>\n    </Attack>\n";
    if (style.mMove != nullptr)
        text += "    <Move><default>" + variation(style.mMove) + "</default></Move>\n";
    if (style.mProjectile != nullptr)
        text += "    <AttackProjectile><default>" + variation(style.mProjectile) + "</default></AttackProjectile>\n";
    // Walks the list two strings at a time and stops at a null in the entry's place, so an entry
    // without its file would throw the pairs out of step. The pair "Gash", "gash" becomes a <Gash>
    // element naming data/animationScripts/reaver/gash.xml.
    for (const char* const* entry = style.mSkillScripts; entry != nullptr && entry[0] != nullptr; entry += 2)
    {
        const std::string skillScript = std::string("data/animationScripts/") + style.mName + "/" + entry[1] + ".xml";
        text += "    <" + std::string(entry[0]) + "><default><variation animationScript=\"" + skillScript +
                "\"/></default></" + entry[0] + ">\n";
    }
    // The Prowler's stances move and stand with the humanoid's own cycles.
    for (const char* name : ContentProwler::ScriptNames(true))
        text += std::string("    <") + name + "><default><variation animationScript=\"" +
                ContentProwler::ScriptPath(name) + "\"/></default></" + name + ">\n";
    text += ContentEmotes::ScriptMapLines();
    text += "  </animationScriptMap>\n</skeletonFile>\n";
    return text;
}
} // namespace

// Makes the files in a fixed order and from fixed seeds. The skeleton and its animations are
// stored once and each style's skeleton file refers to them by path, so a new animation in the rig
// reaches all styles without a change here.
std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> all;
    const std::string folder = kHumanoidFolder;
    all.push_back({folder + "humanoid.skeleton", WriteRiggingSkeleton(HumanoidRig::Skeleton())});
    for (const HumanoidRig::AnimationFile& animation : HumanoidRig::Animations())
        all.push_back({folder + animation.mFile, WriteRiggingAnimation(animation.mData)});
    for (const FightingStyle& style : FightingStyles())
    {
        const std::string text = SkeletonFileText(style);
        all.push_back({folder + "skeleton_" + style.mName + ".xml", ContentFiles::TextBytes(text)});
    }
    for (const CreatureLook& look : Looks())
    {
        // Bodies are saved with their bone weights, as they bend with the skeleton; the weapons
        // further down are saved without.
        all.push_back({folder + look.mName + ".itlb", BuildBody(look.mShape).Save(true)});
        // One colour texture per team, but a single normal and specular map per look.
        for (const TeamLook& team : look.mTeams)
            all.push_back(Dds(TextureName(look, team), TextureFormat::R8G8B8, PaintDiffuse(team, look.mSeed)));
        // Placeholders only: PaintSurface assigns both canvases anew at their real size.
        Canvas normal(1, 1), specular(1, 1);
        PaintSurface(look.mTeams.front(), look.mSeed, normal, specular);
        all.push_back(Dds(folder + "textures/" + look.mName + "_normal.dds", TextureFormat::R8G8B8, normal));
        all.push_back(Dds(folder + "textures/" + look.mName + "_specular.dds", TextureFormat::L8, specular));
    }
    // The start screen's figure of a free character slot: one pale colour
    // all over, which the ring draws see-through.
    all.push_back(Dds(folder + "textures/emptySlot.dds", TextureFormat::R8G8B8, Canvas(64, 64, 0xFFC8CEDA)));
    for (const WeaponMesh& weapon : Weapons())
        all.push_back({std::string(kItemFolder) + "meshes/" + weapon.mName + ".itlb", weapon.mMesh.Save(false)});
    all.push_back(Dds(std::string(kItemFolder) + "textures/weapons.dds", TextureFormat::R8G8B8, PaintWeapons()));
    all.push_back(
        Dds(std::string(kItemFolder) + "textures/divineBlade.dds", TextureFormat::R8G8B8, PaintDivineBlade()));
    return all;
}

// Sweeps the rings along the line from a to b and appends them to the mesh with weights, texture
// coordinates and normals. side sets where angle 0 and thereby u = 0 lies. a and b must differ and
// side must not be parallel to the line, or there is no axis or no ring direction to normalise.
void LatheMesh::Lathe(const Vector3& a, const Vector3& b, const std::vector<Ring>& rings, int material,
                      const WeightFunction& weights, int sides, Vector3 side, float uOffset)
{
    Vector3 axis = b - a;
    const float length = Vec3Length(&axis);
    Vec3Normalize(&axis, &axis);
    // Takes the part along the axis out of side, so the rings stand square to the axis even when
    // side is only roughly across it.
    Vector3 e1 = side - axis * Vec3Dot(&side, &axis);
    Vec3Normalize(&e1, &e1);
    Vector3 e2;
    // Fixes the sense of the turn. For an axis of +y and a side of +x this is -z, so a positive
    // depth shift moves a ring backwards and the front of a head lies at three quarters of a turn,
    // the u = 0.75 at which the face is painted.
    Vec3Cross(&e2, &axis, &e1);
    const size_t base = mVertices.size();
    const float bandTop = float(material) / kBands, bandHeight = 1.0f / kBands;
    // Keeps the coordinates off the band's rims, so that filtering does not bleed in the
    // neighbouring material. It is 1.5 rows of a body's 128-row texture and still 0.75 of a row in
    // a 64-row one, more than the half texel a bilinear sample reaches.
    const float margin = 1.5f / 128.0f;
    for (const Ring& ring : rings)
    {
        const Vector3 centre = a + axis * (length * ring.mT) + e1 * ring.mShiftSide + e2 * ring.mShiftDepth;
        // One vertex more than there are sides: the last repeats the first one's place but has a u
        // larger by 1. Without it the last quad would run the whole texture backwards.
        for (int s = 0; s <= sides; ++s)
        {
            const float angle = 2 * HumanoidRig::kPi * float(s) / float(sides);
            const Vector3 p =
                centre + e1 * (ring.mRadiusSide * std::cos(angle)) + e2 * (ring.mRadiusDepth * std::sin(angle));
            MeshVertex v{};
            v.mPosition[0] = p.x;
            v.mPosition[1] = p.y;
            v.mPosition[2] = p.z;
            v.mColour = 0xFFFFFFFF;
            v.mUv[0] = float(s) / float(sides) + uOffset;
            // For material 1 this runs from 0.137 at t = 0 over 0.1875 at t = 0.5 to 0.238 at t =
            // 1, inside the band from 0.125 to 0.25. t is clamped so that a ring beyond the ends
            // stays in its band.
            v.mUv[1] = bandTop + margin + Clamp(ring.mT, 0, 1) * (bandHeight - 2 * margin);
            mVertices.push_back(v);
            // Weights and vertices are two lists with one numbering, so they must grow together;
            // Save pairs them by index. The weight function sees the finished position, which the
            // robe uses to tell left from right.
            mWeights.push_back(weights(p, ring.mT));
        }
    }
    // Quads between rings, wound so that the cross product of the edges
    // points out of the surface (clockwise seen from outside).
    const size_t first = mIndices.size();
    const int columns = sides + 1;
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < sides; ++s)
        {
            // Indices have 16 bits and count from the start of the whole mesh, not of this lathe.
            // All parts of one mesh together must stay within 65536 vertices, or the numbers wrap
            // round.
            const uint16_t i0 = uint16_t(base + r * columns + s), i1 = uint16_t(i0 + 1);
            const uint16_t i2 = uint16_t(i0 + columns), i3 = uint16_t(i2 + 1);
            mIndices.insert(mIndices.end(), {i0, i2, i1, i1, i2, i3});
        }
    // The parametrisation turns the same way everywhere: test one
    // triangle of a ring with a radius and flip them all if needed.
    bool flip = false;
    // Looks for the first triangle with an area, since those at an end ring of zero radius may
    // collapse to a line and tell nothing about direction.
    for (size_t t = first; t < mIndices.size(); t += 3)
    {
        const Vector3 p0 = Position(mIndices[t]), p1 = Position(mIndices[t + 1]), p2 = Position(mIndices[t + 2]);
        Vector3 n;
        const Vector3 d1 = p1 - p0, d2 = p2 - p0;
        Vec3Cross(&n, &d1, &d2);
        if (Vec3LengthSq(&n) < 1e-12f)
            continue;
        const Vector3 middle = (p0 + p1 + p2) * (1.0f / 3.0f);
        // The direction from the axis out to the triangle's middle, with the part along the axis
        // removed. A normal that points against it faces inwards.
        Vector3 out = middle - a;
        out = out - axis * Vec3Dot(&out, &axis);
        flip = Vec3Dot(&n, &out) < 0;
        break;
    }
    // Swapping two corners turns a triangle round. Only this call's triangles are touched, and it
    // has to happen before SmoothNormals, which takes its directions from the corner order.
    if (flip)
        for (size_t t = first; t < mIndices.size(); t += 3)
            std::swap(mIndices[t + 1], mIndices[t + 2]);
    SmoothNormals(base, first);
}

// Turns the mesh about the x axis through the origin; a positive angle brings +z down towards -y.
// Normals turn by the same angle, or the lighting would stay that of the untilted shape. Parts
// added by a later Lathe are not turned.
void LatheMesh::Tilt(float degrees)
{
    const float a = degrees * HumanoidRig::kPi / 180.0f, c = std::cos(a), s = std::sin(a);
    for (MeshVertex& v : mVertices)
        for (float* xyz : {v.mPosition, v.mNormal})
        {
            const float y = xyz[1], z = xyz[2];
            xyz[1] = y * c - z * s;
            xyz[2] = y * s + z * c;
        }
}

Vector3 LatheMesh::Position(size_t i) const
{
    return Vector3(mVertices[i].mPosition[0], mVertices[i].mPosition[1], mVertices[i].mPosition[2]);
}

// Works only on the vertices and triangles from the given starts on, that is on one lathe. Parts
// from different calls therefore keep a hard edge where they touch. The triangles in that range
// must use no vertex before firstVertex, as the sums are indexed from there.
void LatheMesh::SmoothNormals(size_t firstVertex, size_t firstIndex)
{
    std::vector<Vector3> sums(mVertices.size() - firstVertex, Vector3(0, 0, 0));
    for (size_t t = firstIndex; t < mIndices.size(); t += 3)
    {
        const Vector3 p0 = Position(mIndices[t]), p1 = Position(mIndices[t + 1]), p2 = Position(mIndices[t + 2]);
        Vector3 n;
        const Vector3 d1 = p1 - p0, d2 = p2 - p0;
        Vec3Cross(&n, &d1, &d2);
        // The cross product is added at full length, which is twice the triangle's area, so large
        // faces count for more than slivers.
        for (int k = 0; k < 3; ++k)
            sums[mIndices[t + k] - firstVertex] += n;
    }
    // Vertices at the same place (the seam, collapsed ends) share a normal.
    for (size_t i = 0; i < sums.size(); ++i)
        for (size_t j = i + 1; j < sums.size(); ++j)
        {
            const Vector3 d = Position(firstVertex + i) - Position(firstVertex + j);
            // The bound is on the squared distance, so vertices closer than 0.00001 count as one
            // place. That takes in the seam, where cosine and sine of a full turn miss the start
            // by a rounding error. Each pair is compared: the torso's 9 rings of 15 vertices make
            // 9045 pairs.
            if (Vec3LengthSq(&d) < 1e-10f)
            {
                const Vector3 joined = sums[i] + sums[j];
                sums[i] = sums[j] = joined;
            }
        }
    for (size_t i = 0; i < sums.size(); ++i)
    {
        Vector3 n = sums[i];
        // A vertex whose triangles have no area, or cancel out, has no direction of its own. It
        // gets straight up, since a zero vector cannot be normalised.
        if (Vec3LengthSq(&n) < 1e-16f)
            n = Vector3(0, 1, 0);
        Vec3Normalize(&n, &n);
        MeshVertex& v = mVertices[firstVertex + i];
        v.mNormal[0] = n.x;
        v.mNormal[1] = n.y;
        v.mNormal[2] = n.z;
    }
}

// Copies the mesh into a TriangleList and returns the bytes that one writes. The mesh itself is
// not changed.
std::vector<uint8_t> LatheMesh::Save(bool skinned) const
{
    TriangleList list(unsigned(mIndices.size() / 3), unsigned(mVertices.size()), MeshBuilder::kPlainFormat);
    // Raw copies: MeshVertex must have exactly the layout of kPlainFormat and the list's triangles
    // must be packed 16-bit index triples. The sizes passed to the constructor above come from the
    // same vectors, so the data fits.
    std::memcpy(list.mVertices, mVertices.data(), mVertices.size() * sizeof(MeshVertex));
    std::memcpy(list.mTriangles, mIndices.data(), mIndices.size() * sizeof(uint16_t));
    list.mNumVertices = unsigned(mVertices.size());
    list.mNumTriangles = unsigned(mIndices.size() / 3);
    if (skinned)
    {
        // The weight storage has to exist before it is filled. Three slots are copied for each
        // vertex, though Rigid fills one and Blend at most two.
        list.CreateBoneWeights();
        for (size_t v = 0; v < mWeights.size(); ++v)
            for (int k = 0; k < 3; ++k)
            {
                list.mBoneWeights[v].mInfluences[k].mBone = mWeights[v].mBone[k];
                list.mBoneWeights[v].mInfluences[k].mWeight = mWeights[v].mWeight[k];
            }
    }
    std::vector<uint8_t> bytes;
    list.SaveToMemory(bytes);
    return bytes;
}

} // namespace ContentCreatures
