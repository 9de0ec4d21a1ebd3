/*
 * Checks that skeletons and animations survive a round trip through bytes, that malformed bytes
 * are turned away, and that models loading the same file share one cached copy. The first two
 * tests work on byte vectors in memory, while the others save files under a scratch folder and
 * load them through BaseModel. The cache and the storage root belong to the whole process, so the
 * fixture resets them between tests. The two sample rigs feed nearly every check, and the patch
 * offsets depend on the length of their first names, so renaming "Pelvis" or the "Spine" track
 * moves the patched fields.
 */
#include "platform/rigging/riggingFile.h"
#include "platform/rigging/baseModel.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingBaseAnimation.h"
#include "platform/storage/storage.h"

#include "support/scratchGameFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Parents are indices into the same list and come before their children; -1 marks the root. Each
// translation is relative to the parent, so WeaponRight rests at (0.4, 1 + 0.5 + 0, 0) = (0.4,
// 1.5, 0) in the model, which the sharing test relies on.
RiggingSkeletonData ThreeBones()
{
    RiggingSkeletonData skeleton;
    skeleton.mBones.push_back({"Pelvis", -1, Vector3(0, 1, 0), Quaternion(0, 0, 0, 1)});
    skeleton.mBones.push_back({"Spine", 0, Vector3(0, 0.5f, 0), Quaternion(0, 0, 0, 1)});
    skeleton.mBones.push_back({"WeaponRight", 1, Vector3(0.4f, 0, 0), Quaternion(0, 0, 0, 2)}); // normalised on read
    return skeleton;
}

// The Spine keys sit at both ends of the 1.5 second duration and in rising order. The damage test
// breaks exactly these bounds, so a change to the times here must be carried over to its patches.
RiggingAnimationData Wave()
{
    RiggingAnimationData animation;
    animation.mDuration = 1.5f;
    RiggingTrackData spine;
    spine.mBoneName = "Spine";
    spine.mKeys.push_back({0.0f, Vector3(0, 0.5f, 0), Quaternion(0, 0, 0, 1)});
    spine.mKeys.push_back({1.5f, Vector3(0, 0.75f, 0), Quaternion(0, 0, 0, 1)});
    animation.mTracks.push_back(spine);
    RiggingTrackData tail; // a bone this skeleton does not have
    tail.mBoneName = "Tail";
    tail.mKeys.push_back({0.5f, Vector3(1, 1, 1), Quaternion(0, 0, 0, 1)});
    animation.mTracks.push_back(tail);
    return animation;
}

// Overwrites four bytes in place, lowest byte first, so the result does not depend on the host's
// byte order: 100000 (0x000186A0) becomes A0 86 01 00. There is no bounds check, so at + 3 must
// lie inside the vector.
void PutU32(std::vector<unsigned char>& bytes, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Copies the bit pattern instead of converting the number, so 1.5 is stored as 00 00 C0 3F, and
// NaN and infinity reach the reader as such.
void PutF32(std::vector<unsigned char>& bytes, size_t at, float value)
{
    unsigned bits;
    std::memcpy(&bits, &value, 4);
    PutU32(bytes, at, bits);
}

class RiggingFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = MakeScratchGameFolder("data/creatures");
        // A copy kept from an earlier test under the same path would otherwise be served instead
        // of the file this test saves.
        ClearRiggingCache();
    }
    void TearDown() override
    {
        GetStorage()->SetRoot("");
        ClearRiggingCache();
    }
    // Files are saved by their full path but loaded by the path relative to the game folder. A
    // failed ASSERT here leaves only this helper: the test is marked as failed yet runs on.
    void Save(const char* name, const std::vector<unsigned char>& bytes)
    {
        ASSERT_TRUE(SaveRiggingFile((mRoot / name).string().c_str(), bytes));
    }
    fs::path mRoot;
};
} // namespace

TEST_F(RiggingFileTest, WrittenFilesReadBack)
{
    RiggingSkeletonData skeleton;
    std::string error;
    const std::vector<unsigned char> skeletonBytes = WriteRiggingSkeleton(ThreeBones());
    ASSERT_TRUE(ReadRiggingSkeleton(skeletonBytes.data(), skeletonBytes.size(), &skeleton, &error)) << error;
    ASSERT_EQ(skeleton.mBones.size(), 3u);
    EXPECT_EQ(skeleton.mBones[2].mName, "WeaponRight");
    EXPECT_EQ(skeleton.mBones[2].mParent, 1);
    EXPECT_FLOAT_EQ(skeleton.mBones[2].mTranslation.x, 0.4f);
    // Stored with w = 2 and read as 2 / 2 = 1, which shows that the reader scales rotations to
    // unit length.
    EXPECT_FLOAT_EQ(skeleton.mBones[2].mRotation.w, 1.0f);

    RiggingAnimationData animation;
    const std::vector<unsigned char> animationBytes = WriteRiggingAnimation(Wave());
    ASSERT_TRUE(ReadRiggingAnimation(animationBytes.data(), animationBytes.size(), &animation, &error)) << error;
    EXPECT_FLOAT_EQ(animation.mDuration, 1.5f);
    ASSERT_EQ(animation.mTracks.size(), 2u);
    // The reader keeps a track whose bone it cannot know about; names are matched to bones only
    // when a model with a skeleton loads the animation.
    EXPECT_EQ(animation.mTracks[1].mBoneName, "Tail");
    EXPECT_FLOAT_EQ(animation.mTracks[0].mKeys[1].mTranslation.y, 0.75f);
}

TEST_F(RiggingFileTest, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> skeleton = WriteRiggingSkeleton(ThreeBones());
    const std::vector<unsigned char> animation = WriteRiggingAnimation(Wave());
    RiggingSkeletonData skeletonOut;
    RiggingAnimationData animationOut;
    std::string error;

    // Every cut-short file, and one with a byte too many.
    for (size_t length = 0; length < skeleton.size(); ++length)
        EXPECT_FALSE(ReadRiggingSkeleton(skeleton.data(), length, &skeletonOut, &error)) << length;
    for (size_t length = 0; length < animation.size(); ++length)
        EXPECT_FALSE(ReadRiggingAnimation(animation.data(), length, &animationOut, &error)) << length;
    // One spare byte at the end is enough for a refusal, so a file must be used up exactly.
    std::vector<unsigned char> longer = skeleton;
    longer.push_back(0);
    EXPECT_FALSE(ReadRiggingSkeleton(longer.data(), longer.size(), &skeletonOut, &error));

    // Skeleton: magic 0, version 4, count 8, then "Pelvis" (12, 1 + 6),
    // parent at 19, translation 23, rotation 35.
    struct Patch
    {
        // Names the row in the failure message. isFloat picks which of the two values is written:
        // number when true, value when false; the other one is ignored.
        const char* what;
        size_t at;
        bool isFloat;
        unsigned value;
        float number;
    };
    // Each row damages one field of an otherwise valid file. Bone 0 with parent 1 names a bone
    // that exists but comes later, so it is the order that is refused. 0xFFFFFFFE reads as -2 when
    // signed, one below the root's -1.
    const Patch skeletonPatches[] = {
        {"version", 4, false, 2, 0},
        {"no bones", 8, false, 0, 0},
        {"too many bones", 8, false, 100000, 0},
        {"parent after the bone", 19, false, 1, 0},
        {"parent below -1", 19, false, 0xFFFFFFFEu, 0},
        {"not-a-number translation", 23, true, 0, std::nanf("")},
        {"infinite rotation", 35, true, 0, INFINITY},
    };
    for (const Patch& patch : skeletonPatches)
    {
        // A fresh copy for each row keeps one patch from hiding the effect of the next.
        std::vector<unsigned char> bytes = skeleton;
        if (patch.isFloat)
            PutF32(bytes, patch.at, patch.number);
        else
            PutU32(bytes, patch.at, patch.value);
        EXPECT_FALSE(ReadRiggingSkeleton(bytes.data(), bytes.size(), &skeletonOut, &error)) << patch.what;
    }
    // Tracks and lookups find bones by name, so two bones called "Spine" could not be told apart.
    RiggingSkeletonData twins = ThreeBones();
    twins.mBones[2].mName = "Spine";
    std::vector<unsigned char> bytes = WriteRiggingSkeleton(twins);
    EXPECT_FALSE(ReadRiggingSkeleton(bytes.data(), bytes.size(), &skeletonOut, &error));
    RiggingSkeletonData still = ThreeBones();
    // A rotation of length zero cannot be scaled to unit length, unlike the w = 2 one that is
    // accepted.
    still.mBones[0].mRotation = Quaternion(0, 0, 0, 0);
    bytes = WriteRiggingSkeleton(still);
    EXPECT_FALSE(ReadRiggingSkeleton(bytes.data(), bytes.size(), &skeletonOut, &error));

    // Animation: magic, version, duration at 8, track count 12, "Spine" (16,
    // 1 + 5), key count at 22, first key's time at 26.
    const Patch animationPatches[] = {
        {"zero duration", 8, true, 0, 0.0f},
        {"endless duration", 8, true, 0, 1e9f},
        {"too many tracks", 12, false, 1000, 0},
        {"no keys", 22, false, 0, 0},
        {"more keys than bytes", 22, false, 50000, 0},
        {"a key after the end", 26, true, 0, 2.0f},
        {"a key before the start", 26, true, 0, -0.5f},
    };
    for (const Patch& patch : animationPatches)
    {
        std::vector<unsigned char> damaged = animation;
        if (patch.isFloat)
            PutF32(damaged, patch.at, patch.number);
        else
            PutU32(damaged, patch.at, patch.value);
        EXPECT_FALSE(ReadRiggingAnimation(damaged.data(), damaged.size(), &animationOut, &error)) << patch.what;
        EXPECT_FALSE(error.empty());
    }
    // The times become 1.5 and then 0. Both are within the duration, so only their order is wrong.
    RiggingAnimationData backwards = Wave();
    std::swap(backwards.mTracks[0].mKeys[0].mTime, backwards.mTracks[0].mKeys[1].mTime);
    bytes = WriteRiggingAnimation(backwards);
    EXPECT_FALSE(ReadRiggingAnimation(bytes.data(), bytes.size(), &animationOut, &error));
}

TEST_F(RiggingFileTest, BaseModelsShareWhatTheyLoad)
{
    Save("data/creatures/body.skeleton", WriteRiggingSkeleton(ThreeBones()));
    Save("data/creatures/wave.animation", WriteRiggingAnimation(Wave()));

    BaseModel first;
    BaseModel second;
    EXPECT_EQ(first.LoadBaseAnimation("data/creatures/wave.animation", 1), -1); // no skeleton yet
    ASSERT_TRUE(first.LoadBaseSkeleton("data/creatures/body.skeleton", false));
    EXPECT_FALSE(first.LoadBaseSkeleton("data/creatures/body.skeleton", false)); // one skeleton a model
    // Backslashes and other letter case still lead to the same kept skeleton, as the pointer
    // comparison below shows.
    ASSERT_TRUE(second.LoadBaseSkeleton("Data\\Creatures\\BODY.skeleton", false));
    EXPECT_EQ(first.GetBaseSkeleton(), second.GetBaseSkeleton());

    // The result is the animation's index within its own model, so both models get 0 for the one
    // shared file. The failed load two lines down returns -1 and uses up no index.
    EXPECT_EQ(first.LoadBaseAnimation("data/creatures/wave.animation", RIGGING_ANIMATION_SHARED), 0);
    EXPECT_EQ(second.LoadBaseAnimation("data/creatures/wave.animation", RIGGING_ANIMATION_SHARED), 0);
    EXPECT_EQ(first.LoadBaseAnimation("data/creatures/none.animation", RIGGING_ANIMATION_SHARED), -1);
    EXPECT_EQ(first.GetNumBaseAnimations(), 1);
    RiggingBaseAnimation* wave = first.GetBaseAnimation(0);
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->GetDuration(), 1.5f);
    // Track 0 is "Spine", which is bone 1 in the skeleton.
    EXPECT_EQ(wave->GetTrackBone(0), 1);
    EXPECT_EQ(wave->GetTrackBone(1), -1); // "Tail" is not in the skeleton
    EXPECT_EQ(first.GetBaseAnimation(1), nullptr);
    EXPECT_EQ(first.GetBaseAnimation(-1), nullptr);
    // One skeleton and one animation: neither the second model, the differently spelled path nor
    // the missing file added an entry.
    EXPECT_EQ(GetRiggingCacheCount(), 2u);

    // A file changed on disk is seen only by a reload.
    RiggingSkeletonData changed = ThreeBones();
    // Drops WeaponRight, so two bones mean the new file was read and three mean the kept copy was
    // used. The flag false gives third the kept copy; true makes fourth read the disk again.
    changed.mBones.pop_back();
    Save("data/creatures/body.skeleton", WriteRiggingSkeleton(changed));
    BaseModel third;
    ASSERT_TRUE(third.LoadBaseSkeleton("data/creatures/body.skeleton", false));
    EXPECT_EQ(third.GetBaseSkeleton()->mBones.size(), 3u);
    BaseModel fourth;
    ASSERT_TRUE(fourth.LoadBaseSkeleton("data/creatures/body.skeleton", true));
    EXPECT_EQ(fourth.GetBaseSkeleton()->mBones.size(), 2u);
    EXPECT_EQ(first.GetBaseSkeleton()->mBones.size(), 3u); // held copies stay as they were

    Model model(&first);
    ASSERT_NE(model.GetSkeleton()->GetBone("weaponright"), nullptr);
    EXPECT_EQ(model.GetSkeleton()->GetBone("Hand"), nullptr);
    EXPECT_EQ(model.GetSkeleton()->GetVectorBone().size(), 3u);
    // Positions are in model space and already hold the rest pose before any Update: y is 1 + 0.5
    // + 0 = 1.5.
    EXPECT_FLOAT_EQ(model.GetSkeleton()->GetBone("WeaponRight")->GetPosition().x, 0.4f);
    EXPECT_FLOAT_EQ(model.GetSkeleton()->GetBone("WeaponRight")->GetPosition().y, 1.5f);
}

TEST_F(RiggingFileTest, MissingAndDamagedFilesAreLogged)
{
    // The file ends one byte into the four-byte bone count. It can be read but not parsed, so it
    // must give the "Refused" message and not the "Failed to read" one.
    Save("data/creatures/bad.skeleton", std::vector<unsigned char>{'M', 'L', 'S', 'K', 1, 0, 0, 0, 9});
    const struct
    {
        const char* path;
        const char* logged;
    } table[] = {
        {"data/creatures/none.skeleton", "Failed to read skeleton file \"data/creatures/none.skeleton\""},
        {"data/creatures/bad.skeleton", "Refused skeleton file \"data/creatures/bad.skeleton\": "},
        {"../outside.skeleton", "Failed to read skeleton file"},
    };
    for (const auto& row : table)
    {
        // A new model for each row, as one model takes only one skeleton. The capture has to be
        // closed before the next row opens another.
        BaseModel model;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(model.LoadBaseSkeleton(row.path, false));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    }
    // Failed loads leave nothing behind in the cache.
    EXPECT_EQ(GetRiggingCacheCount(), 0u);
}

TEST_F(RiggingFileTest, ThreadsLoadTogether)
{
    const int kFiles = 4;
    for (int i = 0; i < kFiles; ++i)
    {
        Save(("data/creatures/body" + std::to_string(i) + ".skeleton").c_str(), WriteRiggingSkeleton(ThreeBones()));
        Save(("data/creatures/wave" + std::to_string(i) + ".animation").c_str(), WriteRiggingAnimation(Wave()));
    }
    const int kThreads = 6;
    // Sized before the threads start and never resized. Each thread writes only its own four
    // slots, from t * kFiles on, so no lock is needed.
    std::vector<const RiggingSkeletonData*> seen(kThreads * kFiles);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and has to outlive the threads, which the joins below ensure.
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                {
                    for (int i = 0; i < kFiles; ++i)
                    {
                        BaseModel base;
                        // Threads start on different files: thread 1 goes 1, 2, 3, 0. Threads 4
                        // and 5 start on the same files as 0 and 1, so both equal and different
                        // paths are requested at once.
                        const std::string n = std::to_string((i + t) % kFiles);
                        if (!base.LoadBaseSkeleton(("data/creatures/body" + n + ".skeleton").c_str(), false))
                            continue;
                        base.LoadBaseAnimation(("data/creatures/wave" + n + ".animation").c_str(), 1);
                        // Declared after base and so destroyed before it, since the model is built
                        // on a pointer to base.
                        Model model(&base);
                        model.GetMixer()->BlendCycle(0, 1.0f, 0.1f, 1.0f);
                        model.Update(0.1f, true);
                        // Outlives base as a bare address; it is only compared later, never
                        // followed.
                        seen[t * kFiles + (i + t) % kFiles] = base.GetBaseSkeleton();
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Four skeletons and four animations make 8. All the models are gone by now, so the cache
    // itself keeps the files alive.
    EXPECT_EQ(GetRiggingCacheCount(), 2u * kFiles);
    // Every thread got the one kept copy of each file.
    for (int t = 1; t < kThreads; ++t)
        for (int i = 0; i < kFiles; ++i)
            EXPECT_EQ(seen[t * kFiles + i], seen[i]) << t << " " << i;
}
