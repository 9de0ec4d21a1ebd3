// makeRigging <folder>: writes the humanoid skeleton (humanoid.skeleton) and
// its base animations (idle, walk, run, attacks, shoot, cast, hit, death,
// dead) in the rigging file format. makeCreatures writes the same files into
// the game folder together with the bodies skinned to them.

#include "tools/content/humanoidRig.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: makeRigging <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = RiggingBuilders::WriteRigging(folder, "humanoid.skeleton", WriteRiggingSkeleton(HumanoidRig::Skeleton()),
                                            "makeRigging");
    for (const HumanoidRig::AnimationFile& animation : HumanoidRig::Animations())
        ok = RiggingBuilders::WriteRigging(folder, animation.mFile, WriteRiggingAnimation(animation.mData),
                                           "makeRigging") &&
             ok;
    return ok ? 0 : 1;
}
