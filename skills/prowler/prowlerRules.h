#pragma once

class Action;
class ActionTarget;
class CallCompanionAction;
class Creature;

// The rules the Prowler's pet skills share: where the pet is found, and the
// refusal every aimed shot of the class answers a bad start with.

// The executor's playing pet-calling action, or null.
CallCompanionAction* GetPlayingCallCompanion(Creature* executor);
// The pet that the executor's playing pet-calling action holds, or null.
Creature* GetCompanion(Creature* executor);

// The server-side check at the start of an aimed Prowler skill: a skill that
// needs the pet wants a playing pet-calling action, and every aimed skill a
// target point no closer than the action's minimum range. A refused start
// stops the executor where it stands, tells the player why in red, ends the
// action on the clients and clears its cooldown; the caller then returns
// false. True when the start may go on.
bool PassesCompanionCheck(Action* action, Creature* executor, const ActionTarget& target, bool needsCompanion);

// Throws the target to the ground for at least the given seconds from now:
// a knockdown it already has is taken back from its end and lengthened,
// never shortened.
void KnockDown(Creature* target, Action* source, float duration);
