#pragma once

class Creature;
class CreatureController;

// The controller a creature file's "ai" name asks for (exact names):
// "Experimental" gives a bot, anything else the monsters' default AI. A pet
// needs the master that the pet-calling skill gives it; a file that names
// the pet's AI gets the default AI instead of a pet that follows nobody.
//
// The kinds of controller build on the base and its walking helpers
// (creatures/creatureController.h); the choice among them stands apart, so
// that the base knows none of its kinds. The caller owns the result.
CreatureController* CreateController(const char* aiName, Creature* creature);
