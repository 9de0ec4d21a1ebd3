#include "dominationMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Far beyond the length a match should have: a match still running then is
// reported as undecided.
constexpr float kLimitSeconds = 3600.0f;

void PrintHeader()
{
    std::printf("seed  win    length    light     dark  conq  dead  Light bots | Dark bots\n");
}
} // namespace

// Even sides on the shipped level and settings, over a handful of seeds:
// each side wins some, and every match is decided, neither in a rush nor
// after an evening. A level that favours one camp, or settings that end a
// match in a couple of minutes, fail here.
TEST(DominationBalance, EvenSidesEachWinSomeMatchesOfTheLengthOfATeamGame)
{
    constexpr float kShortest = 8.0f * 60.0f;
    constexpr float kLongest = 30.0f * 60.0f;
    int wins[2] = {0, 0};
    PrintHeader();
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        const DominationMatchResult result = PlayDominationMatch(seed, kLongest);
        const std::string line = FormatDominationMatch(result);
        std::printf("%s\n", line.c_str());
        EXPECT_EQ(result.mErrors, std::vector<std::string>()) << line;
        ASSERT_FALSE(result.mWinner.empty()) << "undecided after " << kLongest << " s: " << line;
        EXPECT_GE(result.mLength, kShortest) << line;
        ++wins[result.mWinner == "Light" ? 0 : 1];
    }
    EXPECT_GT(wins[0], 0) << "Dark won every match";
    EXPECT_GT(wins[1], 0) << "Light won every match";
}

// The seeded table: every seed from MIRELUNE_DOMINATION_FIRST_SEED (1) on,
// MIRELUNE_DOMINATION_SEEDS (16) of them, with the shipped settings or those
// of the file MIRELUNE_DOMINATION_SETTINGS names. Run by hand to weigh the level and
// the mode settings: --gtest_also_run_disabled_tests
// --gtest_filter=DominationBalance.DISABLED_SeededTable
TEST(DominationBalance, DISABLED_SeededTable)
{
    const char* first = std::getenv("MIRELUNE_DOMINATION_FIRST_SEED");
    const char* count = std::getenv("MIRELUNE_DOMINATION_SEEDS");
    const uint32_t from = first != nullptr ? uint32_t(std::strtoul(first, nullptr, 10)) : 1u;
    const uint32_t seeds = count != nullptr ? uint32_t(std::strtoul(count, nullptr, 10)) : 16u;
    // A settings file to weigh instead of the shipped one.
    std::string settings;
    if (const char* path = std::getenv("MIRELUNE_DOMINATION_SETTINGS"))
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        settings = text.str();
        ASSERT_FALSE(settings.empty()) << path;
    }
    PrintHeader();
    for (uint32_t seed = from; seed < from + seeds; ++seed)
    {
        const DominationMatchResult result = PlayDominationMatch(seed, kLimitSeconds, settings);
        std::printf("%s\n", FormatDominationMatch(result).c_str());
        std::fflush(stdout);
        for (const std::string& error : result.mErrors)
            std::printf("      %s", error.c_str());
    }
}
