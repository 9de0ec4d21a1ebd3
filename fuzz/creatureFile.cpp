// Loads outside bytes as a creature file, the way a mod's creature reaches
// the program, in a server's world over a small rig, items and a skill file
// of our own, and lets the creature live a few ticks. Loading either fails or
// gives a creature with a body that wears only its own items, and that
// updates and leaves its world cleanly.
#include "creatures/creature.h"
#include "fuzz/fuzzSupport.h"
#include "platform/rigging/riggingFile.h"
#include "util/math/quaternion.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

using FuzzSupport::Check;

namespace
{
bool WriteText(const char* path, const char* text)
{
    return FuzzSupport::WriteFile(path, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

RiggingAnimationData Swing(float duration)
{
    RiggingAnimationData data;
    data.mDuration = duration;
    RiggingTrackData track;
    track.mBoneName = "Upper";
    for (int k = 0; k < 3; ++k)
    {
        RiggingKey key;
        key.mTime = duration * float(k) / 2.0f;
        key.mTranslation = Vector3(0, 1, 0);
        key.mRotation = Quaternion(0, 0, k == 1 ? 0.5f : 0.0f, k == 1 ? 0.866f : 1.0f);
        track.mKeys.push_back(key);
    }
    data.mTracks.push_back(track);
    return data;
}

// A two-bone rig with an idle and a walk, a sword, a shield and a mail shirt,
// a skill's level file and an animation script.
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("creatureFile"))
    {
        return false;
    }
    std::filesystem::create_directories("data/creatures/rig");
    std::filesystem::create_directories("data/items");
    std::filesystem::create_directories("data/skills");
    std::filesystem::create_directories("data/animationScripts");
    RiggingSkeletonData skeleton;
    skeleton.mBones.push_back({"Root", -1, Vector3(0, 0, 0), Quaternion(0, 0, 0, 1)});
    skeleton.mBones.push_back({"Upper", 0, Vector3(0, 1, 0), Quaternion(0, 0, 0, 1)});
    return SaveRiggingFile("data/creatures/rig/body.skeleton", WriteRiggingSkeleton(skeleton)) &&
           SaveRiggingFile("data/creatures/rig/idle.animation", WriteRiggingAnimation(Swing(2.0f))) &&
           SaveRiggingFile("data/creatures/rig/walk.animation", WriteRiggingAnimation(Swing(1.0f))) &&
           WriteText("data/creatures/rig/skeleton.xml",
                     "<skeletonFile><skeleton file=\"data/creatures/rig/body.skeleton\"/>"
                     "<animation name=\"idle\" file=\"data/creatures/rig/idle.animation\" type=\"Cycle\"/>"
                     "<animation name=\"walk\" file=\"data/creatures/rig/walk.animation\" type=\"Cycle\"/>"
                     "<animationScriptMap><Idle><default><variation "
                     "animationScript=\"data/animationScripts/idle.xml\"/></default></Idle></animationScriptMap>"
                     "</skeletonFile>") &&
           WriteText("data/animationScripts/idle.xml",
                     "<animationScript><event time=\"0\" type=\"cycle\" name=\"idle\"/></animationScript>") &&
           WriteText("data/items/sword.xml", "<item id=\"Sword\" type=\"melee\" twoHand=\"no\" damage=\"20\" "
                                             "attackSpeed=\"1\" range=\"1.5\"/>") &&
           WriteText("data/items/shield.xml",
                     "<item id=\"Shield\" type=\"shield\" twoHand=\"no\" percentBlockChance=\"0.2\"/>") &&
           WriteText("data/items/mail.xml", "<item id=\"Mail\" type=\"torso\" absorption=\"30\"/>") &&
           WriteText("data/skills/heal.xml", "<skill><level value=\"1\" heal=\"20\" manaCost=\"10\"/></skill>");
}

bool Owns(const Creature* creature, const Item* item)
{
    for (const Item* own : creature->mItems)
    {
        if (own == item)
        {
            return true;
        }
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("data/creatures/fuzz.xml", data, size))
    {
        return 0;
    }
    World world(World::kServer);
    Creature* creature = new Creature(&world);
    if (!creature->Load("data/creatures/fuzz.xml"))
    {
        creature->Release();
        return 0;
    }
    Check(creature->mCurrentBody != nullptr);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
    {
        Check(creature->mSlots[slot] == nullptr || Owns(creature, creature->mSlots[slot]));
    }
    world.AddObject(creature);
    creature->SetPosition(Vector3(2.0f, 0.0f, -2.0f));
    const float steps[] = {0.0f, 0.016f, 0.1f, 1.0f};
    for (float dt : steps)
    {
        creature->Update(dt);
        const Vector3 position = creature->GetPosition();
        Check(std::isfinite(position.x) && std::isfinite(position.z));
    }
    world.RemoveObject(creature);
    creature->Release();
    return 0;
}
