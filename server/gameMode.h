#pragma once

#include "world/gameMode.h"

// A new mode by name (compared without regard to case), or null for no name
// and for a name that no mode has: the world then runs without rules.
GameMode* CreateGameMode(const char* name, World* world);
// Whether CreateGameMode can make the mode of that name: the front end asks
// before it starts a game that needs particular rules.
bool IsGameModeAvailable(const char* name);
