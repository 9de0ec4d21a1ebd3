/*
 * Plays a creature by itself: each Update counts timers down, drops a target that no longer
 * qualifies, follows the current order, tries support skills and then attacks or walks on. An
 * order is the pair mOrder and mGoal, given through the Set functions from outside or by the order
 * routines themselves; the target being fought is kept apart from it, on the creature. An idle bot
 * looks for enemies in growing circles and, finding none, for an object to use. The class read
 * from the creature's file name decides which block of skills the support and attack choices draw
 * on.
 */
#include "creatures/botController.h"

#include "creatures/action.h"
#include "creatures/attack.h"
#include "creatures/creature.h"
#include "creatures/team.h"
#include "util/mathHelpers.h"
#include "util/random.h"
#include "util/string.h"
#include "world/compoundObject.h"
#include "world/creatureGrid.h"
#include "world/world.h"
#include "world/worldId.h"

#include <cmath>
#include <initializer_list>

namespace
{
// Slots of each class's skill block.
enum TemplarSlot
{
    // The enumerators index the block that the constructor fills from kTemplarSkills, so their
    // order has to match the names there: BASH is 1 and finds "Bash". Later names without an
    // enumerator are loaded too. The same pairing holds for the other slot lists and their tables.
    ANGELIC_ARC,
    BASH,
    BLESSED_STRIKE,
    DIVINE_SHIELD,
    HEAL,
};
enum ReaverSlot
{
    BONE_BLADES,
    BONE_ARMOR,
    METABOLISM,
    FOCUS_ATTACK,
    FLURRY,
    TELEKINETIC_PUSH,
    TELEKINETIC_HOLD,
    WHIRLWIND,
    SPRINT,
};
enum WitchSlot
{
    CHANNEL_LIFE,
    NATURES_WRATH,
    CHANNEL_MANA,
    MANA_VOID,
    SOUL_TRAP,
    CURSED_EARTH,
    ETHERAL_FORM,
    PLAGUE_OF_WEAKNESS,
};
enum ShadowbladeSlot
{
    SHADOWSTEP,
    SHADOWMELD,
    HAMSTRING,
    NERVE_POISON,
    POISONED_STRIKE,
    COUNTERBLOW,
    DAGGER_STRIKE,
    BACKSTAB,
};
enum SeekerSlot
{
    ARMOR_BREAKER,
    BERSERKER_FURY,
    BOMBARD,
    BULLRUSH,
    FRAG_MINE,
    KNEECAP_BUSTER,
    MITHRAL_JAWS,
    STICKY_BOMB,
    TAUNT,
};

// Each table needs at least kSkillSlots names, because the constructor reads that many without
// asking for the table's length.
const char* const kTemplarSkills[] = {"AngelicArc", "Bash",         "BlessedStrike", "DivineShield",      "Heal",
                                      "Revive",     "AngelicArmor", "Heroism",       "InspiredResurgance"};
const char* const kReaverSkills[] = {"BoneBlades",      "BoneArmor",       "Metabolism", "FocusAttack", "Flurry",
                                     "TelekineticPush", "TelekineticHold", "Whirlwind",  "Sprint"};
const char* const kWitchSkills[] = {"ChannelLife", "NaturesWrath", "ChannelMana",      "ManaVoid",  "SoulTrap",
                                    "CursedEarth", "EtheralForm",  "PlagueOfWeakness", "NetherGate"};
const char* const kShadowbladeSkills[] = {"Shadowstep",  "Shadowmeld",   "Hamstring", "NervePoison",   "PoisonedStrike",
                                          "Counterblow", "DaggerStrike", "Backstab",  "VeilOfDarkness"};
const char* const kSeekerSkills[] = {"ArmorBreaker",  "BerserkerFury", "Bombard",    "Bullrush", "FragMine",
                                     "KneecapBuster", "MithralJaws",   "StickyBomb", "Taunt"};

// The class words in the order they are tried.
const struct
{
    // Looked for anywhere in the file name; when a name holds two of the words, the earlier row
    // wins.
    const char* word;
    BotClass botClass;
} kClassWords[] = {
    {"Templar", BOT_CLASS_TEMPLAR},         {"Reaver", BOT_CLASS_REAVER}, {"Witch", BOT_CLASS_WITCH},
    {"Shadowblade", BOT_CLASS_SHADOWBLADE}, {"Seeker", BOT_CLASS_SEEKER},
};

Creature* AsCreature(WorldObject* object)
{
    // The type letter has to be tested before the static_cast, which would otherwise turn a
    // compound object (letter 'O') into a bad Creature pointer. Null passes through, so the result
    // of Get() can be handed in directly.
    if (object == nullptr || object->mWorldId.GetType() != 'C')
        return nullptr;
    return static_cast<Creature*>(object);
}

bool IsPlaying(Creature* creature, const char* name)
{
    return creature->GetPlayingAction(name, -1) != nullptr;
}

// rand() / (32767 / n + 1), never n.
int PickIndex(int n)
{
    // n must be at least 1, which AttackTarget ensures by testing for an empty list first. A draw
    // that reaches n is folded onto 0 to stay inside the list.
    const int index = RandomInt(n);
    return index >= n ? 0 : index;
}
} // namespace

// With the idle order and mIdleTimer at 0, the bot looks around on its first running tick. The
// timeouts start at -1, which the order routines read as no limit.
BotController::BotController(Creature* creature)
    : CreatureController(creature), mOrder(BOT_IDLE), mWanderTimer(0.0f), mDefendTimeout(-1.0f), mSupportTimeout(-1.0f),
      mDefendRadius(5.0f), mDefendPoint(), mAttackDelay(0.0f), mAggressiveness(1.0f), mIdleTimer(0.0f), mMinDelay(0.3f),
      mMaxDelay(1.0f), mSearchDelay(0.0f), mSupportDelay(0.0f), mReaverSkills(nullptr), mSeekerSkills(nullptr),
      mShadowbladeSkills(nullptr), mTemplarSkills(nullptr), mWitchSkills(nullptr),
      mClass(ClassFromFileName(creature->mFileName))
{
    // A creature whose file name holds no class word gets no block; the skill choices then do
    // nothing and the plain "Attack" remains.
    const char* const* names = SkillNames(mClass);
    if (names == nullptr)
        return;
    Action** block = new Action*[kSkillSlots];
    // A slot can hold null when the creature lacks the skill, so code that uses the block tests
    // the pointer first.
    for (int i = 0; i < kSkillSlots; ++i)
        block[i] = creature->GetAction(names[i]);
    switch (mClass)
    {
    case BOT_CLASS_TEMPLAR:
        mTemplarSkills = block;
        break;
    case BOT_CLASS_REAVER:
        mReaverSkills = block;
        break;
    case BOT_CLASS_WITCH:
        mWitchSkills = block;
        break;
    case BOT_CLASS_SHADOWBLADE:
        mShadowbladeSkills = block;
        break;
    case BOT_CLASS_SEEKER:
        mSeekerSkills = block;
        break;
    default:
        delete[] block;
        break;
    }
}

BotController::~BotController()
{
    // At most one of the five is set, and deleting null does nothing. Only the arrays are freed
    // here; the actions they point to are left alone.
    delete[] mReaverSkills;
    delete[] mSeekerSkills;
    delete[] mShadowbladeSkills;
    delete[] mTemplarSkills;
    delete[] mWitchSkills;
}

BotClass BotController::ClassFromFileName(const char* fileName)
{
    if (fileName == nullptr)
        return BOT_CLASS_NONE;
    const String name(fileName);
    for (const auto& entry : kClassWords)
        if (name.FindNoCase(entry.word) >= 0)
            return entry.botClass;
    return BOT_CLASS_NONE;
}

const char* const* BotController::SkillNames(BotClass botClass)
{
    switch (botClass)
    {
    case BOT_CLASS_TEMPLAR:
        return kTemplarSkills;
    case BOT_CLASS_REAVER:
        return kReaverSkills;
    case BOT_CLASS_WITCH:
        return kWitchSkills;
    case BOT_CLASS_SHADOWBLADE:
        return kShadowbladeSkills;
    case BOT_CLASS_SEEKER:
        return kSeekerSkills;
    default:
        return nullptr;
    }
}

Action** BotController::GetSkills() const
{
    switch (mClass)
    {
    case BOT_CLASS_TEMPLAR:
        return mTemplarSkills;
    case BOT_CLASS_REAVER:
        return mReaverSkills;
    case BOT_CLASS_WITCH:
        return mWitchSkills;
    case BOT_CLASS_SHADOWBLADE:
        return mShadowbladeSkills;
    case BOT_CLASS_SEEKER:
        return mSeekerSkills;
    default:
        return nullptr;
    }
}

// ---- Orders ----

void BotController::SetAttack(Creature* enemy)
{
    // A bot ordered against itself goes idle instead. A null enemy is stored, and
    // FollowAttackOrder ends the order when it finds no goal.
    if (enemy == mCreature)
    {
        SetIdle();
        return;
    }
    mOrder = BOT_ATTACK;
    mGoal = enemy;
    mAggressiveness = 1.0f;
    mCreature->SetTarget(enemy, true);
}

void BotController::SetSupport(Creature* ally, float timeout)
{
    if (ally == mCreature)
    {
        SetIdle();
        return;
    }
    mOrder = BOT_SUPPORT;
    mGoal = ally;
    // Seconds the escort may last, counted down by FollowSupportOrder; -1, as FindObjective passes
    // it, means no limit.
    mSupportTimeout = timeout;
    mAggressiveness = 1.0f;
    // The ally is dropped as target at the next tick's target check.
    mCreature->SetTarget(ally, true);
}

void BotController::SetDefend(float radius, float x, float y, float z, float timeout)
{
    // The current target is kept. Update follows a defend order only while there is no target, so
    // a running fight comes first.
    mOrder = BOT_DEFEND;
    mGoal = nullptr;
    mDefendRadius = radius;
    mDefendPoint = Vector3(x, y, z);
    mAggressiveness = 1.0f;
    // At 0 the timer runs out on the first tick at the post, so the bot picks a spot there at
    // once.
    mWanderTimer = 0.0f;
    mDefendTimeout = timeout;
}

void BotController::SetInteractWith(CompoundObject* object)
{
    mOrder = BOT_INTERACT_WITH;
    mGoal = object;
    mAggressiveness = 1.0f;
    // The bot has to let go of its fight, because FollowInteractOrder does not walk to the object
    // while a target is set.
    mCreature->SetTarget(nullptr, true);
}

void BotController::SetIdle()
{
    mOrder = BOT_IDLE;
    mGoal = nullptr;
    mAggressiveness = 1.0f;
    // The random wait spreads out bots that go idle together, so they tend to search in different
    // ticks.
    mIdleTimer = RandomDelay();
    mCreature->SetTarget(nullptr, true);
    // Its own position as destination ends a walk left over from the old order.
    mCreature->SetDestination(mCreature->mPosition, true);
}

void BotController::SetAggressiveness(float aggressiveness)
{
    // Has to be set after an order, since giving an order puts the value back to 1. At 0 the bot
    // ignores attackers and its searches have radius 0. FollowIdleOrder raises the value past 1
    // without this clamp.
    mAggressiveness = aggressiveness < 0.0f ? 0.0f : (aggressiveness > 1.0f ? 1.0f : aggressiveness);
}

// ---- Small routines ----

float BotController::RandomDelay()
{
    // With the default delays a draw of 16384 gives 0.3 + 0.7 / 2 = 0.65 seconds. Dividing by
    // 32768 keeps the result just below mMaxDelay.
    return mMinDelay + Rand15() * (mMaxDelay - mMinDelay) / 32768.0f;
}

bool BotController::UseOnCreature(Action* action, Creature* creature)
{
    // Callers may pass a null skill or creature; both simply count as not used.
    if (action == nullptr || creature == nullptr || !action->CanUse(mCreature))
        return false;
    ActionTarget target;
    // Self is tested first, so the kind does not depend on what IsAlly says about the bot itself.
    if (creature == mCreature)
        target.mKind = TARGET_SELF;
    else if (mCreature->IsAlly(creature))
        target.mKind = TARGET_FRIEND;
    else
        target.mKind = TARGET_ENEMY;
    target.mCreature = creature;
    target.mPosition = creature->mPosition;
    if (!action->IsValidTarget(target))
        return false;
    return mCreature->UseAction(action, target, -1);
}

bool BotController::UseAtPosition(Action* action, const Vector3& position)
{
    if (action == nullptr || !action->CanUse(mCreature))
        return false;
    ActionTarget target;
    target.mKind = TARGET_AREA;
    target.mPosition = position;
    target.mRadius = 1.0f;
    target.mDirection = 0.0f;
    if (!action->IsValidTarget(target))
        return false;
    return mCreature->UseAction(action, target, -1);
}

void BotController::MoveToRandomPointNear(float radius, const Vector3& point)
{
    World* world = mCreature->mWorld;
    if (world == nullptr)
        return;
    // After ten unwalkable points it gives up and the old destination stays; the order routines
    // ask again on a later tick.
    for (int i = 0; i < 10; ++i)
    {
        // Each axis moves by up to 0.8 of the radius, for radius 5 from -4 to 4. A corner of that
        // square is 5.66 away, outside the radius, and callers that compare the destination with
        // the radius then choose again.
        const float x = point.x + RandomFloat(1.6f * radius) - 0.8f * radius;
        const float z = point.z + RandomFloat(1.6f * radius) - 0.8f * radius;
        const Vector3 candidate(x, point.y, z);
        if (world->IsWalkable(candidate))
        {
            mCreature->SetDestination(candidate, true);
            return;
        }
    }
}

void BotController::SearchForTarget(float radius)
{
    if (radius == 0.0f || mSearchDelay > 0.0f)
        return;
    // Set before the search, so one that finds nothing also makes the bot wait before the next.
    mSearchDelay = RandomDelay();
    Creature* bot = mCreature;
    // A bot with a target only switches to an enemy at least 4 units closer.
    if (Creature* current = AsCreature(bot->mTarget.Get()))
    {
        // This replaces the radius asked for instead of narrowing it: with a target 30 units away
        // the bot searches 26 units, even if the caller asked for 16.
        radius = Distance(bot->mPosition, current->mPosition) - 4.0f;
        if (radius <= 0.0f)
            return;
    }
    if (Creature* best = FindNearestEnemy(radius))
        bot->SetTarget(best, true);
}

Creature* BotController::FindNearestEnemy(float radius)
{
    Creature* bot = mCreature;
    World* world = bot->mWorld;
    if (world == nullptr)
        return nullptr;
    Creature* best = nullptr;
    // Comparing squares spares a root per creature. The bound shrinks with each find, and an enemy
    // exactly at the radius is not taken.
    float bestDistanceSquared = radius * radius;
    // Only creatures near the bot can be closer than the radius; the first
    // of equals in the world's list wins, as the candidates keep its order.
    for (Creature* other : world->mCreatureGrid->Near(bot->mPosition, std::fabs(radius), world->mCreatures, mNearby))
    {
        if (other == bot || !other->IsAlive() || !bot->CanSee(other) || !bot->IsEnemy(other) || other->mInanimate ||
            !other->mTargetable || IsProwlerPet(other))
            continue;
        const float distanceSquared = DistanceSquared(bot->mPosition, other->mPosition);
        if (distanceSquared < bestDistanceSquared)
        {
            best = other;
            bestDistanceSquared = distanceSquared;
        }
    }
    return best;
}

void BotController::FindObjective()
{
    Creature* bot = mCreature;
    CompoundObject* best = nullptr;
    Creature* bestMember = nullptr;
    float bestDistance = 10000000.0f;
    for (CompoundObject* object : bot->mInteractiveObjects)
    {
        const Vector3 objectPosition = object->GetPosition();
        Creature* member = nullptr;
        if (bot->mTeam != nullptr)
            for (Creature* candidate : bot->mTeam->GetMembers())
                if (candidate->mTarget.Get() == object)
                {
                    member = candidate;
                    break;
                }
        // The object is left to the member when that one is closer; at equal distance the bot may
        // still take it.
        if (member != nullptr &&
            DistanceSquared(bot->mPosition, objectPosition) > DistanceSquared(member->mPosition, objectPosition))
            continue;
        const float distance = Distance(bot->mPosition, objectPosition);
        if (distance < bestDistance)
        {
            best = object;
            bestMember = member;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        return;
    // The bot that was heading for the object escorts this one instead.
    BotController* memberBot = bestMember != nullptr && bestMember != bot && bestMember->mIsBot
                                   ? dynamic_cast<BotController*>(bestMember->mController)
                                   : nullptr;
    // One call gives only one of the two orders. SetSupport turns the member's target from the
    // object to this bot, so at a later look nobody from that pair holds the object and this bot
    // can take it itself.
    if (memberBot != nullptr)
        memberBot->SetSupport(bot, -1.0f);
    else
        SetInteractWith(best);
}

bool BotController::UseSupportSkills()
{
    Creature* bot = mCreature;
    World* world = bot->mWorld;
    // Only the block of the bot's own class is set, so at most one of the three branches runs. The
    // first skill that starts ends the function, and its true makes Update wait before the next
    // try.
    if (Action** skills = mTemplarSkills)
    {
        // The first hurt player in reach, else the first hurt member. The
        // team's name is compared last: most creatures in reach are whole.
        auto chooseHurtMember = [&](Action* skill) -> Creature*
        {
            if (world == nullptr || bot->mTeam == nullptr)
                return nullptr;
            Sphere reach(bot->mPosition, skill->mRange);
            const Team* team = bot->mTeam;
            Creature* first = nullptr;
            for (Creature* member : world->GetCreaturesInRange(reach, nullptr))
            {
                // Hurt means strictly below three quarters of the maximum: 74 of 100 qualifies, 75
                // does not.
                if (!(member->mHealth.current < 0.75f * member->mHealth.maximum) || !member->IsAlive() ||
                    member->mInanimate || IsProwlerPet(member))
                    continue;
                if (member->mTeam == nullptr ||
                    (member->mTeam != team && !String::TextEqualsNoCase(member->mTeam->GetName(), team->GetName())))
                    continue;
                // A player ends the search at once, while another member is only remembered, so a
                // player later in the list still goes first.
                if (member->mIsPlayer)
                    return member;
                if (first == nullptr)
                    first = member;
            }
            return first;
        };
        // A skill that cannot be used now (most often: cooling down) would
        // refuse every target, so nobody is looked for.
        if (Action* heal = skills[HEAL]; heal != nullptr && heal->CanUse(bot))
        {
            if (Creature* hurt = chooseHurtMember(heal); hurt != nullptr && UseOnCreature(heal, hurt))
                return true;
            // Reached when no hurt member was healed. The bot's own mark is stricter, half of its
            // health instead of three quarters.
            if (bot->mHealth.current < 0.5f * bot->mHealth.maximum && UseOnCreature(heal, bot))
                return true;
        }
        if (Action* shield = skills[DIVINE_SHIELD]; shield != nullptr && shield->CanUse(bot))
        {
            if (Creature* hurt = chooseHurtMember(shield); hurt != nullptr && UseOnCreature(shield, hurt))
                return true;
            // With no hurt member shielded, the bot spends the skill on itself only when it has
            // mana to spare, more than 75 of 100.
            if (bot->mMana.current > 0.75f * bot->mMana.maximum && UseOnCreature(shield, bot))
                return true;
        }
    }
    if (Action** skills = mShadowbladeSkills)
    {
        // The IsPlaying test keeps the bot from starting the skill again while it is still
        // running.
        if (skills[SHADOWMELD] != nullptr && !IsPlaying(bot, "ShadowMeld") && UseOnCreature(skills[SHADOWMELD], bot))
            return true;
    }
    if (Action** skills = mReaverSkills)
    {
        if (skills[BONE_BLADES] != nullptr && !IsPlaying(bot, "BoneBlades") && UseOnCreature(skills[BONE_BLADES], bot))
            return true;
        if (skills[BONE_ARMOR] != nullptr && !IsPlaying(bot, "BoneArmor") && UseOnCreature(skills[BONE_ARMOR], bot))
            return true;
    }
    return false;
}

void BotController::OnAttacked(Action* action)
{
    if (mAggressiveness == 0.0f || action == nullptr)
        return;
    Creature* attacker = action->GetExecutor();
    if (attacker == nullptr || attacker == mCreature)
        return;
    // A bot without a target turns on its attacker at once; one with a target switches in about 3
    // of 10 cases. The order stays as it is, and an idle bot gets its attack order later from
    // FollowIdleOrder.
    if (mCreature->mTarget.Get() == nullptr || RandomFloat(1.0f) < 0.3f)
        mCreature->SetTarget(attacker, true);
}

// ---- The attack choice ----

void BotController::CollectAttackCandidates(Creature* target, float d)
{
    Creature* bot = mCreature;
    // Fills mCandidates, from which AttackTarget draws one at random. Skills aimed at the bot
    // itself, and the shadowstep, are not entered: they are started right here, and the draw still
    // follows in the same tick.
    Action** skills = GetSkills();
    if (skills == nullptr)
        return;
    auto ready = [&](Action* skill) { return skill != nullptr && skill->CanUse(bot); };
    auto add = [&](Action* skill, int times)
    {
        // Repeating a skill raises its chance in the draw. A seeker 30 units away with sticky
        // bomb, armor breaker and kneecap buster (1 entry each), bombard (3) and bullrush (2)
        // ready, and no taunt entered, has 8 entries, so bombard comes up 3 times in 8.
        for (int i = 0; i < times; ++i)
            mCandidates.Add(skill);
    };

    switch (mClass)
    {
    case BOT_CLASS_REAVER:
    {
        Action* sprint = skills[SPRINT];
        // Meant for a long approach, and only if more than half of the remaining stamina is left
        // over: with 60 left, the sprint must cost less than 30.
        if (ready(sprint) && d > 24.0f && !IsPlaying(bot, "Sprint") &&
            sprint->mStaminaCost < 0.5f * bot->mStamina.current)
            UseOnCreature(sprint, bot);
        Action* metabolism = bot->GetAction("Metabolism");
        if (ready(metabolism) && !IsPlaying(bot, "Metabolism") && bot->mHealth.current < 0.7f * bot->mHealth.maximum &&
            metabolism->mStaminaCost < 0.5f * bot->mStamina.current)
            UseOnCreature(metabolism, bot);
        if (ready(skills[WHIRLWIND]) && d < 5.0f)
            add(skills[WHIRLWIND], 1);
        if (ready(skills[FLURRY]))
            add(skills[FLURRY], 1);
        if (ready(skills[FOCUS_ATTACK]))
            add(skills[FOCUS_ATTACK], 1);
        if (ready(skills[TELEKINETIC_HOLD]) && d < 3.0f)
            add(skills[TELEKINETIC_HOLD], 1);
        // The action's target is the bot; the enemy enters only through the distance test.
        if (ready(skills[TELEKINETIC_PUSH]) && d < 4.0f)
            UseOnCreature(skills[TELEKINETIC_PUSH], bot);
        break;
    }
    case BOT_CLASS_TEMPLAR:
        // Blessed strike refuses to start without the seraphim blade (and
        // stops the bot where it stands): it waits for the blade.
        if (ready(skills[BLESSED_STRIKE]) && bot->HasEffect("SeraphimBlade"))
            add(skills[BLESSED_STRIKE], 1);
        for (int slot : {ANGELIC_ARC, BASH})
            if (ready(skills[slot]))
                add(skills[slot], 1);
        break;
    case BOT_CLASS_SEEKER:
    {
        if (ready(skills[STICKY_BOMB]) && d > 4.0f)
            add(skills[STICKY_BOMB], 1);
        if (ready(skills[ARMOR_BREAKER]))
            add(skills[ARMOR_BREAKER], 1);
        if (ready(skills[KNEECAP_BUSTER]))
            add(skills[KNEECAP_BUSTER], 1);
        if (ready(skills[BERSERKER_FURY]) && d > 4.0f && d < 10.0f)
            UseOnCreature(skills[BERSERKER_FURY], bot);
        if (ready(skills[BOMBARD]) && d > 24.0f)
            add(skills[BOMBARD], 3);
        Action* taunt = skills[TAUNT];
        // A bot that owns the plain attack considers the taunt in about one choice of ten, one
        // without it each time the other tests pass.
        if (ready(taunt) && d < taunt->mRange && target->mHealth.current > 50.0f &&
            (bot->GetAction("Attack") == nullptr || RandomFloat(1.0f) < 0.1f))
            add(taunt, 3);
        if (ready(skills[BULLRUSH]) && d > 10.0f)
            add(skills[BULLRUSH], 2);
        break;
    }
    case BOT_CLASS_WITCH:
        if (ready(skills[PLAGUE_OF_WEAKNESS]))
            add(skills[PLAGUE_OF_WEAKNESS], 1);
        if (ready(skills[SOUL_TRAP]) && d > 10.0f)
            add(skills[SOUL_TRAP], 2);
        // A target below half its mana makes this the likeliest draw: 3 entries against 2 for the
        // soul trap and 1 for the others.
        if (ready(skills[MANA_VOID]) && target->mMana.current < 0.5f * target->mMana.maximum)
            add(skills[MANA_VOID], 3);
        if (ready(skills[CURSED_EARTH]))
            add(skills[CURSED_EARTH], 1);
        if (ready(skills[CHANNEL_LIFE]) && d < 8.0f)
            add(skills[CHANNEL_LIFE], 1);
        if (ready(skills[NATURES_WRATH]))
            add(skills[NATURES_WRATH], 1);
        break;
    case BOT_CLASS_SHADOWBLADE:
    {
        if (ready(skills[DAGGER_STRIKE]) && d > 4.0f)
            add(skills[DAGGER_STRIKE], 3);
        for (int slot : {NERVE_POISON, HAMSTRING, POISONED_STRIKE})
            if (ready(skills[slot]))
                add(skills[slot], 1);
        if (ready(skills[COUNTERBLOW]) && d < 4.0f)
            UseOnCreature(skills[COUNTERBLOW], bot);
        // The angle lies between the two facings, so it is 0 when both look the same way, as when
        // the bot stands at the target's back.
        if (ready(skills[BACKSTAB]) && AngleBetween(bot->GetDirection(), target->GetDirection()) < 2.0f)
            add(skills[BACKSTAB], 3);
        if (ready(skills[SHADOWSTEP]) && d > 8.0f && bot->mMana.current > 0.5f * bot->mMana.maximum)
        {
            // Behind the target.
            const Vector3 behind = target->mPosition - target->GetDirection() * (1.0f + RandomFloat(2.0f));
            // The point lies 1 to 3 units behind the target, against its facing. If it is not a
            // valid target for the skill, UseAtPosition does nothing and the bot goes on with its
            // candidates.
            UseAtPosition(skills[SHADOWSTEP], behind);
        }
        break;
    }
    default:
        break;
    }
}

// ---- The tick ----

// A target that died, hid, joined the bot's side or ran too far is dropped.
void BotController::DropLostTarget()
{
    Creature* bot = mCreature;
    Creature* target = AsCreature(bot->mTarget.Get());
    if (target == nullptr)
        return;
    // Has to be read before SetIdle can run below, because SetIdle clears mGoal.
    const bool isGoal = target == mGoal.Get();
    const bool keep =
        target->IsAlive() && bot->CanSee(target) && target != bot && !bot->IsAlly(target) && target->mTargetable;
    // Chases end beyond 50 units, except against the goal.
    const bool tooFar = !isGoal && Distance(bot->mPosition, target->mPosition) > 50.0f;
    // Only a goal in STATE_DEAD ends the order here. One that hid or became an ally just stops
    // being the target, and the order routines decide what follows. A supported ally is dropped
    // this way without ending the escort.
    if (!keep && isGoal && target->mState == STATE_DEAD)
        SetIdle();
    // Dropping the target may release the last reference to it, so it is
    // not read after that.
    target = nullptr;
    if (!keep || tooFar)
        bot->SetTarget(nullptr, true);
}

void BotController::FollowAttackOrder()
{
    Creature* bot = mCreature;
    Creature* goal = AsCreature(mGoal.Get());
    // DropLostTarget has already run in this tick, so a goal that hid is no longer the target. As
    // it cannot be seen it is not taken again, and the test below ends the order.
    if (bot->mTarget.Get() == nullptr && goal != nullptr && bot->CanSee(goal))
        bot->SetTarget(goal, true);
    // The order ends when the enemy is lost, dead or too far away, even
    // while the bot still has it as its target.
    if (goal == nullptr || bot->mTarget.Get() == nullptr || !goal->IsAlive() ||
        Distance(bot->mPosition, goal->mPosition) > 150.0f)
        SetIdle();
}

void BotController::FollowIdleOrder(float dt)
{
    mIdleTimer -= dt;
    if (!(mIdleTimer < 0.0f))
        return;
    // After SetIdle the looks reach 48, 96, then 144 units. A look that falls within mSearchDelay
    // searches nothing but still widens the next one.
    SearchForTarget(mAggressiveness * 48.0f);
    mIdleTimer = 0.5f;
    // Each look searches further until something is found.
    mAggressiveness += 1.0f;
    // An enemy found here becomes an attack order, followed from the next tick on because Update
    // has already passed that step. A target that is not a creature leaves the bot idle.
    WorldObject* target = mCreature->mTarget.Get();
    if (target == nullptr)
        FindObjective();
    else if (Creature* enemy = AsCreature(target))
        SetAttack(enemy);
}

// At its post the bot looks around, wanders now and then (a seeker leaves a
// trap behind) and counts its time down; away from it, it walks back.
void BotController::FollowDefendOrder(float dt)
{
    Creature* bot = mCreature;
    if (!(Distance(bot->mPosition, mDefendPoint) < mDefendRadius))
    {
        SearchForTarget(mAggressiveness * 16.0f);
        // A destination inside the post means the bot is already on its way back. Without this
        // test it would pick a new point on each tick.
        if (Distance(bot->mDestination, mDefendPoint) > mDefendRadius && bot->mTarget.Get() == nullptr)
            MoveToRandomPointNear(mDefendRadius, mDefendPoint);
        return;
    }
    SearchForTarget(mAggressiveness * 24.0f);
    mWanderTimer -= dt;
    if (mWanderTimer < 0.0f && bot->mTarget.Get() == nullptr)
    {
        if (mSeekerSkills != nullptr)
        {
            Action* jaws = mSeekerSkills[MITHRAL_JAWS];
            // The chance is drawn once per wander, not per tick: a ready trap is tried in about
            // one wander of five, the mine in two of five, and both can go down together.
            if (jaws != nullptr && jaws->CanUse(bot) && RandomFloat(1.0f) < 0.2f)
                UseAtPosition(jaws, bot->mPosition);
            Action* mine = mSeekerSkills[FRAG_MINE];
            if (mine != nullptr && mine->CanUse(bot) && RandomFloat(1.0f) < 0.4f)
                UseAtPosition(mine, bot->mPosition);
        }
        MoveToRandomPointNear(mDefendRadius, mDefendPoint);
        mWanderTimer = 2.0f + RandomFloat(2.0f);
    }
    // The timeout only runs while the bot is at its post.
    if (mDefendTimeout != -1.0f)
    {
        // A fight stops the clock too, because Update skips this routine while there is a target.
        // The order ends as soon as the value falls below 0, so a running timer is not mistaken
        // for the -1 of no limit.
        mDefendTimeout -= dt;
        if (mDefendTimeout < 0.0f)
            SetIdle();
    }
}

void BotController::FollowSupportOrder(float dt)
{
    Creature* bot = mCreature;
    Creature* ally = AsCreature(mGoal.Get());
    if (ally == nullptr)
    {
        SetIdle();
        return;
    }
    // Beyond 6 units the bot only follows its ally; it looks for new enemies once it is close.
    if (Distance(bot->mPosition, ally->mPosition) > 6.0f)
        bot->SetDestination(ally->mPosition, true);
    else
    {
        bot->SetDestination(Vector3(0.0f, 0.0f, 0.0f), true);
        SearchForTarget(mAggressiveness * 16.0f);
    }
    // The bot stays near its ally.
    WorldObject* target = bot->mTarget.Get();
    // Measured from the ally and not from the bot, so a chase cannot draw the bot far from the one
    // it escorts.
    if (target != nullptr && target != ally && Distance(target->GetPosition(), ally->mPosition) > 24.0f)
        bot->SetTarget(nullptr, true);
    // A dead or distant ally is given up. The timeout below still runs in this tick, and a second
    // SetIdle would merely draw the idle wait anew.
    if (!ally->IsAlive() || Distance(bot->mPosition, ally->mPosition) > 52.0f)
        SetIdle();
    if (mSupportTimeout != -1.0f)
    {
        mSupportTimeout -= dt;
        if (mSupportTimeout < 0.0f)
            SetIdle();
    }
}

// The bot fights only other bots and players on the way, walks to the
// object, uses it and guards it for a moment.
void BotController::FollowInteractOrder()
{
    Creature* bot = mCreature;
    WorldObject* goal = mGoal.Get();
    CompoundObject* object =
        goal != nullptr && goal->mWorldId.GetType() == 'O' ? static_cast<CompoundObject*>(goal) : nullptr;
    // An object that has left the creature's list of interactive objects since the order was given
    // ends the order.
    if (object == nullptr || !bot->mInteractiveObjects.Contains(object))
    {
        SetIdle();
        return;
    }
    // At aggressiveness 1 the search reaches 16 units, while a target is held up to 32, so an
    // enemy near the edge is not taken and dropped in turn.
    SearchForTarget(mAggressiveness * 16.0f);
    // Monsters are not fought on the way.
    if (Creature* target = AsCreature(bot->mTarget.Get()))
    {
        if (!target->mIsBot && !target->mIsPlayer)
            bot->SetTarget(nullptr, true);
        else if (Distance(bot->mPosition, target->mPosition) > mAggressiveness * 16.0f + 16.0f)
            bot->SetTarget(nullptr, true);
    }
    // The walk waits while there is someone to fight; AttackTarget deals with the enemy later in
    // the same tick.
    if (bot->mTarget.Get() != nullptr)
        return;
    const Vector3 objectPosition = object->GetPosition();
    mDefendPoint = objectPosition;
    mDefendRadius = 5.0f;
    // The bot first needs a destination within 5 units of the object; only then does it approach
    // the parts. While ApproachInteractiveParts returns false the order stands and is tried again
    // on the next tick.
    if (Distance(bot->mDestination, mDefendPoint) > 5.0f)
        MoveToRandomPointNear(5.0f, mDefendPoint);
    else if (ApproachInteractiveParts(bot, object))
    {
        // Guard the object for a moment after using it.
        if (bot->InteractWith(object))
        {
            bot->SetTarget(nullptr, true);
            bot->SetDestination(bot->mPosition, true);
            // The defend order replaces this one and is followed from the next tick, as its step
            // in Update comes earlier. When its 3 seconds at the post are over, SetIdle lets the
            // bot look for its next goal.
            SetDefend(5.0f, objectPosition.x, objectPosition.y, objectPosition.z, 3.0f);
        }
        else
            SetDefend(8.0f, objectPosition.x, objectPosition.y, objectPosition.z, 2.0f);
    }
}

bool BotController::AttackTarget()
{
    Creature* bot = mCreature;
    Creature* enemy = AsCreature(bot->mTarget.Get());
    // The delay must be strictly below 0. It starts at 0 and Update subtracts dt first, so the
    // first tick with time in it may already attack.
    if (enemy == nullptr || bot->IsAlly(enemy) || bot->mDisarmed != 0 || !(mAttackDelay < 0.0f))
        return false;
    // The list outlives the tick; without clearing it, skills from the last choice could be drawn
    // although they are no longer ready.
    mCandidates.Clear();
    // The plain attack stays the choice when no skill is entered below.
    Action* chosen = bot->GetAction("Attack");
    const float d = Distance(bot->mPosition, enemy->mPosition);
    ActionTarget aim;
    aim.mKind = TARGET_ENEMY;
    aim.mCreature = enemy;
    aim.mPosition = enemy->mPosition;
    CollectAttackCandidates(enemy, d);
    if (!mCandidates.IsEmpty())
        chosen = mCandidates[PickIndex(static_cast<int>(mCandidates.Size()))];
    // On false Update goes on to MoveAlongWaypoints in the same tick; on true it returns without
    // walking.
    if (!UseOrApproach(bot, chosen, aim))
        return false;
    bot->PlayIdleAnimation();
    // The pause follows only a choice that had skills to draw from; after a plain attack without
    // candidates the next tick may choose again.
    if (!mCandidates.IsEmpty())
        mAttackDelay = 0.1f;
    return true;
}

void BotController::Update(float dt)
{
    Creature* bot = mCreature;
    // Returning before the timers are counted makes delays and order timeouts stand still while
    // the bot is locked, and likewise while it is incapacitated.
    if (bot->mMovementLock != 0.0f)
        return;
    if (bot->mIncapacitated > 0)
    {
        bot->PlayIdleAnimation();
        return;
    }

    mAttackDelay -= dt;
    mSearchDelay -= dt;
    mSupportDelay -= dt;

    // A dead bot loses its order, so it does not resume an old attack if it lives again.
    if (!bot->IsAlive())
        SetIdle();
    // Has to come before the orders, which take a missing target as the sign that the enemy is
    // lost.
    DropLostTarget();

    // An order that ends on the way hands over to the ones after it in the
    // same tick.
    if (mOrder == BOT_ATTACK)
        FollowAttackOrder();
    if (mOrder == BOT_IDLE)
        FollowIdleOrder(dt);
    if (mOrder == BOT_DEFEND && bot->mTarget.Get() == nullptr)
        FollowDefendOrder(dt);
    if (mOrder == BOT_SUPPORT)
        FollowSupportOrder(dt);
    if (mOrder == BOT_INTERACT_WITH)
        FollowInteractOrder();

    // The delay is renewed only after a skill has started; after a failed try the bot tries again
    // on the next tick.
    if (mSupportDelay < 0.0f && UseSupportSkills())
        mSupportDelay = RandomDelay();

    if (AttackTarget())
        return;
    MoveAlongWaypoints(bot, dt);
}
