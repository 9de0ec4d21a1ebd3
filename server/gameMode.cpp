#include "server/gameMode.h"

#include "server/deathmatch.h"
#include "server/domination.h"
#include "server/lobby.h"
#include "server/lounge.h"
#include "server/relicConquest.h"
#include "server/tutorial.h"

#include "util/string.h"

namespace
{
// The modes in the order the names are tried. A mode joins the table when
// its class exists; until then its name builds no mode.
template <class Mode> GameMode* Make(World* world)
{
    return new Mode(world);
}

struct ModeEntry
{
    const char* name;
    GameMode* (*create)(World* world);
};

const ModeEntry kModes[] = {
    {"RelicConquest", CreateRelicConquest}, {"Lobby", &Make<Lobby>},           {"Lounge", &Make<Lounge>},
    {"Deathmatch", &Make<Deathmatch>},      {"Domination", &Make<Domination>}, {"Tutorial", &Make<Tutorial>},
};
} // namespace

GameMode* CreateGameMode(const char* name, World* world)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const ModeEntry& mode : kModes)
    {
        if (String::TextEqualsNoCase(name, mode.name))
        {
            return mode.create != nullptr ? mode.create(world) : nullptr;
        }
    }
    return nullptr;
}

bool IsGameModeAvailable(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    for (const ModeEntry& mode : kModes)
    {
        if (String::TextEqualsNoCase(name, mode.name))
        {
            return mode.create != nullptr;
        }
    }
    return false;
}
