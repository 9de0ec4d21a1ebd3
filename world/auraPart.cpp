/*
 * Hands a shared bonus modifier, and optionally an animation script, to creatures near a point and
 * takes both back later. On a server, Update lets the tracker compare who is in range with the
 * last pass, then works through arrivals, departures and finally the dead or removed. mAffected
 * links these steps: a creature is listed there exactly while this part has given it the bonus, so
 * each gift is matched by one TakeBack.
 */
#include "world/auraPart.h"

#include "creatures/bonusModifier.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "util/xmlDocument.h"
#include "world/world.h"

AuraPart::AuraPart(World* world)
    : CompoundObjectPart(world), mAnimationScriptName(nullptr), mFactionFilter("*"),
      mBonusModifier(new GenericBonusModifier()), mRange(8.0f), mTimer(1.0f)
{
    mType = TYPE_AURA;
}

AuraPart::~AuraPart()
{
    delete[] mAnimationScriptName;
    mBonusModifier->Release();
}

bool AuraPart::Load(XMLNode* node)
{
    mRange = node->GetAttributeFloat("range");
    if (node->AttributeExists("factionFilter"))
    {
        mFactionFilter.Set(node->GetAttribute("factionFilter"));
    }
    if (node->AttributeExists("animationScriptName"))
    {
        delete[] mAnimationScriptName;
        mAnimationScriptName = StringDuplicate(node->GetAttribute("animationScriptName"));
    }
    mBonusModifier->Load(*node);
    return true;
}

void AuraPart::SetPosition(Vector3 position)
{
    mWorldPosition = position;
    const Vector3 half(mRange, mRange, mRange);
    mBoundingBox = BoundingBox(position - half, position + half);
}

bool AuraPart::AcceptsCreature(Creature* creature) const
{
    if (creature->mState != STATE_ALIVE || creature->mRemovedTime != -1.0f)
    {
        return false;
    }
    if (mFactionFilter.Equals("*"))
    {
        return true;
    }
    // The team's name is looked up inside the filter, not the other way round: the filter "red
    // blue" accepts a team called "Blue", found at index 4. A creature without a team passes only
    // the "*" filter.
    return creature->mTeam != nullptr && mFactionFilter.FindNoCase(creature->mTeam->GetName()) >= 0;
}

void AuraPart::TakeBack(Creature* creature)
{
    creature->RemoveBonusModifier(mBonusModifier);
    if (mAnimationScriptName != nullptr)
    {
        creature->StopAnimationScript(mAnimationScriptName);
    }
    mAffected.Remove(creature);
}

bool AuraPart::Update(float dt)
{
    if (mWorld == nullptr || mWorld->mMode != World::kServer)
    {
        return true;
    }
    mTimer += dt;
    // The timer starts at 1.0, above the interval, so the first server update does a full pass at
    // once.
    if (!(mTimer > kInterval))
    {
        return true;
    }
    mTracker.Update(mWorld, mRange, mWorldPosition.x, mWorldPosition.y, mWorldPosition.z);
    for (Creature* creature : mTracker.mEntered)
    {
        if (AcceptsCreature(creature))
        {
            creature->AddBonusModifier(mBonusModifier);
            if (mAnimationScriptName != nullptr)
            {
                creature->PlayAnimationScriptByName(mAnimationScriptName, 1.0f);
            }
            mAffected.Add(creature);
        }
    }
    for (Creature* creature : mTracker.mLeft)
    {
        // Creatures that were turned away on entry also show up here, and they have nothing to
        // give back.
        if (mAffected.Contains(creature))
        {
            TakeBack(creature);
        }
    }
    for (unsigned i = 0; i < mAffected.Size();)
    {
        Creature* creature = mAffected[i];
        if (creature->mState == STATE_DEAD || creature->mRemovedTime != -1.0f)
        {
            // TakeBack removes the creature from mAffected, so the index stays put to look at
            // whichever creature now fills the slot.
            TakeBack(creature);
        }
        else
        {
            ++i;
        }
    }
    mTimer = 0.0f;
    return true;
}
