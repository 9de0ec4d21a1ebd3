#pragma once

#include "world/gameMode.h"

// A new mode by name (compared without regard to case), or null for no name
// and for a name that no mode has: the world then runs without rules.
GameMode* CreateGameMode(const char* name, World* world);
