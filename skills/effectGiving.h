#pragma once

#include "creatures/creature.h"
#include "creatures/effect.h"

#include <utility>

// Giving a creature an effect it may already carry, in the two orders the
// skills need. Both look the effect up by name, from source (from any source
// when source is null), and make a missing one of class E for giver. A
// creature may turn a new effect away (its first update ends it at once);
// then both answer null and nothing of the new effect is left to touch.

// The effect the creature carries, or else a new one, added first: the
// caller then raises, extends or refreshes what it gets.
template <class E> E* FindOrAddEffect(Creature* creature, const char* name, Action* source, Action* giver)
{
    if (auto* held = dynamic_cast<E*>(creature->GetEffect(name, source)))
    {
        return held;
    }
    auto* made = new E(creature, giver);
    creature->AddEffect(made);
    made->Release();
    return dynamic_cast<E*>(creature->GetEffect(name, source));
}

// change(effect) applied to the effect the creature carries, or else to a
// new one before it is added, so that the new effect arrives whole: its first
// update and what the clients are told see the values. Answers the effect the
// creature carries afterwards.
template <class E, class Change>
E* AddOrExtendEffect(Creature* creature, const char* name, Action* source, Action* giver, Change&& change)
{
    if (auto* held = dynamic_cast<E*>(creature->GetEffect(name, source)))
    {
        std::forward<Change>(change)(*held);
        return held;
    }
    auto* made = new E(creature, giver);
    std::forward<Change>(change)(*made);
    creature->AddEffect(made);
    const bool kept = creature->HasEffect(made);
    made->Release();
    return kept ? made : nullptr;
}
