// makeRigging <folder>: writes the humanoid skeleton and its base animations
// (idle, walk, attack, death) in the rigging file format.

#include "tools/riggingBuilders.h"

#include <cstdio>
#include <string>

namespace
{
using RiggingBuilders::Swing;

RiggingSkeletonData Humanoid()
{
    const Quaternion none(0, 0, 0, 1);
    RiggingSkeletonData s;
    auto add = [&](const char* name, int parent, Vector3 at) {
        s.mBones.push_back({name, parent, at, none});
        return static_cast<int>(s.mBones.size()) - 1;
    };
    const int pelvis = add("Pelvis", -1, Vector3(0, 1.0f, 0));
    const int spine = add("Spine", pelvis, Vector3(0, 0.25f, 0));
    const int chest = add("Chest", spine, Vector3(0, 0.3f, 0));
    add("Head", chest, Vector3(0, 0.3f, 0));
    const int upperArmRight = add("UpperArmRight", chest, Vector3(0.22f, 0.2f, 0));
    const int lowerArmRight = add("LowerArmRight", upperArmRight, Vector3(0.28f, 0, 0));
    add("WeaponRight", lowerArmRight, Vector3(0.26f, 0, 0));
    const int upperArmLeft = add("UpperArmLeft", chest, Vector3(-0.22f, 0.2f, 0));
    const int lowerArmLeft = add("LowerArmLeft", upperArmLeft, Vector3(-0.28f, 0, 0));
    add("WeaponLeft", lowerArmLeft, Vector3(-0.26f, 0, 0));
    const int thighRight = add("ThighRight", pelvis, Vector3(0.1f, -0.05f, 0));
    add("ShinRight", thighRight, Vector3(0, -0.45f, 0));
    const int thighLeft = add("ThighLeft", pelvis, Vector3(-0.1f, -0.05f, 0));
    add("ShinLeft", thighLeft, Vector3(0, -0.45f, 0));
    return s;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: makeRigging <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const RiggingSkeletonData s = Humanoid();
    const Vector3 side(1, 0, 0);
    const Vector3 forward(0, 0, 1);

    RiggingAnimationData idle;
    idle.mDuration = 2.0f;
    idle.mTracks.push_back(Swing(s, "Chest", side, 0, 3, idle.mDuration, 9, true));
    idle.mTracks.push_back(Swing(s, "Head", side, 0, -2, idle.mDuration, 9, true));

    RiggingAnimationData walk;
    walk.mDuration = 1.0f;
    walk.mTracks.push_back(Swing(s, "ThighRight", side, -30, 30, walk.mDuration, 9, true));
    walk.mTracks.push_back(Swing(s, "ThighLeft", side, 30, -30, walk.mDuration, 9, true));
    walk.mTracks.push_back(Swing(s, "UpperArmRight", side, 20, -20, walk.mDuration, 9, true));
    walk.mTracks.push_back(Swing(s, "UpperArmLeft", side, -20, 20, walk.mDuration, 9, true));

    RiggingAnimationData attack;
    attack.mDuration = 0.8f;
    attack.mTracks.push_back(Swing(s, "UpperArmRight", forward, 0, -80, attack.mDuration, 9, true));
    attack.mTracks.push_back(Swing(s, "LowerArmRight", forward, 0, -40, attack.mDuration, 9, true));
    attack.mTracks.push_back(Swing(s, "Chest", Vector3(0, 1, 0), 0, 20, attack.mDuration, 9, true));

    RiggingAnimationData death;
    death.mDuration = 1.2f;
    death.mTracks.push_back(Swing(s, "Pelvis", side, 0, -85, death.mDuration, 7, false));

    auto Write = [&](const char* name, const std::vector<unsigned char>& bytes) {
        return RiggingBuilders::WriteRigging(folder, name, bytes, "makeRigging");
    };
    const bool ok = Write("humanoid.skeleton", WriteRiggingSkeleton(s)) &&
                    Write("idle.animation", WriteRiggingAnimation(idle)) &&
                    Write("walk.animation", WriteRiggingAnimation(walk)) &&
                    Write("attack.animation", WriteRiggingAnimation(attack)) &&
                    Write("death.animation", WriteRiggingAnimation(death));
    return ok ? 0 : 1;
}
