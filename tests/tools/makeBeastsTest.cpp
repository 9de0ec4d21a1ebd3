#include "tools/content/beastSet.h"

#include "platform/graphics/triangleList.h"
#include "platform/rigging/riggingFile.h"
#include "support/committedContent.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
bool EndsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}
} // namespace

// Making the set twice gives the same bytes, and the files in the game folder
// are what the tool makes now.
TEST(MakeBeasts, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentBeasts::MakeAll, "makeBeasts");
}

// What the loaders and the skinning program need of every made file: the
// rigging files read back, and each mesh has bone weights that name bones of
// its skeleton within the skinning program's 55 matrices, sum to one, and
// faces that are not degenerate slivers of nothing.
TEST(MakeBeasts, MeshesWeighTheirOwnSkeletonsBonesWithinTheSkinningLimit)
{
    struct Pair
    {
        const char* mesh;
        const char* skeleton;
    };
    const Pair pairs[] = {
        {"data/creatures/beasts/prowlerPet.itlb", "data/creatures/beasts/quadruped.skeleton"},
        {"data/creatures/beasts/wolf.itlb", "data/creatures/beasts/quadruped.skeleton"},
        {"data/creatures/inanimate/fragMine.itlb", "data/creatures/inanimate/fragMine.skeleton"},
        {"data/creatures/inanimate/mithralJaws.itlb", "data/creatures/inanimate/mithralJaws.skeleton"},
    };
    const std::vector<ContentBeasts::OutputFile> files = ContentBeasts::MakeAll();
    auto bytesOf = [&](const char* path)
    {
        for (const ContentBeasts::OutputFile& file : files)
            if (file.mPath == path)
                return file.mBytes;
        ADD_FAILURE() << path << " is not made";
        return std::vector<uint8_t>();
    };
    for (const ContentBeasts::OutputFile& file : files)
    {
        std::string error;
        if (EndsWith(file.mPath, ".skeleton"))
        {
            RiggingSkeletonData skeleton;
            EXPECT_TRUE(ReadRiggingSkeleton(file.mBytes.data(), file.mBytes.size(), &skeleton, &error))
                << file.mPath << ": " << error;
        }
        else if (EndsWith(file.mPath, ".animation"))
        {
            RiggingAnimationData animation;
            EXPECT_TRUE(ReadRiggingAnimation(file.mBytes.data(), file.mBytes.size(), &animation, &error))
                << file.mPath << ": " << error;
        }
    }
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.mesh);
        const std::vector<uint8_t> skeletonBytes = bytesOf(pair.skeleton);
        RiggingSkeletonData skeleton;
        std::string error;
        ASSERT_TRUE(ReadRiggingSkeleton(skeletonBytes.data(), skeletonBytes.size(), &skeleton, &error)) << error;
        ASSERT_LE(skeleton.mBones.size(), 55u);
        const std::vector<uint8_t> meshBytes = bytesOf(pair.mesh);
        std::unique_ptr<TriangleList> mesh(TriangleList::FromMemory(meshBytes.data(), meshBytes.size(), error));
        ASSERT_NE(mesh, nullptr) << error;
        ASSERT_NE(mesh->mBoneWeights, nullptr);
        EXPECT_GT(mesh->mNumTriangles, 50u);
        std::vector<bool> used(skeleton.mBones.size(), false);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            float sum = 0;
            for (const BoneWeights::Influence& influence : mesh->mBoneWeights[v].mInfluences)
            {
                if (influence.mWeight == 0.0f)
                    continue;
                ASSERT_GE(influence.mBone, 0) << "vertex " << v;
                ASSERT_LT(size_t(influence.mBone), skeleton.mBones.size()) << "vertex " << v;
                used[size_t(influence.mBone)] = true;
                sum += influence.mWeight;
            }
            EXPECT_NEAR(sum, 1.0f, 1e-4f) << "vertex " << v;
        }
        // Every bone but the root moves some of the body.
        for (size_t b = 1; b < used.size(); ++b)
            EXPECT_TRUE(used[b]) << skeleton.mBones[b].mName << " moves nothing";
    }
}
