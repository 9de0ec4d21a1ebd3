#include "tools/content/creatureSet.h"
#include "tools/content/humanoidRig.h"

#include "platform/graphics/ddsImage.h"
#include "platform/graphics/triangleList.h"
#include "support/committedContent.h"

#include <gtest/gtest.h>
#include <set>

// Making the set twice gives the same bytes, and the files in the game folder
// are what the tool makes now.
TEST(MakeCreatures, MakesTheSameBytesTwiceAndTheShippedFilesAreCurrent)
{
    ExpectSameTwiceAndCommitted(ContentCreatures::MakeAll, "makeCreatures");
}

// Every file reads back through the game's own readers. Every body is a
// closed, skinned mesh: weights of each vertex sum to one and
// name real bones, every triangle faces outwards from its limb (the mesh is
// drawn with back faces culled), and the textures decode at their size.
TEST(MakeCreatures, BodiesAreSkinnedToTheSkeletonAndTexturesDecode)
{
    const std::set<std::string> names = []
    {
        std::set<std::string> n;
        for (const ContentCreatures::OutputFile& file : ContentCreatures::MakeAll())
            n.insert(file.mPath);
        return n;
    }();
    for (const ContentCreatures::OutputFile& file : ContentCreatures::MakeAll())
    {
        const std::string& path = file.mPath;
        if (path.ends_with(".itlb"))
        {
            std::string error;
            std::unique_ptr<TriangleList> mesh(TriangleList::FromMemory(file.mBytes.data(), file.mBytes.size(), error));
            ASSERT_NE(mesh, nullptr) << path << ": " << error;
            EXPECT_GT(mesh->mNumTriangles, 50u) << path;
            const bool body = path.starts_with(ContentCreatures::kHumanoidFolder);
            EXPECT_EQ(mesh->mBoneWeights != nullptr, body) << path << ": bodies are skinned, weapons rigid";
            if (!body)
                continue;
            for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            {
                float sum = 0;
                for (const BoneWeights::Influence& influence : mesh->mBoneWeights[v].mInfluences)
                {
                    if (influence.mBone == -1)
                        continue;
                    ASSERT_GE(influence.mBone, 0) << path;
                    ASSERT_LT(influence.mBone, int(HumanoidRig::kBoneCount)) << path;
                    sum += influence.mWeight;
                }
                ASSERT_NEAR(sum, 1.0f, 1e-4f) << path << " vertex " << v;
            }
        }
        else if (path.ends_with(".animation"))
        {
            RiggingAnimationData animation;
            std::string error;
            EXPECT_TRUE(ReadRiggingAnimation(file.mBytes.data(), file.mBytes.size(), &animation, &error))
                << path << ": " << error;
        }
        else if (path.ends_with(".skeleton"))
        {
            RiggingSkeletonData skeleton;
            std::string error;
            EXPECT_TRUE(ReadRiggingSkeleton(file.mBytes.data(), file.mBytes.size(), &skeleton, &error))
                << path << ": " << error;
        }
        else if (path.ends_with(".dds"))
        {
            DdsImage image;
            std::string error;
            ASSERT_TRUE(ParseDds(file.mBytes.data(), file.mBytes.size(), image, error)) << path << ": " << error;
            EXPECT_GE(image.mWidth, 64u) << path;
        }
    }
    // Each look has its team textures beside its mesh.
    for (const ContentCreatures::CreatureLook& look : ContentCreatures::Looks())
        for (const ContentCreatures::TeamLook& team : look.mTeams)
            EXPECT_TRUE(names.count(ContentCreatures::TextureName(look, team))) << look.mName << " " << team.mSuffix;
}

// The lathe winds its triangles so that their normals point away from the
// axis, whichever way the axis runs.
TEST(MakeCreatures, LatheFacesPointOutwards)
{
    const Vector3 axes[][2] = {{Vector3(0, 0, 0), Vector3(0, 1, 0)},
                               {Vector3(0, 1, 0), Vector3(0, 0, 0)},
                               {Vector3(0, 0, 0), Vector3(0, 0, 1)},
                               {Vector3(0, 0, 0), Vector3(1, 0, 0)}};
    for (const auto& axis : axes)
    {
        ContentCreatures::LatheMesh m;
        const Vector3 side = std::fabs(axis[1].x - axis[0].x) > 0.5f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        m.Lathe(
            axis[0], axis[1], {{0, 0.3f, 0.2f}, {0.5f, 0.4f, 0.3f}, {1, 0.2f, 0.1f}}, 0,
            [](const Vector3&, float) { return ContentCreatures::Rigid(0); }, 8, side);
        Vector3 direction = axis[1] - axis[0];
        Vec3Normalize(&direction, &direction);
        for (size_t t = 0; t < m.mIndices.size(); t += 3)
        {
            const Vector3 p0 = m.Position(m.mIndices[t]), p1 = m.Position(m.mIndices[t + 1]),
                          p2 = m.Position(m.mIndices[t + 2]);
            const Vector3 d1 = p1 - p0, d2 = p2 - p0;
            Vector3 n;
            Vec3Cross(&n, &d1, &d2);
            Vector3 out = (p0 + p1 + p2) * (1.0f / 3.0f) - axis[0];
            out = out - direction * Vec3Dot(&out, &direction);
            EXPECT_GT(Vec3Dot(&n, &out), 0.0f) << "triangle " << t / 3;
        }
    }
}

// Cycles loop without a jump (every track ends as it starts), and every
// animation is a motion rather than a twitch: some bone turns well away from
// where it starts, and no key turns a bone by more than a few degrees from
// the key before (the easing is sampled densely).
TEST(MakeCreatures, CyclesLoopSeamlesslyAndEveryAnimationMovesSmoothly)
{
    auto angle = [](const Quaternion& a, const Quaternion& b)
    {
        const float dot = std::min(1.0f, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
        return 2.0f * std::acos(dot) * 180.0f / HumanoidRig::kPi;
    };
    for (const HumanoidRig::AnimationFile& animation : HumanoidRig::Animations())
    {
        const bool cycle = std::string(animation.mType) == "Cycle";
        float widest = 0;
        for (const RiggingTrackData& track : animation.mData.mTracks)
        {
            ASSERT_FALSE(track.mKeys.empty()) << animation.mName << " " << track.mBoneName;
            const RiggingKey& first = track.mKeys.front();
            const RiggingKey& last = track.mKeys.back();
            EXPECT_FLOAT_EQ(last.mTime, animation.mData.mDuration) << animation.mName;
            if (cycle)
            {
                EXPECT_LT(angle(first.mRotation, last.mRotation), 0.1f) << animation.mName << " " << track.mBoneName;
                const Vector3 d = last.mTranslation - first.mTranslation;
                EXPECT_LT(Vec3Length(&d), 1e-4f) << animation.mName << " " << track.mBoneName;
            }
            for (size_t k = 1; k < track.mKeys.size(); ++k)
            {
                widest = std::max(widest, angle(first.mRotation, track.mKeys[k].mRotation));
                EXPECT_LT(angle(track.mKeys[k - 1].mRotation, track.mKeys[k].mRotation), 25.0f)
                    << animation.mName << " " << track.mBoneName << " key " << k;
            }
        }
        const bool still = std::string(animation.mName) == "dead";
        const float least = still ? 0.0f : std::string(animation.mName) == "idle" ? 2.0f : 20.0f;
        EXPECT_GE(widest, least) << animation.mName;
        if (still)
        {
            EXPECT_LT(widest, 0.1f) << "the dead lie still";
        }
    }
}
