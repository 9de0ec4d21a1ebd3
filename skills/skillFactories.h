#pragma once

class Action;
class Effect;
class WorldObject;

// A new action of the catalogue by its skill's name (compared without regard
// to case), with one reference for the caller; null for "Agility" and for a
// name that no action answers to. Nothing is logged: the caller decides.
Action* CreateAction(const char* name);

// A new effect by the name that travels in the game protocol (compared byte
// for byte, case included), carried by worldObject, with no source action
// and one reference for the caller; null for a name no effect answers to.
Effect* CreateEffect(const char* name, WorldObject* worldObject);

// The names the two factories know, in the order they are tested (what the
// catalogue lists, whether or not its class is part of the program yet).
int GetActionRowCount();
const char* GetActionRowName(int index);
int GetEffectRowCount();
const char* GetEffectRowName(int index);
