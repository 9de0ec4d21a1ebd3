#pragma once

class Creature;

// A tick over many creatures reads more memory than the caches hold, spread
// over many small blocks for each creature, and the reads of one creature
// wait for memory one after another. These ask for a creature's blocks in
// steps, each a creature further along the list than the next, so that the
// waits overlap with the work on the creatures before it. They change
// nothing and read only what the creature's own update reads.
constexpr int kCreaturePrefetchSteps = 4;
// What Creature::Update reads (0: the creature itself, 1: the blocks it
// points to, 2: what its lists hold, 3: the animations its model plays).
void PrefetchCreatureForUpdate(const Creature* creature, int step);
// What Creature::AdvanceActionAndEffectTimes reads (the same steps).
void PrefetchCreatureForTimes(const Creature* creature, int step);
