/*
 * Turns two constant tables, the lesson's steps and its opponents, into an XML settings document
 * and a list of language texts, and builds a separate particle marker object in a loop. The step
 * table feeds both the XML and the texts: the XML carries only language keys, while the English
 * words go out under the same keys in the text list. Both sides get their keys from one helper, so
 * they can't drift apart. Nothing here keeps state between calls, so the functions can be called
 * in any order and give the same result each time.
 */
#include "tools/content/tutorialSet.h"

#include <cstdio>

namespace ContentTutorial
{
namespace
{
using ContentFiles::OutputFile;
using ContentFiles::TextBytes;

// One row of the lesson. The id serves twice, as the step's id in the XML and as the middle part
// of its two language keys, so it must be unique in the table and must not hold characters that
// XML would need escaped.
struct Step
{
    const char* mId;
    // "continue", "skip" or "" (the step ends by its goal).
    const char* mButton;
    // Where the box stands; null leaves the attribute out (the bottom).
    const char* mBoxPosition;
    // Title and text never enter the settings XML, so they may hold apostrophes and other
    // punctuation freely; they leave only through Texts().
    const char* mTitle;
    const char* mText;
};

// The tutorial in the order it is played. Each step's box shows its title
// (the upper, small text) and what to do (the lower, big text); the ids
// name what the server sets up for the step.
const Step kSteps[] = {
    {"welcome", "continue", "center", "Welcome to Mirelune",
     "This short lesson shows you how to move, fight, use your skills, carry a relic and take an outpost. "
     "Press Continue whenever you are ready to go on."},
    {"thisIsYourCharacter", "continue", nullptr, "This is you",
     "The pillar of light marks your character. Pillars show you where to look throughout the lesson."},
    {"movement", "continue", nullptr, "Moving",
     "Click on the ground to walk there. Walk about a little, then press Continue."},
    {"attack", "", "top", "Attacking",
     "A witch stands under the pillar of light. Click on her to attack until she falls."},
    {"attackCompleted", "continue", nullptr, "Well fought", "The witch is beaten. Press Continue."},
    {"learnAboutSkills", "continue", nullptr, "Skills",
     "Your skills are in the quick slots at the bottom of the screen. Skills cost mana or stamina and must "
     "rest a moment after each use."},
    {"useSkills", "", "top", "Using skills",
     "A reaver is coming for you. Use your skills on him until he falls. You cannot die in this lesson."},
    {"useSkillsCompleted", "continue", nullptr, "Skilfully done", "The reaver is beaten. Press Continue."},
    {"allySpawn", "continue", nullptr, "An ally",
     "A templar has come to fight beside you. Allies heal and help you in battle."},
    {"combat", "", "top", "Battle", "Two enemies are coming. Beat them both with your ally's help."},
    {"combatCompleted", "continue", nullptr, "Victory", "Both enemies are beaten. Press Continue."},
    {"relic", "continue", nullptr, "Relics",
     "A relic rests under the pillar of light, and the stone beside it is a drop point. Relics are locked "
     "until the battle unlocks them."},
    {"relicUnlock", "skip", nullptr, "Taking a relic",
     "The relic is unlocked. Click on it and stand still while you pick it up."},
    {"relicCarryAndReturn", "skip", nullptr, "Carrying a relic",
     "Carry the relic to the drop point under the pillar of light. A carried relic gives its power to "
     "everyone around it, friend or foe."},
    {"relicCaptured", "continue", nullptr, "Relic captured",
     "The relic is captured. Captured relics win a round of relic conquest. Press Continue."},
    {"outpost", "skip", nullptr, "Outposts",
     "An outpost stands under the pillar of light. Click on its stone and stand still until it is yours."},
    {"outpostConquered", "continue", nullptr, "Outpost taken",
     "The outpost is yours. Held outposts let your team return to battle there. Press Continue."},
    {"tutorialComplete", "continue", "center", "Lesson complete",
     "You know all you need to join a battle. Press Continue to return to the start."},
};

// Builds the language key of one part of a step: id "attack" with part "title" gives
// "tutorial.attack.title". Changing the pattern changes the XML references and the text list
// together.
std::string StepKey(const Step& step, const char* part)
{
    return std::string("tutorial.") + step.mId + "." + part;
}

// One creature the lesson places, written as three attributes of the root element rather than as
// an element of its own.
struct Opponent
{
    // "attackWitch" becomes attackWitchStartingPosition, attackWitchStartingRotation and
    // attackWitchSkills, so a new key here also means new attribute names for whatever reads the
    // settings.
    const char* mKey; // the settings keys' prefix
    const char* mPosition;
    float mRotation; // degrees
    // Skills its class knows, at the level the tutorial plays them.
    const char* mSkills;
};

// The tutorial is played on the Light bank of its small valley, round the
// Light camp (x 24 to 80, z -26 to -162 is open ground): the lessons of
// fighting and the outpost north of the camp, the battle and the relic
// south of it.
const Opponent kOpponents[] = {
    {"attackWitch", "50,-68", 180.0f, "ChannelLife,ChannelMana,PlagueOfWeakness"},
    {"useSkillsReaver", "40,-60", 180.0f, "FocusAttack,Gash,BoneBlades"},
    {"combatShadowblade", "44,-136", 0.0f, "PoisonedStrike,BackStab"},
    {"combatSeeker", "54,-138", 0.0f, "BerserkerFury,BrutalCombination"},
    {"combatTemplar", "40,-122", 180.0f, "Heal,DivineShield,Cure,Bash"},
};
} // namespace

// Appends the document strictly from top to bottom. The root tag stays open while the opponents
// add their attributes, and only the literal after that loop ends with its closing bracket; the
// steps and the relic then follow as child elements. Values are pasted in without escaping.
std::string SettingsXml()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                      "<!-- The tutorial: places are \"x,z\" on the ground, rotations degrees. The steps run\n"
                      "     in this order; a step with canContinue or canSkip offers that button, the\n"
                      "     others end when their goal is reached. smallText and bigText are language\n"
                      "     keys. Each opponent is given its skill list at level 12. -->\n"
                      "<tutorialSettings dropPointFileName=\"data/objects/shrineRelicDropLight.cmp\"\n"
                      "\toutpostFileName=\"data/objects/outpost.cmp\"\n"
                      "\tplayerStartingPosition=\"48,-96\" playerStartingRotation=\"0\"\n";
    for (const Opponent& opponent : kOpponents)
    {
        // snprintf cuts off whatever does not fit instead of overrunning, which would leave broken
        // XML without any error. The present rows fit well within the buffer; a much longer skill
        // list needs a larger one.
        char line[256];
        // The key is passed three times, once for each attribute. %g drops needless zeros, so
        // 180.0f is written as 180.
        snprintf(line, sizeof(line), "\t%sStartingPosition=\"%s\" %sStartingRotation=\"%g\"\n\t%sSkills=\"%s\"\n",
                 opponent.mKey, opponent.mPosition, opponent.mKey, double(opponent.mRotation), opponent.mKey,
                 opponent.mSkills);
        xml += line;
    }
    // The bracket at the end closes the root's start tag, so any further attribute must be added
    // before this point.
    xml += "\trelicPosition=\"32,-152\" dropPointPosition=\"56,-150\"\n"
           "\toutpostPosition=\"36,-40\" outpostRotation=\"0\">\n";
    // Table order becomes element order, and that is the order the lesson runs in.
    for (const Step& step : kSteps)
    {
        xml += std::string("\t<step id=\"") + step.mId + "\" smallText=\"" + StepKey(step, "title") + "\" bigText=\"" +
               StepKey(step, "text") + "\"";
        // The button is compared by content, so it must be a string and never null. Anything other
        // than the two known words, the empty string included, writes neither attribute.
        if (std::string(step.mButton) == "continue")
        {
            xml += " canContinue=\"true\"";
        }
        else if (std::string(step.mButton) == "skip")
        {
            xml += " canSkip=\"true\"";
        }
        if (step.mBoxPosition != nullptr)
        {
            xml += std::string(" boxPosition=\"") + step.mBoxPosition + "\"";
        }
        xml += " />\n";
    }
    // One fixed relic and the carrier's bonuses come after the steps, and the last line closes the
    // root element opened at the top.
    xml +=
        "\t<relic name=\"Shock Relic\" animationScriptName=\"CarryShockRelic\"\n"
        "\t\tcompoundObjectFileName=\"data/objects/relics/shock.cmp\"\n"
        "\t\tdroppedCompoundObjectFileName=\"data/objects/relics/shockDropped.cmp\"\n"
        "\t\tcapturedCompoundObjectFileName=\"data/objects/relics/shockCaptured.cmp\">\n"
        "\t\t<carrierEffect id=\"StunPulse\" pulseMinInterval=\"8\" pulseMaxInterval=\"14\" stunMinDuration=\"0.5\"\n"
        "\t\t\tstunMaxDuration=\"1\" percentStunChance=\"0.25\" range=\"6\"/>\n"
        "\t</relic>\n"
        "\t<carrierBonuses movementSpeedBonusPercent=\"-0.1\"/>\n"
        "</tutorialSettings>\n";
    return xml;
}

// Starts with the two button labels, whose keys have no "tutorial." prefix, then adds a title and
// a text for each step in table order. With 18 steps that makes 2 + 2 * 18 = 38 pairs.
std::vector<std::pair<std::string, std::string>> Texts()
{
    std::vector<std::pair<std::string, std::string>> texts = {{"continue", "Continue"}, {"skip", "Skip"}};
    for (const Step& step : kSteps)
    {
        texts.emplace_back(StepKey(step, "title"), step.mTitle);
        texts.emplace_back(StepKey(step, "text"), step.mText);
    }
    return texts;
}

// A column of light: glows stacked up from a rune on the ground. It has no
// mesh and blocks nothing.
std::string PillarObject()
{
    std::string xml = "<compoundObject name=\"Pillar of Light\">\n"
                      "  <object type=\"particleSystem\" file=\"data/particles/ground_rune.xml\" positionX=\"0\" "
                      "positionY=\"0.1\" positionZ=\"0\" />\n";
    // Five glows, 1.5 apart from a base of 0.5, stand at heights 0.5, 2, 3.5, 5 and 6.5. The
    // closing light at height 7 sits just above the last one, so changing the count or spacing
    // means moving it too.
    for (int level = 0; level < 5; ++level)
    {
        char line[200];
        snprintf(line, sizeof(line),
                 "  <object type=\"particleSystem\" file=\"data/particles/aura_glow.xml\" positionX=\"0\" "
                 "positionY=\"%g\" positionZ=\"0\" />\n",
                 double(0.5f + 1.5f * float(level)));
        xml += line;
    }
    xml += "  <object type=\"particleSystem\" file=\"data/particles/cast_light.xml\" positionX=\"0\" "
           "positionY=\"7\" positionZ=\"0\" />\n"
           "</compoundObject>\n";
    return xml;
}

// Returns only the settings and the marker. The texts are not among these files, so a caller has
// to fetch them through Texts() and write them itself.
std::vector<OutputFile> MakeAll()
{
    return {{"system/tutorialSettings.xml", TextBytes(SettingsXml())},
            {"data/objects/pillarOfLight_01.cmp", TextBytes(PillarObject())}};
}
} // namespace ContentTutorial
