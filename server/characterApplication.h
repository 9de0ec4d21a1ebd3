#pragma once

class CharacterSummary;
class Creature;

// Gives the creature the character's display name ("[tag] name" with a
// guild), experience, rating and skills, then recalculates its attributes.
// Skills that cannot be applied are logged and skipped. The class file lists
// its skills unlearned, so the record decides which skills the creature plays
// and at which level; their actions take the order of the record's quick
// slots, which is the order of the player's quick-slot row.
void ApplyCharacterToCreature(const CharacterSummary& character, Creature* creature);
