/*
 * Picks a controller by exact, case-sensitive AI name; a null or unknown name gets the default AI.
 */
#include "creatures/controllerFactory.h"

#include "creatures/botController.h"
#include "creatures/defaultController.h"

#include <cstring>

CreatureController* CreateController(const char* aiName, Creature* creature)
{
    if (aiName != nullptr && std::strcmp(aiName, "Experimental") == 0)
        return new BotController(creature);
    return new DefaultController(creature);
}
