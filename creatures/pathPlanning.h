#pragma once

#include "util/math/vector3.h"

class Creature;
class World;

// Walks from `from` towards `to` in steps of one unit (horizontally, at
// from's height) and answers whether every step is walkable. The last
// stretch below one unit is not tested; an end point less than one unit away
// passes without a test.
bool IsStraightWalkable(World* world, Vector3 from, Vector3 to);

// Withdraws the path search the creature waits for, if any: its destination
// changed to one that needs none.
void DropPathRequest(Creature* creature);
