// Loads outside text as one of the game modes' settings files, the way a
// host's edited or a mod's file reaches a server: Deathmatch's, Domination's
// (with its gods' blessings), RelicConquest's (with its relics) and the
// Tutorial's (its places, opponents, steps and relic). The first byte chooses
// the file, the rest is its text. Whatever it holds, a reader gives values a
// mode can run with or leaves the mode unavailable.
#include "fuzz/fuzzSupport.h"
#include "mireluneSourcePaths.h"
#include "platform/storage/storage.h"
#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/relicConquest.h"
#include "server/tutorial.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

using FuzzSupport::Check;

namespace
{

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchGameFolder("modeSettings", MIRELUNE_GAME_DIR, {"system"});
    if (!ready || size < 1 || size > (64u << 10))
    {
        return 0;
    }
    const uint8_t* text = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4)
    {
    case 0:
    {
        if (!FuzzSupport::ReplaceFile(DeathmatchSettings::kFile, text, length))
            return 0;
        DeathmatchSettings settings;
        settings.Load();
        break;
    }
    case 1:
    {
        if (!FuzzSupport::ReplaceFile(DominationSettings::kFile, text, length))
            return 0;
        DominationSettings settings;
        if (settings.Load())
        {
            for (const DominationBlessing* blessing : settings.mBlessings)
            {
                for (uint32_t level = 0; level <= 4; ++level)
                    settings.GetBlessing(blessing->mGodId.GetText(), level);
            }
        }
        break;
    }
    case 2:
    {
        if (!FuzzSupport::ReplaceFile(RelicConquest::kSettingsFile, text, length))
            return 0;
        RelicConquestSettings settings;
        if (settings.Load(RelicConquest::kSettingsFile))
        {
            for (const auto& relic : settings.mRelics)
                Check(relic != nullptr);
        }
        break;
    }
    default:
    {
        if (!FuzzSupport::ReplaceFile(Tutorial::kSettingsFile, text, length))
            return 0;
        World world(World::kServer);
        Tutorial tutorial(&world);
        if (tutorial.mAvailable)
        {
            const Vector3 places[] = {tutorial.mRelicPosition, tutorial.mDropPointPosition,
                                      tutorial.mOutpost.mPosition};
            for (const Vector3& place : places)
                Check(std::isfinite(place.x) && std::isfinite(place.y) && std::isfinite(place.z));
            Check(std::isfinite(tutorial.mOutpost.mRotation) && std::isfinite(tutorial.mPlayerStart.mRotation));
        }
        break;
    }
    }
    return 0;
}
