#include "tools/content/localCharacterSet.h"

#include <string>

namespace ContentLocalCharacters
{
namespace
{
struct LocalCharacter
{
    // Also the file's name in lower case. The offline account numbers its
    // characters by the folder's listing, so the names run in the order the
    // carousel shows them.
    const char* name;
    const char* className;
    // The class's first skills, each at level 1: enough to fight bots with.
    const char* skills[2];
};

const LocalCharacter kCharacters[] = {
    {"Aldwin", "Templar", {"BlessedStrike", "Heal"}},     {"Brisa", "Reaver", {"Gash", "Flurry"}},
    {"Corvan", "Seeker", {"Bullrush", "Taunt"}},          {"Dessa", "Shadowblade", {"BackStab", "DaggerStrike"}},
    {"Elsbeth", "Witch", {"ChannelLife", "CursedEarth"}}, {"Fionn", "Prowler", {"AimedShot", "Multishot"}},
};

std::string Lowered(const char* text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}
} // namespace

std::vector<OutputFile> MakeAll()
{
    std::vector<OutputFile> files;
    for (const LocalCharacter& character : kCharacters)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<character name=\"" +
                          std::string(character.name) + "\" className=\"" + character.className +
                          "\" experience=\"0\" rating=\"1500\">\n";
        for (const char* skill : character.skills)
            xml += "\t<skill id=\"" + std::string(skill) + "\" level=\"1\" />\n";
        xml += "</character>\n";
        files.push_back(
            OutputFile{"localCharacters/" + Lowered(character.name) + ".xml", ContentFiles::TextBytes(xml)});
    }
    return files;
}
} // namespace ContentLocalCharacters
