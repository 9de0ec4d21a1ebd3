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
float Draw()
{
    return float(Rand15()) * (1.0f / 32768.0f);
}

// One line per new order, so that a match's log tells what the bots set out
// to do: the same order again says nothing.
void LogOrder(Creature* bot, BotController* controller, int order, WorldObject* goal, const char* what)
{
    if (controller->mOrder == order && controller->mGoal.Get() == goal)
    {
        return;
    }
    const char* name = bot->mName != nullptr ? bot->mName : "";
    LogDebugLine("BOT RelicConquest: %s (%d) %s", name, bot->mCharacterId, what);
}

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

void RelicConquest::UpdateBotOrders(Creature* bot)
{
    RelicConquestMember* member = FindMember(bot);
    BotController* controller = dynamic_cast<BotController*>(bot->mController);
    if (member == nullptr || controller == nullptr || !bot->IsAlive() || controller->mOrder == BOT_INTERACT_WITH)
    {
        return;
    }
    RelicConquestTeam* team = member->mTeam;
    const Vector3 here = bot->mPosition;

    RelicSpawnGroup* ownGroup = nullptr;
    RelicSpawnGroup* targetGroup = nullptr;
    float ownDistance = 1e8f;
    float targetDistance = 1e8f;
    for (std::unique_ptr<RelicSpawnGroup>& group : mSpawnGroups)
    {
        if (!group->mCanBeConquered)
        {
            continue;
        }
        const float distance = RelicDistance(group->mObject->mPosition, here);
        if (group->mOwner == team)
        {
            if (distance < ownDistance)
            {
                ownDistance = distance;
                ownGroup = group.get();
            }
        }
        else if (distance < targetDistance)
        {
            targetDistance = distance;
            targetGroup = group.get();
        }
    }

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
    for (std::unique_ptr<RelicState>& relic : mRelics)
    {
        Creature* carrier = relic->mCarrier.Get();
        if (carrier != nullptr)
        {
            const float distance = RelicDistance(carrier->mPosition, here);
            if (carrier->IsEnemy(bot))
            {
                if (distance < enemyDistance)
                {
                    enemyDistance = distance;
                    enemyCarrier = carrier;
                }
            }
            else if (distance < friendDistance)
            {
                friendDistance = distance;
                friendCarrier = carrier;
            }
            carrying = carrying || carrier == bot;
            continue;
        }
        if (relic->mCapturedAt != nullptr && relic->mCapturedAt->mTeam == team)
        {
            if (Draw() < 0.5f && relic->mCapturedAt->mObject.Get() != nullptr)
            {
                const float distance = RelicDistance(relic->mCapturedAt->mPosition, here);
                if (distance < guardedDropDistance)
                {
                    guardedDropDistance = distance;
                    guardedDrop = relic->mCapturedAt->mObject.Get();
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
                if (distance < guardedSpawnDistance)
                {
                    guardedSpawnDistance = distance;
                    guardedSpawn = relic->mSpawnPoint->mDisplay.Get();
                }
            }
            continue;
        }
        CompoundObject* object = relic->mGroundObject.Get();
        if (object == nullptr && relic->mSpawnPoint != nullptr)
        {
            object = relic->mSpawnPoint->mDisplay.Get();
        }
        if (object == nullptr && relic->mCapturedAt != nullptr)
        {
            object = relic->mCapturedAt->mObject.Get();
        }
        if (object != nullptr)
        {
            const float distance = RelicDistance(object->mPosition, here);
            if (distance < fetchDistance)
            {
                fetchDistance = distance;
                fetch = object;
            }
        }
    }

    if (carrying)
    {
        CompoundObject* drop = nullptr;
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
        if (drop != nullptr)
        {
            LogOrder(bot, controller, BOT_INTERACT_WITH, drop, "carries its relic to a drop point");
            controller->SetInteractWith(drop);
            controller->SetAggressiveness(0.0f);
        }
        if (controller->mOrder == BOT_INTERACT_WITH)
        {
            return;
        }
    }

    if (enemyCarrier != nullptr && Draw() < (enemyDistance > 140.0f ? 0.95f : 0.5f))
    {
        enemyCarrier = nullptr;
    }
    if (friendCarrier != nullptr && Draw() < (friendDistance > 64.0f ? 0.7f : 0.5f))
    {
        friendCarrier = nullptr;
    }
    if (fetch != nullptr)
    {
        if (enemyCarrier != nullptr && fetchDistance * 0.5f < enemyDistance)
        {
            enemyCarrier = nullptr;
        }
        if (friendCarrier != nullptr && fetchDistance * 3.0f < friendDistance)
        {
            friendCarrier = nullptr;
        }
        if (team->mCaptured == 2 && Draw() < 0.95f)
        {
            fetch = nullptr;
        }
    }

    Creature* hasTarget = bot->mTarget.Get() != nullptr && bot->mTarget->mWorldId.GetType() == WorldId::CREATURE
                              ? static_cast<Creature*>(bot->mTarget.Get())
                              : nullptr;
    switch (controller->mOrder)
    {
    case BOT_ATTACK:
    {
        WorldObject* current = controller->mGoal.Get();
        if (enemyCarrier != nullptr && enemyCarrier != current &&
            (current == nullptr || RelicDistance(here, current->GetPosition()) > enemyDistance - 16.0f))
        {
            LogOrder(bot, controller, BOT_ATTACK, enemyCarrier, "chases an enemy carrier");
            controller->SetAttack(enemyCarrier);
        }
        break;
    }
    case BOT_DEFEND:
    case BOT_IDLE:
    {
        if (hasTarget != nullptr)
        {
            break;
        }
        const bool idle = controller->mOrder == BOT_IDLE;
        if (enemyCarrier != nullptr)
        {
            LogOrder(bot, controller, BOT_ATTACK, enemyCarrier, "chases an enemy carrier");
            controller->SetAttack(enemyCarrier);
        }
        else if (friendCarrier != nullptr && friendCarrier != bot)
        {
            LogOrder(bot, controller, BOT_SUPPORT, friendCarrier, "escorts a friendly carrier");
            controller->SetSupport(friendCarrier, 5.0f);
        }
        else if (fetch != nullptr)
        {
            LogOrder(bot, controller, BOT_INTERACT_WITH, fetch, "fetches a relic");
            controller->SetInteractWith(fetch);
        }
        else if (idle && targetGroup != nullptr)
        {
            LogOrder(bot, controller, BOT_INTERACT_WITH, targetGroup->mObject.Get(), "goes to conquer a spawn group");
            controller->SetInteractWith(targetGroup->mObject.Get());
        }
        else if (idle && guardedSpawn != nullptr)
        {
            LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards a locked relic");
            const Vector3 point = guardedSpawn->mPosition;
            controller->SetDefend(5.0f, point.x, point.y, point.z, 5.0f);
        }
        else if (idle && guardedDrop != nullptr)
        {
            LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards a captured relic");
            const Vector3 point = guardedDrop->mPosition;
            controller->SetDefend(5.0f, point.x, point.y, point.z, 10.0f);
        }
        else if (idle && ownGroup != nullptr)
        {
            LogOrder(bot, controller, BOT_DEFEND, nullptr, "guards its team's spawn group");
            const Vector3 point = ownGroup->mObject->mPosition;
            controller->SetDefend(5.0f, point.x, point.y, point.z, 5.0f);
        }
        break;
    }
    default:
        break;
    }
}
