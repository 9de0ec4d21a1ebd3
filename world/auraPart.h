#pragma once

#include "util/array.h"
#include "util/string.h"
#include "world/compoundObjectPart.h"
#include "world/creatureAreaTracker.h"

class Creature;
class GenericBonusModifier;
class XMLNode;

// A compound-object part that gives the living creatures inside its circle
// a bonus while they stay there. The server decides every 0.2 s; clients
// learn the result through the creatures' attributes.
class AuraPart : public CompoundObjectPart
{
public:
    static constexpr float kInterval = 0.2f;

    explicit AuraPart(World* world);
    ~AuraPart() override;

    // range (0 when missing), factionFilter, animationScriptName and the
    // bonus keys.
    bool Load(XMLNode* node) override;
    bool Update(float dt) override;
    void SetPosition(Vector3 position) override;

    // Owned text or null.
    char* mAnimationScriptName;
    // "*" for every team, else a text a creature's team name must occur in.
    String mFactionFilter;
    GenericBonusModifier* mBonusModifier;
    CreatureAreaTracker mTracker;
    // The creatures that carry the bonus now.
    Array<Creature*> mAffected;
    float mRange;
    float mTimer;

private:
    bool AcceptsCreature(Creature* creature) const;
    void TakeBack(Creature* creature);
};
