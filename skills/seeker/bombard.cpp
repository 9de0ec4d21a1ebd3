/*
 * A rooted executor fires a barrage of shells, one at a time, at random points around a target
 * area. Start refuses targets that are too close; after the casting time, Update calls Fire at
 * each interval, and Fire picks an unused pattern point and queues a shell with its flight time.
 * UpdateShells counts the queued shells down and sets off Explode, which deals damage and daze by
 * distance. The action modifier ends the barrage when another action starts. Ending stops the
 * firing and frees the executor, but the action stays alive until its shells have landed.
 */
#include "skills/seeker/bombard.h"

#include "creatures/animationScript.h"
#include "creatures/creature.h"
#include "creatures/damage.h"
#include "creatures/dazedEffect.h"
#include "skills/effectGiving.h"
#include "skills/seeker/seekerRules.h"
#include "skills/skillRules.h"
#include "util/log.h"
#include "util/xmlDocument.h"
#include "world/serverInterface.h"
#include "world/world.h"

#include <cmath>

namespace
{
// The scatter pattern round the target point, in percent of the target
// area's radius measured from (-100, -100).
constexpr int kPatternPercent[kBombardPatternSize][2] = {
    {46, 46},   {98, 27},  {157, 35},  {88, 77},   {138, 76},  {35, 101},
    {114, 116}, {78, 138}, {178, 131}, {136, 154}, {107, 185}, {36, 155},
};

// World::GetHeight's answer where there is no ground.
constexpr float kNoGround = -100000.0f;

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Plays a script of the executor aimed at one point of the barrage; a missing
// script is reported by the lookup and changes nothing else.
void PlayAt(Creature* executor, const char* name, const ActionTarget& target, const Vector3& point)
{
    AnimationScript* script = executor->GetAnimationScript(name, true);
    if (script == nullptr)
    {
        return;
    }
    // The script gets a copy of the target with the shell's point in it, so the barrage's own
    // target keeps its position for the next shots.
    ActionTarget aim = target;
    aim.mPosition = point;
    script->SetTarget(aim);
    executor->PlayAnimationScript(script, 1.0f);
}
} // namespace

void BombardLevel::Load(XMLNode& node)
{
    static constexpr LevelKey<BombardLevel> kKeys[] = {
        {"numberOfProjectiles", &BombardLevel::numberOfProjectiles},
        {"projectileSpeed", &BombardLevel::projectileSpeed},
        {"minTravelTime", &BombardLevel::minTravelTime},
        {"targetAreaRadius", &BombardLevel::targetAreaRadius},
        {"interval", &BombardLevel::interval},
        {"playHitSecondsBefore", &BombardLevel::playHitSecondsBefore},
        {"minDamage", &BombardLevel::minDamage},
        {"minDamageRange", &BombardLevel::minDamageRange},
        {"minDazeEffect", &BombardLevel::minDazeEffect},
        {"minDazeDuration", &BombardLevel::minDazeDuration},
        {"maxDamage", &BombardLevel::maxDamage},
        {"maxDamageRange", &BombardLevel::maxDamageRange},
        {"maxDazeEffect", &BombardLevel::maxDazeEffect},
        {"maxDazeDuration", &BombardLevel::maxDazeDuration},
    };
    ReadLevelKeys(node, *this, kKeys);
    // The pattern holds twelve points and a cast fires at least one shell.
    if (numberOfProjectiles < 1 || numberOfProjectiles > kBombardPatternSize)
    {
        // The nearer limit is taken: 0 becomes 1 and 20 becomes 12.
        const int clamped = numberOfProjectiles < 1 ? 1 : kBombardPatternSize;
        LogWarning("Bombard: numberOfProjectiles %d is outside 1 to %d; %d is used", numberOfProjectiles,
                   kBombardPatternSize, clamped);
        numberOfProjectiles = clamped;
    }
}

BombardActionModifier::BombardActionModifier() : ActionModifier("BombardActionModifier") {}

void BombardActionModifier::OnAction(Creature* creature, int event, Action* action, void*)
{
    if (event != MODIFIER_ACTION_STARTED || creature == nullptr || action == nullptr || creature->mWorld == nullptr ||
        creature->mWorld->mMode != World::kServer)
    {
        return;
    }
    Action* barrage = creature->GetPlayingAction("Bombard", -1);
    // The barrage's own start must not end it, hence the comparison with the started action. End
    // only stops further shots here; shells already fired are still handled by
    // BombardAction::Update.
    if (barrage != nullptr && barrage != action && !barrage->HasEnded())
    {
        barrage->End(END_DONE);
    }
}

BombardAction::BombardAction()
    : Action("Bombard"), mShotsFired(0), mTimeToNextShot(0.0f), mActive(true), mActionModifier(nullptr)
{
    mTargetKind = TARGET_AREA;
    mEndsOnDeath = true;
    mInterruptibleAfterCasting = true;
    mCooldownOnEnd = true;
    mCooldownOnUse = false;
    mImpactPattern.reserve(kBombardPatternSize);
    for (const auto& percent : kPatternPercent)
    {
        // Percent from 0 to 200 become offsets from -1 to 1, so {157, 35} gives 0.57 and -0.65.
        // Fire scales them by the area radius and uses the second one along z.
        mImpactPattern.emplace_back(float(percent[0]) / 100.0f - 1.0f, float(percent[1]) / 100.0f - 1.0f, 0.0f);
    }
}

BombardAction::~BombardAction()
{
    // Update normally removes the modifier when the barrage ends and clears the pointer. This
    // covers an action destroyed before that happened.
    if (mActionModifier != nullptr)
    {
        Creature* executor = GetExecutor();
        if (executor != nullptr && executor->HasActionModifier(mActionModifier))
        {
            executor->RemoveActionModifier(mActionModifier);
        }
        mActionModifier->Release();
    }
}

Action* BombardAction::Clone()
{
    // Shells, the shot count and the used-up pattern are not copied: the clone starts with a full
    // pattern from its own constructor.
    auto* clone = new BombardAction();
    CopyTo(*clone);
    clone->mValues = mValues;
    return clone;
}

bool BombardAction::CanUse(Creature* creature)
{
    return IsUsableWhenNotPlaying(this, creature);
}

int BombardAction::ShellCount() const
{
    // The limits are applied here as well as in Load, so the count stays within the pattern even
    // for values that did not come through Load.
    const int asked = mValues.numberOfProjectiles < 1 ? 1 : mValues.numberOfProjectiles;
    return asked < kBombardPatternSize ? asked : kBombardPatternSize;
}

bool BombardAction::Start(Creature* executor, const ActionTarget& target)
{
    if (!IsRunningOnServer())
    {
        return true;
    }
    const Vector3 offset = target.GetPosition() - executor->mPosition;
    // The distance includes the difference in height, since Length uses all three axes.
    if (Length(offset) < mMinRange)
    {
        // Too close to fire on: refused before anything is paid.
        executor->ClearOrder();
        executor->SetDestination(executor->mPosition, false);
        if (ServerInterface* server = executor->GetServer())
        {
            server->SendActionEnded(executor, this);
            server->SendRemainingCooldown(this, 0.0f);
            server->SendCreatureMessage(executor, 0xFFFF0000u, "%game.ui.targetTooClose%");
        }
        return false;
    }
    if (!StartBase(executor, target))
    {
        return false;
    }
    // Rooted for the barrage.
    ++executor->mIncapacitated;
    executor->PlayAnimationScriptByName("Bombard", 1.0f);
    executor->SetIdleAnimationScript("BombardIdle");
    return true;
}

void BombardAction::Explode(Creature* executor, const Vector3& point)
{
    World* world = executor->mWorld;
    if (world == nullptr)
    {
        return;
    }
    const BombardLevel& v = mValues;
    // The search reaches out to minDamageRange, where the weakest damage belongs; maxDamageRange
    // is the range of the strongest. The list is a copy holding smart pointers, so creatures that
    // die or leave during the loop do not disturb it.
    for (const SmartPointer<Creature>& held : CopyCreaturesInRange(*world, Sphere(point, v.minDamageRange), nullptr))
    {
        Creature* creature = held.Get();
        if (executor->IsAlly(creature) || !creature->IsAlive())
        {
            continue;
        }
        const float d = Length(creature->mPosition - point);
        const float damage = RampValue(v.maxDamageRange, v.minDamageRange, v.maxDamage, v.minDamage, d);
        // No damage also means no daze, because the creature is skipped before the daze is
        // applied.
        if (damage == 0.0f)
        {
            continue;
        }
        const float dazeDuration =
            RampValue(v.maxDamageRange, v.minDamageRange, v.maxDazeDuration, v.minDazeDuration, d);
        const float daze = RampValue(v.maxDamageRange, v.minDamageRange, v.maxDazeEffect, v.minDazeEffect, d);
        creature->TakeDamage(FireAndPhysical(damage), executor, this, nullptr);
        // Life is checked a second time because the damage just dealt may have killed the
        // creature.
        if (dazeDuration == 0.0f || daze == 0.0f || creature->mInanimate || !creature->IsAlive())
        {
            continue;
        }
        AddOrExtendEffect<DazedEffect>(creature, "Dazed", nullptr, this,
                                       [&](DazedEffect& dazed) { dazed.Extend(daze, daze, dazeDuration); });
    }
}

void BombardAction::UpdateShells(Creature* executor, float dt)
{
    for (size_t i = 0; i < mShells.size();)
    {
        BombardShell& shell = mShells[i];
        shell.timeToImpact -= dt;
        // With playHitSecondsBefore at 0.5, the script starts in the first update that leaves 0.5
        // seconds or less, and the flag keeps it from starting again. The test comes before the
        // impact test, so a shell that lands in its first update still plays it.
        if (shell.timeToImpact <= mValues.playHitSecondsBefore && !shell.hitScriptPlayed)
        {
            shell.hitScriptPlayed = true;
            PlayAt(executor, "BombardHit", mTarget, shell.impactPosition);
        }
        if (shell.timeToImpact <= 0.0f)
        {
            // Taken out first: the explosion may kill and end things, but
            // never sees this shell again.
            const Vector3 point = shell.impactPosition;
            // Erasing invalidates the shell reference, which is why the point was copied. The next
            // shell moves into place i, so the loop continues without advancing the index.
            mShells.erase(mShells.begin() + long(i));
            Explode(executor, point);
            continue;
        }
        ++i;
    }
}

void BombardAction::Fire(Creature* executor)
{
    if (mImpactPattern.empty() || executor->mWorld == nullptr)
    {
        // Every point is used: nothing is left to fire on.
        End(END_DONE);
        return;
    }
    const int left = int(mImpactPattern.size());
    int index = RandomIndex(left);
    // An index outside the pattern falls back to the first point, which exists because the empty
    // case has returned above.
    if (index < 0 || index >= left)
    {
        index = 0;
    }
    const Vector3 offset = mImpactPattern[size_t(index)];
    // A used point is removed, so no two shells of one barrage take the same pattern point.
    mImpactPattern.erase(mImpactPattern.begin() + index);

    const Vector3 aim = mTarget.GetPosition();
    BombardShell shell;
    shell.impactPosition =
        Vector3(aim.x + offset.x * mValues.targetAreaRadius, aim.y, aim.z + offset.y * mValues.targetAreaRadius);
    const float ground = executor->mWorld->GetHeight(shell.impactPosition);
    // Where there is no ground, the shell keeps the height of the target point.
    if (ground != kNoGround)
    {
        shell.impactPosition.y = ground;
    }
    // The flight time is that to the target point, whichever point the shell
    // lands on; a level without a speed flies for the least time.
    float flight = SafeDivide(Length(aim - executor->mPosition), mValues.projectileSpeed, 0.0f);
    // At a distance of 30, a speed of 20 and a least time of 2, the computed 1.5 is raised to 2.
    if (flight < mValues.minTravelTime)
    {
        flight = mValues.minTravelTime;
    }
    shell.timeToImpact = flight;
    PlayAt(executor, "BombardFire", mTarget, shell.impactPosition);
    mShells.push_back(shell);
    ++mShotsFired;
    // Ending after the last shot stops the firing only; the shell just queued is still counted
    // down by later updates.
    if (mShotsFired >= ShellCount())
    {
        End(END_DONE);
    }
}

bool BombardAction::Update(float dt)
{
    Creature* executor = GetExecutor();
    if (executor == nullptr)
    {
        return false;
    }
    if (!IsRunningOnServer())
    {
        return MirrorChannelOnClient(this, executor);
    }

    // A Seeker that left its world takes its shells with it.
    if (!(mEnded && mEndReason == END_REMOVED))
    {
        // Shells are advanced before a new one is fired, so a fresh shell does not lose this
        // update's dt from its flight. This also runs after the barrage has ended, which is how
        // the remaining shells land.
        UpdateShells(executor, dt);
    }

    ServerInterface* server = GetServer();
    if (!mEnded && mElapsed > mCastingTime)
    {
        // The missing modifier marks the first update after casting, so this setup is done once
        // per barrage.
        if (mActionModifier == nullptr)
        {
            if (server != nullptr)
            {
                // The first shell leaves at once, so there is one interval fewer than there are
                // shells: 5 shells at 0.5 seconds take 2 seconds.
                const float barrage = float(ShellCount() - 1) * mValues.interval;
                server->SendActionCooldown(this, barrage, barrage);
            }
            mActionModifier = new BombardActionModifier();
            executor->AddActionModifier(mActionModifier);
        }
        mTimeToNextShot -= dt;
        if (!(mTimeToNextShot > 0.0f))
        {
            // Set, not added: at most one shell leaves in one update.
            mTimeToNextShot = mValues.interval;
            Fire(executor);
        }
    }

    // Fire may have ended the action a moment ago, in which case the cleanup below runs in this
    // same update.
    if (!mEnded)
    {
        return true;
    }
    // If the action ended while still casting, no modifier was attached and no barrage time was
    // sent, so there is nothing to undo.
    if (mActionModifier != nullptr)
    {
        if (executor->HasActionModifier(mActionModifier))
        {
            executor->RemoveActionModifier(mActionModifier);
        }
        mActionModifier->Release();
        mActionModifier = nullptr;
        if (server != nullptr)
        {
            server->SendActionCooldown(this, 0.0f, 0.0f);
        }
    }
    // An ended action can be updated many times while shells are in the air. The flag makes sure
    // the count raised in Start is lowered only once; lowering it again would cancel a root set by
    // something else.
    if (mActive)
    {
        mActive = false;
        executor->SetIdleAnimationScript("Idle");
        --executor->mIncapacitated;
        if (server != nullptr)
        {
            server->SendActionEnded(executor, this);
        }
    }
    if (mShells.empty())
    {
        return false;
    }
    // Shells in the air still land, and count as the Seeker's, unless the
    // Seeker has left the world.
    if (mEndReason == END_REMOVED)
    {
        mShells.clear();
        return false;
    }
    // Returning true keeps the action going, and with it the shells it holds.
    return true;
}

void Bombard::ReadLevelRest(XMLNode& element, Level& level, int)
{
    level.barrage.Load(element);
}

void Bombard::SetLevel(int level)
{
    Skill::SetLevel(level);
    if (auto* action = BindAction<BombardAction>(mAction))
    {
        // The values are copied, so a clone made earlier keeps the numbers it was cloned with.
        action->mValues = mLevels[mLevel - 1].barrage;
    }
}
