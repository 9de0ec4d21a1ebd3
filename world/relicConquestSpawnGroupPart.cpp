/*
 * Reads a spawn group's first owner and its conquest flag from XML, and gives the part a box two
 * units wide around its position.
 */
#include "world/relicConquestSpawnGroupPart.h"

#include "util/string.h"
#include "util/xmlDocument.h"

RelicConquestSpawnGroupPart::RelicConquestSpawnGroupPart(World* world)
    : CompoundObjectPart(world), mInitiallyOwnedBy(StringDuplicate("")), mCanBeConquered(false)
{
    mType = TYPE_RELIC_CONQUEST_SPAWN_GROUP;
}

RelicConquestSpawnGroupPart::~RelicConquestSpawnGroupPart()
{
    delete[] mInitiallyOwnedBy;
}

bool RelicConquestSpawnGroupPart::Load(XMLNode* node)
{
    mCanBeConquered = node->GetAttributeBool("canBeConquered");
    // The constructor already stored an allocated string, so this is valid on the first Load and
    // frees the earlier text on a repeated one.
    delete[] mInitiallyOwnedBy;
    mInitiallyOwnedBy = StringDuplicate(node->GetAttribute("initiallyOwnedBy"));
    return true;
}

void RelicConquestSpawnGroupPart::SetPosition(Vector3 position)
{
    mWorldPosition = position;
    mBoundingBox = BoundingBox(position - Vector3(1, 1, 1), position + Vector3(1, 1, 1));
}
