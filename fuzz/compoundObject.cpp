// Loads outside bytes as a compound-object file (.cmp), the way a mod's or a
// downloaded level's object reaches the program, in a server's world and in a
// client's, and plays every animation script it carries. Loading either fails
// or gives an object that stays finite while its scripts start, run, loop and
// stop, and that leaves its world cleanly.
#include "world/compoundObject.h"
#include "fuzz/fuzzSupport.h"
#include "world/compoundObjectAnimationScript.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchFolder("compoundObject");
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("fuzz.cmp", data, size))
    {
        return 0;
    }
    World world((size & 1) != 0 ? World::kServer : World::kClient);
    CompoundObject* object = new CompoundObject(&world);
    if (!object->LoadFile("fuzz.cmp"))
    {
        object->Release();
        return 0;
    }
    world.AddObject(object);
    object->SetPosition(4.0f, 0.0f, -4.0f);
    for (CompoundObjectAnimationScript* script : object->mAnimationScripts)
    {
        object->StartAnimation(script->GetHash(), 0.0f);
    }
    const float steps[] = {0.0f, 0.016f, 0.5f, 3.0f, 0.1f};
    for (float dt : steps)
    {
        object->Update(dt);
        Check(object->mRunningScripts.Size() <= object->mAnimationScripts.Size());
        Check(std::isfinite(object->mPosition.x) && std::isfinite(object->mPosition.z));
    }
    for (CompoundObjectAnimationScript* script : object->mAnimationScripts)
    {
        object->StopAnimation(script->GetHash());
    }
    object->Update(1.0f);
    world.RemoveObject(object);
    object->Release();
    return 0;
}
