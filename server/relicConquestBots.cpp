/*
 * Gives a bot its orders in the mode by weighing distances and random draws. UpdateBotOrders fills
 * a fresh BotSurvey from the spawn groups and relics, sends a carrying bot to a drop point if one
 * is free, and otherwise thins the survey's choices at random before it picks an order. What lasts
 * from one call to the next is the order and goal held by the bot's controller, and that order
 * decides which choices are open. The survey must be complete before the thinning, because the
 * thinning compares distances of different finds.
 */
#include "creatures/botController.h"
#include "creatures/creature.h"
#include "server/relic.h"
#include "server/relicConquest.h"
#include "util/debugLog.h"
#include "util/log.h"
#include "util/random.h"
#include "world/compoundObject.h"
#include "world/world.h"

namespace
{
// Dividing by 32768 keeps the result below 1 for a 15-bit number: 32767 gives about 0.99997. A
// test such as Draw() < 0.95f therefore holds about 95 times in 100.
float Draw()
{
    return float(Rand15()) * (1.0f / 32768.0f);
}

// One line per new order, so that a match's log tells what the bots set out
// to do: the same order again says nothing.
void LogOrder(Creature* bot, BotController* controller, int order, WorldObject* goal, const char* what)
{
    // Compares with the order still in force, so callers log before they give the new one. Guard
    // orders pass a null goal and match only a controller without a goal.
    if (controller->mOrder == order && controller->mGoal.Get() == goal)
    {
        return;
    }
    // Passing null for %s would be undefined behaviour.
    const char* name = bot->mName != nullptr ? bot->mName : "";
    LogDebugLine("BOT RelicConquest: %s (%d) %s", name, bot->mCharacterId, what);
}

// Leaves out the square root, so the result serves for comparison only: offsets of 3 and 4 give
// 25, not 5.
float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
// What a bot weighs when it chooses its order: the nearest spawn groups its
// team owns and does not own, the nearest relic carriers of either side, and
// the relics to fetch or guard.
struct BotSurvey
{
    RelicSpawnGroup* ownGroup = nullptr;
    RelicSpawnGroup* targetGroup = nullptr;
    // The starting distances double as limits: a find must be strictly nearer to replace them, and
    // of two equally near the first met stays.
    float ownDistance = 1e8f;
    float targetDistance = 1e8f;
    Creature* enemyCarrier = nullptr;
    Creature* friendCarrier = nullptr;
    float enemyDistance = 1e7f;
    float friendDistance = 1e7f;
    CompoundObject* guardedDrop = nullptr;
    float guardedDropDistance = 1e8f;
    CompoundObject* fetch = nullptr;
    float fetchDistance = 1e8f;
    CompoundObject* guardedSpawn = nullptr;
    float guardedSpawnDistance = 1e8f;
    bool carrying = false;
};

// Groups that cannot be conquered are neither targets nor worth guarding. A group without an owner
// counts as a target, just like an enemy one.
void SurveySpawnGroups(const std::vector<std::unique_ptr<RelicSpawnGroup>>& groups, RelicConquestTeam* team,
                       const Vector3& here, BotSurvey& survey)
{
    for (const std::unique_ptr<RelicSpawnGroup>& group : groups)
    {
        if (!group->mCanBeConquered)
        {
            continue;
        }
        const float distance = RelicDistance(group->mObject->mPosition, here);
        if (group->mOwner == team)
        {
            if (distance < survey.ownDistance)
            {
                survey.ownDistance = distance;
                survey.ownGroup = group.get();
            }
        }
        else if (distance < survey.targetDistance)
        {
            survey.targetDistance = distance;
            survey.targetGroup = group.get();
        }
    }
}

void SurveyCarrier(Creature* bot, Creature* carrier, const Vector3& here, BotSurvey& survey)
{
    const float distance = RelicDistance(carrier->mPosition, here);
    if (carrier->IsEnemy(bot))
    {
        if (distance < survey.enemyDistance)
        {
            survey.enemyDistance = distance;
            survey.enemyCarrier = carrier;
        }
    }
    else if (distance < survey.friendDistance)
    {
        survey.friendDistance = distance;
        survey.friendCarrier = carrier;
    }
    // A carrying bot meets itself here at distance zero and can become its own friendCarrier,
    // which is why ChooseOrder checks for that before it orders an escort.
    survey.carrying = survey.carrying || carrier == bot;
}

// A relic on the ground, at its spawn point or at an enemy drop point is one
// to fetch.
void SurveyFetch(RelicState* relic, const Vector3& here, BotSurvey& survey)
{
    CompoundObject* object = relic->mGroundObject.Get();
    if (object == nullptr && relic->mSpawnPoint != nullptr)
    {
        object = relic->mSpawnPoint->mDisplay.Get();
    }
    // Reached for a captured relic without a model of its own on the ground; the drop point's
    // object then serves as the goal.
    if (object == nullptr && relic->mCapturedAt != nullptr)
    {
        object = relic->mCapturedAt->mObject.Get();
    }
    if (object != nullptr)
    {
        const float distance = RelicDistance(object->mPosition, here);
        if (distance < survey.fetchDistance)
        {
            survey.fetchDistance = distance;
            survey.fetch = object;
        }
    }
}

// Relics the team holds or that wait locked are guarded only now and then:
// each draws its chance as it is met.
void SurveyRelics(const std::vector<std::unique_ptr<RelicState>>& relics, Creature* bot, RelicConquestTeam* team,
                  const Vector3& here, BotSurvey& survey)
{
    // Each relic takes one path: carried, held by the bot's team, waiting locked, or open to
    // fetch. The order matters, since what is left for SurveyFetch must be none of the first
    // three.
    for (const std::unique_ptr<RelicState>& relic : relics)
    {
        if (Creature* carrier = relic->mCarrier.Get())
        {
            SurveyCarrier(bot, carrier, here, survey);
            continue;
        }
        if (relic->mCapturedAt != nullptr && relic->mCapturedAt->mTeam == team)
        {
            // The draw is made per relic, so the nearest is chosen among those that passed. With
            // two held relics, both are passed over one time in four.
            if (Draw() < 0.5f && relic->mCapturedAt->mObject.Get() != nullptr)
            {
                const float distance = RelicDistance(relic->mCapturedAt->mPosition, here);
                if (distance < survey.guardedDropDistance)
                {
                    survey.guardedDropDistance = distance;
                    survey.guardedDrop = relic->mCapturedAt->mObject.Get();
                }
            }
            continue;
        }
        const bool waitsLocked = relic->mSpawnPoint != nullptr && relic->mSpawnPoint->mLocked;
        if (waitsLocked)
        {
            if (Draw() < 0.5f && relic->mSpawnPoint->mDisplay.Get() != nullptr)
            {
                const float distance = RelicDistance(relic->mSpawnPoint->mDisplay->mPosition, here);
                if (distance < survey.guardedSpawnDistance)
                {
                    survey.guardedSpawnDistance = distance;
                    survey.guardedSpawn = relic->mSpawnPoint->mDisplay.Get();
                }
            }
            continue;
        }
        SurveyFetch(relic.get(), here, survey);
    }
}

// A carrier heads for its team's nearest free drop point, fighting nothing
// on the way; true when it now has that order.
bool SendCarrierToDropPoint(Creature* bot, BotController* controller, RelicConquestTeam* team, const Vector3& here)
{
    CompoundObject* drop = nullptr;
    // Compared with squared distances, so the limit stands for 10000 units.
    float best = 1e8f;
    for (std::unique_ptr<RelicDropPoint>& point : team->mDropPoints)
    {
        const float distance = DistanceSquared(point->mPosition, here);
        if (point->mRelic == nullptr && distance < best)
        {
            best = distance;
            drop = point->mObject.Get();
        }
    }
    // With every drop point taken, no order is given and the bot keeps the one it has.
    if (drop != nullptr)
    {
        LogOrder(bot, controller, BOT_INTERACT_WITH, drop, "carries its relic to a drop point");
        controller->SetInteractWith(drop);
        controller->SetAggressiveness(0.0f);
    }
    // UpdateBotOrders turns away bots that already have this order, so finding it here means that
    // it was just given.
    return controller->mOrder == BOT_INTERACT_WITH;
}

// Not every bot goes for the same thing: far carriers are mostly let go, a
// near relic wins over a far carrier, and a team that holds two relics
// rarely fetches a third.
void DropSomeChoices(RelicConquestTeam* team, BotSurvey& survey)
{
    // Beyond 140 an enemy carrier is kept about one time in twenty, nearer than that every other
    // time.
    if (survey.enemyCarrier != nullptr && Draw() < (survey.enemyDistance > 140.0f ? 0.95f : 0.5f))
    {
        survey.enemyCarrier = nullptr;
    }
    if (survey.friendCarrier != nullptr && Draw() < (survey.friendDistance > 64.0f ? 0.7f : 0.5f))
    {
        survey.friendCarrier = nullptr;
    }
    if (survey.fetch != nullptr)
    {
        // With a relic at 100, an enemy carrier at 60 is dropped because 50 is less than 60, while
        // one at 40 stays.
        if (survey.enemyCarrier != nullptr && survey.fetchDistance * 0.5f < survey.enemyDistance)
        {
            survey.enemyCarrier = nullptr;
        }
        // A friendly carrier gives way only when more than three times as far: for a relic at 20,
        // beyond 60.
        if (survey.friendCarrier != nullptr && survey.fetchDistance * 3.0f < survey.friendDistance)
        {
            survey.friendCarrier = nullptr;
        }
        // Comes after the comparisons, so a relic given up here may already have pushed out the
        // carriers. The bot is then left with the choices for idle bots, if it idles.
        if (team->mCaptured == 2 && Draw() < 0.95f)
        {
            survey.fetch = nullptr;
        }
    }
}

// A bot that attacks switches only to a nearer enemy carrier.
void RetargetAttack(Creature* bot, BotController* controller, const Vector3& here, const BotSurvey& survey)
{
    WorldObject* current = controller->mGoal.Get();
    // The margin of 16 favours the carrier: with one at 40, any goal farther than 24 is given up,
    // even one at 30. Without a goal the bot switches at once.
    if (survey.enemyCarrier != nullptr && survey.enemyCarrier != current &&
        (current == nullptr || RelicDistance(here, current->GetPosition()) > survey.enemyDistance - 16.0f))
    {
        LogOrder(bot, controller, BOT_ATTACK, survey.enemyCarrier, "chases an enemy carrier");
        controller->SetAttack(survey.enemyCarrier);
    }
}

// A bot without a target takes the first order that applies; the spawn
// groups and the guarding are only for a bot that idles.
void ChooseOrder(Creature* bot, BotController* controller, const BotSurvey& survey)
{
    // A defending bot also comes here, but leaves its post only for a carrier or a relic to fetch.
    const bool idle = controller->mOrder == BOT_IDLE;
    if (survey.enemyCarrier != nullptr)
    {
        LogOrder(bot, controller, BOT_ATTACK, survey.enemyCarrier, "chases an enemy carrier");
        controller->SetAttack(survey.enemyCarrier);
    }
    else if (survey.friendCarrier != nullptr && survey.friendCarrier != bot)
    {
        LogOrder(bot, controller, BOT_SUPPORT, survey.friendCarrier, "escorts a friendly carrier");
        controller->SetSupport(survey.friendCarrier, 5.0f);
    }
    else if (survey.fetch != nullptr)
    {
        LogOrder(bot, controller, BOT_INTERACT_WITH, survey.fetch, "fetches a relic");
        controller->SetInteractWith(survey.fetch);
    }
    else if (idle && survey.targetGroup != nullptr)
    {
        LogOrder(bot, controller, BOT_INTERACT_WITH, survey.targetGroup->mObject.Get(),
                 "goes to conquer a spawn group");
        controller->SetInteractWith(survey.targetGroup->mObject.Get());
    }
    else if (idle && survey.guardedSpawn != nullptr)
    {
        LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards a locked relic");
        // The bot guards a fixed position copied now, not the object itself.
        const Vector3 point = survey.guardedSpawn->mPosition;
        controller->SetDefend(5.0f, point.x, point.y, point.z, 5.0f);
    }
    else if (idle && survey.guardedDrop != nullptr)
    {
        LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards a captured relic");
        const Vector3 point = survey.guardedDrop->mPosition;
        controller->SetDefend(5.0f, point.x, point.y, point.z, 10.0f);
    }
    else if (idle && survey.ownGroup != nullptr)
    {
        LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards its team's spawn group");
        const Vector3 point = survey.ownGroup->mObject->mPosition;
        controller->SetDefend(5.0f, point.x, point.y, point.z, 5.0f);
    }
}
} // namespace

void RelicConquest::UpdateBotOrders(Creature* bot)
{
    RelicConquestMember* member = FindMember(bot);
    // The cast gives null for a creature without a bot controller, which is then left alone. A bot
    // already on its way to interact is not reconsidered until its controller's order changes.
    BotController* controller = dynamic_cast<BotController*>(bot->mController);
    if (member == nullptr || controller == nullptr || !bot->IsAlive() || controller->mOrder == BOT_INTERACT_WITH)
    {
        return;
    }
    RelicConquestTeam* team = member->mTeam;
    const Vector3 here = bot->mPosition;

    BotSurvey survey;
    SurveySpawnGroups(mSpawnGroups, team, here, survey);
    SurveyRelics(mRelics, bot, team, here, survey);
    // Done before any choice is dropped at random, so a carrier's delivery never depends on a
    // draw. Without a free drop point the bot goes on to the ordinary choices.
    if (survey.carrying && SendCarrierToDropPoint(bot, controller, team, here))
    {
        return;
    }
    DropSomeChoices(team, survey);

    // Only a creature counts as a target; a bot that has some other object targeted may still get
    // a new order.
    const bool hasTarget = bot->mTarget.Get() != nullptr && bot->mTarget->mWorldId.GetType() == WorldId::CREATURE;
    switch (controller->mOrder)
    {
    case BOT_ATTACK:
        RetargetAttack(bot, controller, here, survey);
        break;
    case BOT_DEFEND:
    case BOT_IDLE:
        if (!hasTarget)
        {
            ChooseOrder(bot, controller, survey);
        }
        break;
    // Other orders, such as escorting a carrier, stay as they are.
    default:
        break;
    }
}
