#include "skills/skillFactories.h"

#include "creatures/creature.h"
#include "creatures/effect.h"
#include "util/string.h"

#include <cstring>

namespace
{
// One row per action of the catalogue, tested in this order; each skill's
// work adds its row. The table ends with an empty row.
struct ActionRow
{
    const char* name;
    Action* (*create)();
};

const ActionRow kActionRows[] = {
    {nullptr, nullptr},
};

// One row per effect the protocol can name, tested in this order.
struct EffectRow
{
    const char* name;
    Effect* (*create)(const char* name, WorldObject* worldObject);
};

Effect* CreateKnockdown(const char*, WorldObject* worldObject)
{
    if (worldObject == nullptr || worldObject->mWorldId.GetType() != WorldId::CREATURE)
    {
        return nullptr;
    }
    return new KnockdownEffect(static_cast<Creature*>(worldObject), nullptr);
}

const EffectRow kEffectRows[] = {
    {"Knockdown", CreateKnockdown},
    {nullptr, nullptr},
};
} // namespace

Action* CreateAction(const char* name)
{
    // The attribute skill has no action, whatever a row below might match.
    if (name == nullptr || String::TextEqualsNoCase(name, "Agility"))
    {
        return nullptr;
    }
    for (const ActionRow* row = kActionRows; row->name != nullptr; ++row)
    {
        if (String::TextEqualsNoCase(name, row->name))
        {
            return row->create();
        }
    }
    return nullptr;
}

Effect* CreateEffect(const char* name, WorldObject* worldObject)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const EffectRow* row = kEffectRows; row->name != nullptr; ++row)
    {
        if (std::strcmp(name, row->name) == 0)
        {
            return row->create(name, worldObject);
        }
    }
    return nullptr;
}
