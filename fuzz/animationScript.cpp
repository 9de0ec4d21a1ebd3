// Loads outside bytes as a creature's animation script, the way a mod's
// script file reaches the program, and plays it on a creature of a server's
// world and of a client's: at several speeds, seeking, looping, stopping and
// cloning. Loading either fails or gives a script whose time stays finite and
// whose playing ends when it is stopped.
#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "fuzz/fuzzSupport.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <memory>

using FuzzSupport::Check;

namespace
{
void Run(AnimationScript& script, float speed)
{
    script.Play(speed);
    script.SeekTo(0.2f);
    const float steps[] = {0.0f, 0.016f, 0.3f, 2.0f, 0.05f, 10.0f};
    for (float dt : steps)
    {
        script.Update(dt);
        Check(std::isfinite(script.GetTime()) || !std::isfinite(dt * speed));
    }
    script.Stop();
    script.Update(0.1f);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchFolder("animationScript");
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("fuzz.xml", data, size))
    {
        return 0;
    }
    World world((size & 1) != 0 ? World::kServer : World::kClient);
    Creature* creature = new Creature(&world);
    world.AddObject(creature);
    {
        AnimationScript script(creature);
        if (script.LoadFile("fuzz.xml"))
        {
            Run(script, 1.0f);
            Run(script, 3.5f);
            std::unique_ptr<AnimationScript> clone(script.Clone());
            Check(clone->GetEvents().Size() == script.GetEvents().Size());
            Run(*clone, 0.25f);
        }
        creature->GetPlayingScripts().Clear();
    }
    world.RemoveObject(creature);
    creature->Release();
    return 0;
}
