#pragma once

#include "world/compoundObjectPart.h"

class XMLNode;

// One place of a spawn group where the RelicConquest mode puts a creature,
// facing mRotation.
class RelicConquestSpawnPointPart : public CompoundObjectPart
{
public:
    explicit RelicConquestSpawnPointPart(World* world);

    bool Load(XMLNode* node) override;
    void SetPosition(Vector3 position) override;

    // Yaw in radians.
    float mRotation;
};
