// Posing creatures: one frame of a humanoid with two cycles blending and an
// action on top, as the client does for every visible creature.

#include "platform/rigging/baseModel.h"
#include "platform/rigging/model.h"
#include "platform/rigging/riggingFile.h"
#include "platform/storage/storage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

namespace
{
// The bones form one unbranched line: each bone's parent is the one before it, and bone 0 gets
// parent -1, which makes it the root. With 16 bones the last one sits 15 links below the root.
RiggingSkeletonData Chain(int bones)
{
    RiggingSkeletonData skeleton;
    for (int i = 0; i < bones; ++i)
        skeleton.mBones.push_back({"Bone" + std::to_string(i), i - 1, Vector3(0, 0.2f, 0), Quaternion(0, 0, 0, 1)});
    return skeleton;
}

// Tracks name their bones "Bone0", "Bone1" and so on, the same names Chain gives, so the two must
// change together.
RiggingAnimationData Swing(int bones, float duration, float degrees)
{
    RiggingAnimationData animation;
    animation.mDuration = duration;
    for (int i = 0; i < bones; ++i)
    {
        RiggingTrackData track;
        track.mBoneName = "Bone" + std::to_string(i);
        // Seventeen keys cover both ends: with a duration of 2 seconds, key 8 falls at 1.0 and key
        // 16 at 2.0.
        for (int k = 0; k <= 16; ++k)
        {
            RiggingKey key;
            key.mTime = duration * k / 16.0f;
            // Repeats the bone's offset from Chain, so only the rotation moves it.
            key.mTranslation = Vector3(0, 0.2f, 0);
            const Vector3 axis(1, 0, 0);
            // The factor 0.01745 turns degrees into radians. For 30 degrees, key 4 gives sin(1.6),
            // nearly the full swing.
            QuaternionRotationAxis(&key.mRotation, &axis, degrees * std::sin(k * 0.4f) * 0.01745f);
            track.mKeys.push_back(key);
        }
        animation.mTracks.push_back(track);
    }
    return animation;
}

void PoseOneFrame(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "mireluneRiggingBench";
    std::filesystem::create_directories(root);
    GetStorage()->SetRoot(root.string().c_str());
    SaveRiggingFile((root / "body.skeleton").string().c_str(), WriteRiggingSkeleton(Chain(bones)));
    SaveRiggingFile((root / "walk.animation").string().c_str(), WriteRiggingAnimation(Swing(bones, 1.0f, 30)));
    SaveRiggingFile((root / "idle.animation").string().c_str(), WriteRiggingAnimation(Swing(bones, 2.0f, 5)));
    SaveRiggingFile((root / "attack.animation").string().c_str(), WriteRiggingAnimation(Swing(bones, 0.8f, 60)));

    // Declared before the model that points to it, so it is destroyed after it.
    BaseModel base;
    base.LoadBaseSkeleton("body.skeleton", true);
    const int walk = base.LoadBaseAnimation("walk.animation", 0);
    const int idle = base.LoadBaseAnimation("idle.animation", 0);
    const int attack = base.LoadBaseAnimation("attack.animation", 0);
    Model model(&base);
    model.GetMixer()->BlendCycle(walk, 0.1f, 0.1f, 1.0f);
    model.GetMixer()->BlendCycle(idle, 0.1f, 0.1f, 1.0f);
    for (auto _ : state)
    {
        // Two cycles and the action make three; a lower count starts the attack again, keeping the
        // blend loaded through long runs.
        if (model.GetMixer()->GetPlayingAnimations().size() < 3)
            model.GetMixer()->PlayAction(attack, 0.1f, 0.1f, 1.0f);
        model.Update(1.0f / 60.0f, true);
        benchmark::DoNotOptimize(model.GetSkeleton()->GetVectorBone().back()->GetPosition());
    }
    GetStorage()->SetRoot("");
    // Runs of both sizes reuse the same file names, so nothing cached may carry over to the next.
    ClearRiggingCache();
}
} // namespace

BENCHMARK(PoseOneFrame)->Arg(16)->Arg(64);
