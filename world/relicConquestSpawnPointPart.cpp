/*
 * Reads one spawn point's facing from XML and boxes the point one unit to each side.
 */
#include "world/relicConquestSpawnPointPart.h"

#include "util/xmlDocument.h"

RelicConquestSpawnPointPart::RelicConquestSpawnPointPart(World* world) : CompoundObjectPart(world), mRotation(0.0f)
{
    mType = TYPE_RELIC_CONQUEST_SPAWN_POINT;
}

bool RelicConquestSpawnPointPart::Load(XMLNode* node)
{
    // The attribute is in degrees: 90 becomes about 1.5708.
    mRotation = node->GetAttributeFloat("rotation") * 0.017453292f;
    return true;
}

void RelicConquestSpawnPointPart::SetPosition(Vector3 position)
{
    mWorldPosition = position;
    mBoundingBox = BoundingBox(position - Vector3(1, 1, 1), position + Vector3(1, 1, 1));
}
