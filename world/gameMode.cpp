/*
 * Gives the defaults a mode inherits: requests are allowed, no markers drawn, no team ahead.
 */
#include "world/gameMode.h"

bool GameMode::OnTerminateAction(Creature*, Action*)
{
    return true;
}

bool GameMode::StartInteraction(Creature*, CompoundObject*)
{
    return true;
}

bool GameMode::CancelInteraction(Creature*)
{
    return true;
}

void GameMode::DrawMapMarkers(MapWindowInterface*) {}

bool GameMode::IsTeamAhead(Team*)
{
    return false;
}
