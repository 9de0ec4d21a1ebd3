/*
 * Summons a creature near the relic at random intervals. Update counts the time and calls Summon,
 * which looks for a walkable point, loads the configured creature, gives it a default controller
 * and a limited stay, and hands it to the world and, if there is one, the server.
 */
#include "creatures/creature.h"
#include "creatures/defaultController.h"
#include "server/relic.h"
#include "util/log.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/serverInterface.h"
#include "world/world.h"

SummoningRelic::SummoningRelic(World* world, WorldObject* holder) : Relic(world, holder)
{
    if (mCarrier.Get() != nullptr)
    {
        // Marks the carrier at once when the relic starts out carried, since no separate pick-up
        // follows its creation here.
        SummoningRelic::OnPickedUp();
    }
}

void SummoningRelic::OnPickedUp()
{
    MarkCarrier("SummoningRelic");
}

bool SummoningRelic::LoadSettings(XMLNode& element)
{
    mSummoningIntervalMin = element.GetAttributeFloat("summoningIntervalMin");
    mSummoningIntervalMax = element.GetAttributeFloat("summoningIntervalMax");
    mSummoningRangeMin = element.GetAttributeFloat("summoningRangeMin");
    mSummoningRangeMax = element.GetAttributeFloat("summoningRangeMax");
    mSummonCreatureFile.Set(element.GetAttribute("summonCreatureFile"));
    // The faction is optional. Left empty, it makes Summon keep whatever team the creature's own
    // file gives it.
    mSummonFaction.Set(element.AttributeExists("summonFaction") ? element.GetAttribute("summonFaction") : "");
    return true;
}

bool SummoningRelic::Update(float dt)
{
    // Zero stands for an interval not yet drawn. Update sets it back to zero after each summoning,
    // so the next update draws a new one.
    if (mNextSummoning == 0.0f)
    {
        mNextSummoning = RelicDraw(mSummoningIntervalMin, mSummoningIntervalMax);
    }
    mTime += dt;
    if (mTime >= mNextSummoning)
    {
        // The timer restarts whether or not Summon succeeds, so a failed attempt waits a full new
        // interval instead of trying again on the next update.
        Summon();
        mTime = 0.0f;
        mNextSummoning = 0.0f;
    }
    return true;
}

void SummoningRelic::Summon()
{
    const Vector3 centre = GetRelicPosition();
    Vector3 point;
    bool found = false;
    // Stops at the first walkable point. The limit of ten attempts keeps a relic in a blocked
    // place from holding up the update.
    for (int attempt = 0; attempt < 10 && !found; ++attempt)
    {
        point = centre;
        point.x += RelicDraw(mSummoningRangeMin, mSummoningRangeMax) * 2.0f - mSummoningRangeMax;
        point.z += RelicDraw(mSummoningRangeMin, mSummoningRangeMax) * 2.0f - mSummoningRangeMax;
        // The height is looked up only after x and z are final, because it belongs to that spot,
        // and the walkable test needs the complete point.
        point.y = mWorld->GetHeight(point);
        found = mWorld->IsWalkable(point);
    }
    if (!found)
    {
        LogWarning("Failed to summon creature, no valid summoning location could be found");
        return;
    }
    Creature* creature = new Creature(mWorld);
    if (!creature->Load(mSummonCreatureFile.GetText()))
    {
        LogError("Failed to load creature \"%s\"", mSummonCreatureFile.GetText());
        // Nothing else refers to the creature yet, so this release is all the cleanup needed.
        creature->Release();
        return;
    }
    if (!mSummonFaction.IsEmpty())
    {
        creature->SetTeam(mWorld->GetTeam(mSummonFaction.GetText()));
    }
    creature->SetPosition(point);
    // The destination equals the position, so the creature does not start by walking off towards
    // some other point.
    creature->SetDestination(point, false);
    creature->SetRotation(float(Rand15()) * 0.0000958252f);
    // A summoned creature stays ten seconds.
    creature->mRemovalCountdown = 10.0f;
    delete creature->mController;
    creature->mController = new DefaultController(creature);
    mWorld->AddObject(creature);
    // The creature is in the world before it is announced, and a world without a server skips the
    // message.
    if (mWorld->GetServer() != nullptr)
    {
        mWorld->GetServer()->SendCreateCreature(nullptr, creature);
    }
    // Gives up the reference from new; the one the world took in AddObject keeps the creature.
    creature->Release();
}
