#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One match of the shipped Domination level between even teams: on each side
// one player who joins and stands idle at the camp, and the bots the server
// adds to fill both teams to four. Every random draw of the game runs from
// the seed, and the server ticks at a fixed step as fast as the machine
// allows, so a seed always plays the same match.
struct DominationMatchResult
{
    uint32_t mSeed = 0;
    // "Light", "Dark", or empty when the match was not over by the limit.
    std::string mWinner;
    // Game seconds from the end of the start countdown to the win (or to
    // the limit).
    float mLength = 0.0f;
    float mLightScore = 0.0f;
    float mDarkScore = 0.0f;
    uint32_t mConquests = 0;
    uint32_t mDeaths = 0;
    // The bots' classes, Light's then Dark's, in the order they joined.
    std::vector<std::string> mLightClasses;
    std::vector<std::string> mDarkClasses;
    // Error lines the program logged during the match.
    std::vector<std::string> mErrors;
};

// Plays one seed; limit is in game seconds after the start countdown. Given
// settings replace the shipped system/dominationSettings.xml.
DominationMatchResult PlayDominationMatch(uint32_t seed, float limit, const std::string& settings = {});

// One line of the seeded table: seed, winner, length (m:ss), final scores,
// conquests, deaths, the teams' classes.
std::string FormatDominationMatch(const DominationMatchResult& result);
