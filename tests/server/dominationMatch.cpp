/*
 * Plays one seeded match from loading to its end and boils it down to a result that can be printed
 * as a table row. The server must be seeded, given its settings and loaded in that order before
 * the two players join. The match is then ticked until the mode stops running or the limit is
 * reached. Scores and the bots' teams are read from the live mode and server, while conquests and
 * deaths are counted in the event log once it is closed.
 */
#include "dominationMatch.h"

#include "modeServer.h"

#include "creatures/creature.h"
#include "creatures/team.h"
#include "server/domination.h"
#include "util/random.h"

#include <cstdio>
#include <filesystem>

namespace
{
constexpr float kTick = 0.1f;

// The search resumes one character past each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const char* what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// "data/creatures/templar.xml" gives "templar".
std::string ClassOf(const Creature* creature)
{
    return creature->mFileName != nullptr ? std::filesystem::path(creature->mFileName).stem().string() : "?";
}
} // namespace

DominationMatchResult PlayDominationMatch(uint32_t seed, float limit, const std::string& settings)
{
    DominationMatchResult result;
    result.mSeed = seed;
    // Seeding comes before the server is built, so that numbers drawn while it is set up and
    // loaded follow from the seed as well.
    SeedRand15(seed);
    ModeServer server;
    if (!settings.empty())
        server.WriteSystemFile("dominationSettings.xml", settings);
    if (!server.Load("crossing"))
    {
        result.mErrors.push_back("the level did not load");
        return result;
    }
    Domination* mode = dynamic_cast<Domination*>(server.Mode());
    if (mode == nullptr || !mode->mRunning)
    {
        result.mErrors.push_back("the level has no running Domination");
        return result;
    }
    // The server fills both teams from its bot descriptions once the start
    // countdown is over: three bots beside each player.
    server.mServer.mUseBotsUpTo = 8;
    if (server.JoinPlayer("Light", "Aldric") == nullptr || server.JoinPlayer("Dark", "Brenna") == nullptr)
    {
        result.mErrors.push_back("a player did not join");
        return result;
    }
    bool started = false;
    float run = 0.0f;
    while (mode->mRunning && run < limit && server.Tick(kTick))
    {
        // The mode's timer reads exactly -1 once the countdown is over. The flag then stays set,
        // and the tick that ended the countdown already counts towards run. The limit does not
        // bound the countdown itself.
        started = started || mode->mStartTimer == -1.0f;
        if (started)
            run += kTick;
    }
    result.mLength = run;
    result.mLightScore = mode->mLight.mScore;
    result.mDarkScore = mode->mDark.mScore;
    // A match stopped by the limit leaves the winner empty, which callers read as undecided.
    if (!mode->mRunning)
        result.mWinner = mode->mLight.mScore >= mode->mDark.mScore ? "Light" : "Dark";
    for (Creature* bot : server.mServer.mBots)
    {
        (std::string(bot->mTeam != nullptr ? bot->mTeam->GetName() : "") == "Light" ? result.mLightClasses
                                                                                    : result.mDarkClasses)
            .push_back(ClassOf(bot));
    }
    const std::string log = server.StopAndReadLog();
    result.mConquests = uint32_t(CountOf(log, "type=\"conquerSpawnPoint\""));
    result.mDeaths = uint32_t(CountOf(log, "type=\"playerDeath\""));
    result.mErrors = ModeServer::ErrorLines();
    return result;
}

std::string FormatDominationMatch(const DominationMatchResult& result)
{
    std::string light;
    std::string dark;
    for (const std::string& name : result.mLightClasses)
        light += (light.empty() ? "" : ",") + name;
    for (const std::string& name : result.mDarkClasses)
        dark += (dark.empty() ? "" : ",") + name;
    char line[512];
    // 754.6 seconds print as 12:34, the fraction being cut off. A row too long for the buffer is
    // cut short, not written past its end.
    std::snprintf(line, sizeof line, "%4u  %-5s  %2d:%02d  %7.0f  %7.0f  %4u  %4u  %s | %s", unsigned(result.mSeed),
                  result.mWinner.empty() ? "-" : result.mWinner.c_str(), int(result.mLength) / 60,
                  int(result.mLength) % 60, result.mLightScore, result.mDarkScore, unsigned(result.mConquests),
                  unsigned(result.mDeaths), light.c_str(), dark.c_str());
    return line;
}
