#pragma once

// The humanoid skeleton and its base animations, built from code: every
// playable class and the humanoid monsters share these bones, so one set of
// animations moves them all. makeRigging writes them alone; makeCreatures
// writes them with the bodies that are skinned to them.
//
// The rest pose stands upright facing +z (the creature's forward), arms
// hanging, every bone unrotated, so that a bone's model-space rest position is
// the sum of the translations up to the root and a weapon modelled at a hand
// bone's origin sits in the hand.

#include "platform/rigging/riggingFile.h"
#include "tools/content/riggingBuilders.h"

#include <string>
#include <vector>

namespace HumanoidRig
{
using RiggingBuilders::kPi;

// Bone indices in file order (the order of the skinning matrices).
enum Bone
{
    kPelvis,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kUpperArmRight,
    kLowerArmRight,
    kHandRight,
    kWeaponRight,
    kUpperArmLeft,
    kLowerArmLeft,
    kHandLeft,
    kWeaponLeft,
    kThighRight,
    kShinRight,
    kFootRight,
    kThighLeft,
    kShinLeft,
    kFootLeft,
    kBoneCount
};

// Model-space rest position of a bone.
Vector3 RestPosition(int bone);

RiggingSkeletonData Skeleton();

struct AnimationFile
{
    const char* mName; // the name scripts play it by
    const char* mFile; // file name beside the skeleton
    const char* mType; // "Cycle" or "Action"
    bool mBlocking;    // movement is held while it plays
    RiggingAnimationData mData;
};

std::vector<AnimationFile> Animations();

// The lines of a humanoid skeleton file that every fighting style shares: the
// skeleton and each of its animations, files in data/creatures/humanoid/.
std::string SkeletonAndAnimationLines();
} // namespace HumanoidRig
