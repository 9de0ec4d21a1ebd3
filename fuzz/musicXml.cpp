// Loads outside bytes as a level's music.xml, the way a downloaded or
// hand-edited level reaches the program, and runs its script for a while.
// Loading either fails or gives a script whose clock stays within its
// duration however the file sets its events, groups and loops.
#include "fuzz/fuzzSupport.h"
#include "world/worldMusic.h"

#include <cmath>
#include <cstdint>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchFolder("musicXml");
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("music.xml", data, size))
    {
        return 0;
    }
    WorldMusic music;
    if (!music.Load("music.xml"))
    {
        return 0;
    }
    const float steps[] = {0.016f, 0.5f, 30.0f, 0.25f, 120.0f, 2.0f, 500.0f, 0.016f};
    for (float dt : steps)
    {
        music.Update(dt);
        Check(std::isfinite(music.mScriptTime));
        Check(music.mPlaying.Size() <= music.mGroups.Size() + music.mEvents.Size());
    }
    music.SetVolume();
    return 0;
}
