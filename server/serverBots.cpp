/*
 * Fills and evens the Light and Dark teams with bots while humans play, and adds single bots on a
 * chat command. BalanceBots counts both teams and then adds or removes at most one bot per step,
 * with mBotTimer spacing the steps. Both ways of adding pick a description from the bot document
 * and build it through CreateBotCreature, which leaves entering the world and the announcement to
 * its caller. Balancing bots are held in mBots until RemoveBalancingBot takes them out, whereas
 * chat bots are counted in their team but not held there.
 */
#include "server/server.h"

#include "creatures/bonusModifier.h"
#include "creatures/controllerFactory.h"
#include "creatures/creature.h"
#include "creatures/creatureController.h"
#include "creatures/team.h"
#include "masterserver/characterSummary.h"
#include "server/characterApplication.h"
#include "server/gameModeSupport.h"
#include "server/packetType.h"
#include "util/log.h"
#include "util/random.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/gameMode.h"
#include "world/world.h"

#include <cstring>

namespace
{
// Seconds between two balancing steps.
constexpr float kBotInterval = 0.5f;
// The classes a balancing bot may play, in the order they are weighed.
const char* const kBotClasses[] = {"Templar", "Reaver", "Seeker", "Shadowblade", "Witch"};
// The chat command looks for the last of these names in its line.
const char* const kChatBotClasses[] = {"Templar", "Witch", "Shadowblade", "Seeker", "Reaver"};
// A handicap is a share of the bot's health and damage taken away; beyond
// 100 the bot would be left with less than nothing.
constexpr unsigned kMaxHandicap = 100;

struct TeamCounts
{
    unsigned humans = 0;
    unsigned bots = 0;
    unsigned All() const { return humans + bots; }
};

// Living here means not removed: a dead creature that is still a team member counts. Members that
// are neither player nor bot are left out, and one with both flags counts as human.
TeamCounts CountLiving(World* world, const char* name)
{
    TeamCounts counts;
    for (Creature* member : world->GetTeam(name)->GetMembers())
    {
        if (member->mRemovedTime != -1.0f)
        {
            continue;
        }
        if (member->mIsPlayer)
        {
            ++counts.humans;
        }
        else if (member->mIsBot)
        {
            ++counts.bots;
        }
    }
    return counts;
}

// An unsigned range whose two ends are 0 allows everything; an upper end
// of 0 is open.
bool InRange(int value, int low, int high)
{
    // All three values are compared as unsigned, so a negative one acts as a very large number.
    // With low 1000 and high 0, a value of 1200 passes and 900 does not.
    const unsigned v = unsigned(value);
    const unsigned lo = unsigned(low);
    const unsigned hi = unsigned(high);
    if (lo == 0 && hi == 0)
    {
        return true;
    }
    return v >= lo && (hi == 0 || v <= hi);
}

// One of n by the game's usual draw.
int DrawIndex(int n)
{
    // For n = 3 the divisor is 10923, so draws from 0 to 32767 give 0, 1 or 2 and never 3. An n of
    // 0 would divide by zero, hence the callers' test for an empty list.
    return Rand15() / (32767 / n + 1);
}
} // namespace

bool Server::LoadBotDocument(XMLDocument& document)
{
    if (!document.Load(kBotsFile))
    {
        LogError("Failed to load the bot descriptions %s", kBotsFile);
        return false;
    }
    return true;
}

// Returns a creature holding one reference that the caller must keep or release, or null after
// logging the reason. It is not yet in the world or in mBots, and mCharacterId is left to the
// caller.
Creature* Server::CreateBotCreature(XMLNode* bot, const char* team, bool forceRating)
{
    const char* className = bot->GetAttribute("className");
    // The class becomes a file name: only the character classes are one.
    if (mWorld == nullptr || className == nullptr || !IsKnownCharacterClass(className))
    {
        LogError("Bot description with an unknown class refused");
        return nullptr;
    }
    String path("data/creatures/");
    path.Append(className);
    path.Append(".xml");
    Creature* creature = new Creature(mWorld);
    if (!creature->Load(path.GetText()))
    {
        LogError("Failed to load creature for bot: %s", path.GetText());
        creature->Release();
        return nullptr;
    }
    creature->SetTeam(mWorld->GetTeam(team));
    CharacterSummary summary;
    summary.FromXml(bot);
    if (forceRating)
    {
        // Overrides whatever rating the description carries; the range test in AddBalancingBot
        // looks at the description's own rating before this.
        summary.mRating = 1000;
    }
    ApplyCharacterToCreature(summary, creature);
    creature->SetRotation(0.0f);
    creature->SetPosition(Vector3(0, 0, 0));
    creature->mDestination = Vector3(0, 0, 0);
    creature->mHasDestination = true;
    creature->Update(0.0f);
    // The old controller is owned through a plain pointer, so it has to be deleted before the
    // pointer is overwritten or it would leak.
    delete creature->mController;
    creature->mController = CreateController("Experimental", creature);
    creature->mIsBot = true;
    return creature;
}

void Server::BalanceBots()
{
    if (mUseBotsUpTo == 0 || mWorld == nullptr)
    {
        return;
    }
    // The timer is set again only when a bot is added or removed, or an addition is tried. While
    // the teams are balanced it stays at or below zero and the counting runs on every call.
    mBotTimer -= mWorld->mTimeStep;
    if (mBotTimer > 0.0f)
    {
        return;
    }
    const TeamCounts light = CountLiving(mWorld, "Light");
    const TeamCounts dark = CountLiving(mWorld, "Dark");
    const unsigned humans = light.humans + dark.humans;
    const unsigned bots = light.bots + dark.bots;
    const unsigned all = light.All() + dark.All();
    // Without humans the bots leave one per step. They also make room once humans exceed
    // mMaxPlayers.
    if (humans == 0 || (humans > mMaxPlayers && bots > 0))
    {
        RemoveBalancingBot();
    }
    else if (all < mUseBotsUpTo)
    {
        AddBalancingBot();
    }
    else if (light.All() == dark.All())
    {
        // Balanced and full.
    }
    else if (light.All() < dark.All() && dark.bots > 0)
    {
        // The larger team gives up a bot before the smaller one gains any. With mUseBotsUpTo at 6,
        // Light 2 and Dark 4, Dark drops to 3; the total of 5 is then below 6, so the next step
        // adds one to Light and ends at 3 against 3.
        RemoveBalancingBot();
    }
    else if (dark.All() < light.All() && light.bots > 0)
    {
        RemoveBalancingBot();
    }
    else if (humans <= mMaxPlayers)
    {
        // The larger team has no bots to give, so the smaller one is filled up even beyond
        // mUseBotsUpTo: 4 humans against 2 grow to 4 against 4.
        AddBalancingBot();
    }
}

bool Server::RemoveBalancingBot()
{
    const TeamCounts light = CountLiving(mWorld, "Light");
    const TeamCounts dark = CountLiving(mWorld, "Dark");
    // Equal teams select Dark.
    Team* team = mWorld->GetTeam(light.All() > dark.All() ? "Light" : "Dark");
    Creature* bot = nullptr;
    for (Creature* candidate : mBots)
    {
        // Only bots in mBots can be chosen, so one added by chat is never removed here.
        if (candidate->mTeam == team && candidate->mRemovedTime == -1.0f)
        {
            bot = candidate;
            break;
        }
    }
    if (bot == nullptr)
    {
        return false;
    }
    SendDestroyCreature(nullptr, bot);
    if (mWorld->mGameMode != nullptr)
    {
        mWorld->mGameMode->OnPlayerLeave(bot);
    }
    // The name is a player's own text: its bars and percent signs would end
    // the parameter or the key early.
    String text("%game.leave|name=");
    AppendNameParameter(text, bot);
    text.Append("%");
    BroadcastMessage(0xFFFFFFFF, text.GetText());
    bot->Die();
    // From here on CountLiving skips the bot, even if it is still listed in its team.
    bot->mRemovedTime = float(mWorld->mTime);
    mBots.Remove(bot);
    // Gives up the reference that mBots stood for. The bot may be destroyed by this, so every use
    // of it has to come earlier.
    bot->Release();
    mBotTimer = kBotInterval;
    return true;
}

bool Server::AddBalancingBot()
{
    // Set before anything can fail, so a failed attempt also waits the full interval instead of
    // loading the document again on the next call.
    mBotTimer = kBotInterval;
    const TeamCounts light = CountLiving(mWorld, "Light");
    const TeamCounts dark = CountLiving(mWorld, "Dark");
    const char* team = nullptr;
    if (light.All() == dark.All())
    {
        const float lightStrength = GetTeamStrength("Light", nullptr);
        const float darkStrength = GetTeamStrength("Dark", nullptr);
        if (lightStrength < darkStrength)
        {
            team = "Light";
        }
        else if (darkStrength < lightStrength)
        {
            team = "Dark";
        }
        else
        {
            // The division gives 0 or 1, each for half of the draws.
            team = Rand15() / 16384 == 1 ? "Light" : "Dark";
        }
    }
    else
    {
        team = light.All() < dark.All() ? "Light" : "Dark";
    }

    // The class least present in the team, ties mostly to the earlier one.
    const char* className = nullptr;
    float best = 1000000000.0f;
    for (const char* candidate : kBotClasses)
    {
        const float strength = GetTeamStrength(team, candidate);
        // A tie replaces the earlier class about one time in five. If all five are equal, Templar
        // survives four such draws with a chance of about 0.41, while Witch, drawn last, gets
        // about 0.2.
        if (strength < best || (strength == best && float(Rand15()) / 32768.0f < 0.2f))
        {
            best = strength;
            className = candidate;
        }
    }
    if (className == nullptr)
    {
        return false;
    }

    XMLDocument document;
    if (!LoadBotDocument(document))
    {
        return false;
    }
    XMLNodeList* elements = document.GetChildren("bot");
    // These pointers refer to nodes of the document above, which must therefore stay alive until
    // the bot has been created.
    Array<XMLNode*> candidates;
    for (int i = 0; i < elements->Length(); ++i)
    {
        XMLNode* element = elements->Get(i);
        const char* elementClass = element->GetAttribute("className");
        if (elementClass == nullptr || strcmp(elementClass, className) != 0)
        {
            continue;
        }
        const int id = element->GetAttributeInt("id");
        bool inGame = false;
        for (Creature* bot : mBots)
        {
            // Keeps one description from playing twice among the balancing bots. It relies on
            // mCharacterId being set from the same id after creation.
            inGame = inGame || bot->mCharacterId == id;
        }
        // A description without a rating is weighed as 1000.
        const int rating = element->AttributeExists("rating") ? element->GetAttributeInt("rating") : 1000;
        if (inGame || !InRange(element->GetAttributeInt("experience"), mMinExperience, mMaxExperience) ||
            !InRange(rating, mMinRating, mMaxRating))
        {
            continue;
        }
        candidates.Add(element);
    }
    if (candidates.IsEmpty())
    {
        return false;
    }
    XMLNode* chosen = candidates[unsigned(DrawIndex(int(candidates.Size())))];
    Creature* bot = CreateBotCreature(chosen, team, true);
    if (bot == nullptr)
    {
        return false;
    }
    bot->mCharacterId = chosen->GetAttributeInt("id");
    if (mBotHandicap != 0)
    {
        // A negative setting becomes a huge unsigned number and so ends at the limit as well.
        unsigned handicap = unsigned(mBotHandicap);
        if (handicap > kMaxHandicap)
        {
            LogWarning("Bot handicap %u limited to %u", handicap, kMaxHandicap);
            handicap = kMaxHandicap;
        }
        // Half of the handicap goes into each bonus: 50 gives -0.25 and the limit of 100 gives
        // -0.5.
        const float share = -(float(handicap) * 0.01f) * 0.5f;
        GenericBonusModifier* modifier = new GenericBonusModifier();
        modifier->mHealthBonusPercent = share;
        modifier->mDamageBonusPoisonPercent = share;
        modifier->mDamageBonusColdPercent = share;
        modifier->mDamageBonusFirePercent = share;
        modifier->mDamageBonusMagicPercent = share;
        modifier->mDamageBonusLightningPercent = share;
        modifier->mDamageBonusPhysicalPercent = share;
        bot->AddBonusModifier(modifier);
        modifier->Release();
    }
    mWorld->AddObject(bot);
    SendCreateCreature(nullptr, bot);
    if (mWorld->mGameMode != nullptr)
    {
        mWorld->mGameMode->OnPlayerJoin(bot);
    }
    // The reference the creature was made with stays with mBots.
    mBots.Add(bot);
    StartPacket(PACKET_PLAYER_JOINED);
    mSendPacket.WriteUInt32(bot->mWorldId.GetValue());
    mSendPacket.WriteString(bot->mName != nullptr ? bot->mName : "");
    Broadcast(&mSendPacket);
    return true;
}

// Returns false when there is no world, no document or no matching description. Unlike balancing,
// it applies no experience or rating range, does not check for a description already in play, and
// keeps the description's own rating.
bool Server::AddBotFromChatLine(const char* line)
{
    if (mWorld == nullptr)
    {
        return false;
    }
    const char* className = nullptr;
    for (const char* candidate : kChatBotClasses)
    {
        // The match is a case-sensitive search anywhere in the line. The loop does not stop at a
        // hit, so a line with both Templar and Reaver yields Reaver.
        if (strstr(line, candidate) != nullptr)
        {
            className = candidate;
        }
    }
    const char* team = nullptr;
    // Light wins if the line names both teams.
    if (strstr(line, "Light") != nullptr)
    {
        team = "Light";
    }
    else if (strstr(line, "Dark") != nullptr)
    {
        team = "Dark";
    }
    else
    {
        team = Rand15() / 16384 == 1 ? "Light" : "Dark";
    }

    XMLDocument document;
    if (!LoadBotDocument(document))
    {
        return false;
    }
    XMLNodeList* elements = document.GetChildren("bot");
    Array<XMLNode*> candidates;
    for (int i = 0; i < elements->Length(); ++i)
    {
        XMLNode* element = elements->Get(i);
        const char* elementClass = element->GetAttribute("className");
        // With no class in the line, every description is a candidate.
        if (className == nullptr || (elementClass != nullptr && strcmp(elementClass, className) == 0))
        {
            candidates.Add(element);
        }
    }
    if (candidates.IsEmpty())
    {
        return false;
    }
    Creature* bot = CreateBotCreature(candidates[unsigned(DrawIndex(int(candidates.Size())))], team, false);
    if (bot == nullptr)
    {
        // A bot was found; only its creature failed, which the log tells.
        return true;
    }
    mWorld->AddObject(bot);
    SendCreateCreature(nullptr, bot);
    if (mWorld->mGameMode != nullptr)
    {
        mWorld->mGameMode->OnPlayerJoin(bot);
    }
    // This bot is not kept in mBots, so the creation reference is given up here. BalanceBots still
    // counts it in its team.
    bot->Release();
    return true;
}
