#pragma once

#include "world/compoundObjectPart.h"

class XMLNode;

// Marks a group of spawn points of the RelicConquest mode: who holds it at
// the start and whether it can change hands.
class RelicConquestSpawnGroupPart : public CompoundObjectPart
{
public:
    explicit RelicConquestSpawnGroupPart(World* world);
    ~RelicConquestSpawnGroupPart() override;

    bool Load(XMLNode* node) override;
    void SetPosition(Vector3 position) override;

    // Owned; "" when the file names nobody.
    char* mInitiallyOwnedBy;
    bool mCanBeConquered;
};
