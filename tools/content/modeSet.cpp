#include "tools/content/modeSet.h"

#include "tools/content/tutorialSet.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace ContentModes
{
namespace
{
using ContentFiles::OutputFile;
using ContentFiles::TextBytes;

// Three rounds of three minutes; a player who comes in after the first
// half minute waits for the next round.
std::string DeathmatchSettings()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!-- Deathmatch: round length, pause between rounds and the time after\n"
           "     which joining players wait for the next round, in seconds. -->\n"
           "<deathmatchSettings roundTimeLimit=\"180\" roundRestartTime=\"10\" instantJoinTime=\"30\"\n"
           "\tnumberOfRounds=\"3\" />\n";
}

struct Blessing
{
    const char* mGod;
    const char* mAttribute;
    // The bonus at levels 1, 2 and 3.
    float mValues[3];
};

// Each god favours one side of a fighter: Oshtar the blow, Thamra the
// body, Vulmek the feet and Sel Aurin the mind. The bonus grows with every
// level, a little less each time.
const Blessing kBlessings[] = {
    {"Oshtar", "attackRatingBonusPercent", {6, 11, 15}},
    {"Thamra", "healthBonusPercent", {6, 11, 15}},
    {"Vulmek", "movementSpeedBonusPercent", {4, 7, 10}},
    {"Sel Aurin", "manaRegenerationBonusPercent", {10, 18, 25}},
};

// The starting score sets a match's length. The drain grows steeply with the
// outposts held (one to six: 1, 2, 4, 32, 64, 128 points a second), and a
// side that holds four or more mostly goes on to hold them all; the score is
// about nine minutes of the full drain, so that a match between even sides
// lasts 10 to 15 minutes.
std::string DominationSettings()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- Domination: times in seconds, scores in points. An outpost is taken\n"
                      "     in spawnGroupConquestTime; every held outpost drains the other\n"
                      "     team's score, and the gods' outposts bless their holders in three\n"
                      "     levels the longer they are held. -->\n"
                      "<dominationSettings spawnGroupConquestTime=\"6\" inactivityKickTime=\"240\"\n"
                      "\tinitialScore=\"70000\" roundTimeLimit=\"1200\" respawnTime=\"8\" startTime=\"15\"\n"
                      "\tblessingLevel1Time=\"20\" blessingLevel2Time=\"60\" blessingLevel3Time=\"120\"\n"
                      "\tcompleteDominationTime=\"60\" pauseTime=\"10\" nextLevelDueToInactivityTime=\"300\">\n";
    for (const Blessing& blessing : kBlessings)
    {
        xml += std::string("\t<blessing godId=\"") + blessing.mGod + "\">\n";
        for (float value : blessing.mValues)
        {
            char line[160];
            snprintf(line, sizeof(line), "\t\t<level %s=\"%g\" />\n", blessing.mAttribute, double(value));
            xml += line;
        }
        xml += "\t</blessing>\n";
    }
    xml += "</dominationSettings>\n";
    return xml;
}

struct Text
{
    const char* mId;
    const char* mText;
};

// What the modes announce; %name% stands for a parameter of the message.
const Text kTexts[] = {
    {"game.died", "%died% died."},
    // What a local practice game's server tells its player when the game ends.
    {"practiceOver", "The practice game is over."},
    {"game.killed", "%killed% was killed by %killer%."},
    {"game.killedUsing", "%killed% was killed by %killer% using %using%."},
    {"game.killingSpreeEnded", "%killer% ended the killing spree of %killed%."},
    {"game.killingSpree", "%killer% is on a killing spree!"},
    {"game.dominating", "%killer% is dominating!"},
    {"game.DoubleKill", "%killer% scored a double kill!"},
    {"game.MultiKill", "%killer% scored a multi kill!"},
    {"game.revived", "%revived% was revived by %by%."},
    {"game.conqueredLight", "%by% took %what% for the Light."},
    {"game.conqueredDark", "%by% took %what% for the Dark."},
    {"game.objectInUse", "Someone else is using that already."},
    {"game.noInteractInvisible", "You cannot do that while you are unseen."},
    {"game.kickedInactivity", "You were removed from the game for standing idle too long."},
    {"domination.winLight", "The Light dominates the field!"},
    {"domination.winDark", "The Dark dominates the field!"},
    {"domination.start", "The battle begins in"},
    {"domination.restart", "The next battle begins in"},
    {"core.respawn", "You return in"},
    {"lobby.okToStart", "Ready to start"},
    {"lobby.start", "The game starts in"},
    {"dm.nextRound", "The next round starts in"},
    {"dm.nextGame", "The next game starts in"},
};

std::string ModeTexts()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- English texts of the game modes. Ids are matched without regard to case. -->\n"
                      "<language code=\"en\">\n";
    for (const Text& text : kTexts)
    {
        xml += std::string("\t<string id=\"") + text.mId + "\">" + text.mText + "</string>\n";
    }
    for (const auto& [id, text] : ContentTutorial::Texts())
    {
        xml += "\t<string id=\"" + id + "\">" + text + "</string>\n";
    }
    xml += "</language>\n";
    return xml;
}
struct Script
{
    const char* mName; // the script's name on every creature, and its file
    const char* mWhat;
    const char* mEvents;
    // False for a script that lasts until it is stopped.
    bool mEnds = true;
};

// What the modes play on their fighters: the spawn and its protection, the
// ends of rounds and games, the time left and the streaks of kills. Every creature gets
// them, beasts too, so they show particles only: no animation or sound that
// a beast lacks.
const Script kScripts[] = {
    {"OnSpawn", "Coming into the fight: a rune flares at the feet.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/ground_rune.xml\"/>\n"},
    {"DeathmatchRoundWinner", "A round won: a burst of light.",
     "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"DeathmatchRoundLoser", "A round lost: a dark blow falls.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_dark.xml\"/>\n"},
    {"DeathmatchWinner", "The game won: light bursts and pours down.",
     "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"
     "\t<event time=\"0.6\" type=\"particleSystem\" name=\"data/particles/heal.xml\"/>\n"},
    {"DeathmatchLoser", "The game lost: a dark blow falls.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_dark.xml\"/>\n"},
    {"RelicConquestWinner", "A battle won: light bursts and pours down.",
     "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"
     "\t<event time=\"0.6\" type=\"particleSystem\" name=\"data/particles/heal.xml\"/>\n"},
    {"RelicConquestLoser", "A battle lost: a dark blow falls.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_dark.xml\"/>\n"},
    {"KillingSpree", "Five in a row: a glow rises round the killer.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"},
    {"Dominating", "Ten in a row: a dark glow and a burst round the killer.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"
     "\t<event time=\"0.2\" type=\"particleSystem\" name=\"data/particles/cast_dark.xml\"/>\n"},
    {"DoubleKill", "Two quick kills: a flash of light.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_light.xml\"/>\n"},
    {"MultiKill", "Three or more quick kills: a flash and a glow.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/impact_light.xml\"/>\n"
     "\t<event time=\"0.15\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n"},
    {"Domination", "Arriving on the field of the outposts: a rune at the feet.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/ground_rune.xml\"/>\n"},
    {"SpawnPointConquest", "Taking an outpost: light gathers.",
     "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"OnTimeRemains10", "Ten minutes of the battle left: light gathers.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"OnTimeRemains5", "Five minutes of the battle left: light gathers.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"},
    {"OnTimeRemains1", "One minute of the battle left: light gathers and flashes.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/cast_light.xml\"/>\n"
     "\t<event time=\"0.3\" type=\"particleSystem\" name=\"data/particles/impact_light.xml\"/>\n"},
    // Played for as long as the creature cannot be harmed (the spawn
    // protection, among others): it never ends by itself, and stopping it
    // when the protection ends lets the halo fade.
    {"Invulnerable", "Unharmable: a pale halo shimmers round the creature until the protection ends.",
     "\t<event time=\"0\" type=\"particleSystem\" name=\"data/particles/aura_glow.xml\"/>\n", false},
};

std::string ScriptText(const Script& script)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Made by makeModes. ") + script.mWhat +
           " -->\n<animationScript" + (script.mEnds ? "" : " loop=\"0\"") + ">\n" + script.mEvents +
           "</animationScript>\n";
}
} // namespace

std::string ScriptPath(const char* name)
{
    std::string file = name;
    file[0] = char(std::tolower(static_cast<unsigned char>(file[0])));
    return "data/animationScripts/modes/" + file + ".xml";
}

std::vector<const char*> ScriptNames()
{
    std::vector<const char*> names;
    for (const Script& script : kScripts)
    {
        names.push_back(script.mName);
    }
    return names;
}

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files = {{"system/deathmatchSettings.xml", TextBytes(DeathmatchSettings())},
                                     {"system/dominationSettings.xml", TextBytes(DominationSettings())},
                                     {"system/languages/en_modes.xml", TextBytes(ModeTexts())}};
    for (const Script& script : kScripts)
    {
        files.push_back({ScriptPath(script.mName), TextBytes(ScriptText(script))});
    }
    for (OutputFile& file : ContentTutorial::MakeAll())
    {
        files.push_back(std::move(file));
    }
    return files;
}
} // namespace ContentModes
