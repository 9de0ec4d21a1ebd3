// Reads outside bytes as a language file, the way a mod's or a hand-edited
// translation reaches the program, as the main table over a skills table of
// our own. Every id of the file translates to a text, with parameters filled
// in, and an id the table lacks translates to itself.
#include "app/language.h"
#include "fuzz/fuzzSupport.h"
#include "util/associativeArray.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

using FuzzSupport::Check;

namespace
{
bool MakeScratchFolder()
{
    if (!FuzzSupport::EnterScratchFolder("language"))
    {
        return false;
    }
    std::filesystem::create_directories("system/languages");
    const char* skills = "<language code=\"en\"><string id=\"skill.fireball\">Fireball of %caster%</string>"
                         "<string id=\"skill.heal\">Heal</string></language>";
    return FuzzSupport::WriteFile("system/languages/en_skills.xml", reinterpret_cast<const uint8_t*>(skills),
                                  std::strlen(skills));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = MakeScratchFolder();
    if (!ready || size > (64u << 10) || !FuzzSupport::WriteFile("system/languages/en.xml", data, size))
    {
        return 0;
    }
    Language::Unload();
    AssociativeArray<String, String> parameters;
    parameters.Add(String("name"), String("Ada %caster%"));
    parameters.Add(String("caster"), String("the witch"));
    parameters.Add(String("count"), String("%"));

    const char* missing = "no.such.id.in.any.table";
    Check(Language::Translate(missing) == missing);
    XMLDocument document;
    if (document.ParseText(reinterpret_cast<const char*>(data), size))
    {
        XMLNodeList* strings = document.GetChildren("string");
        for (int i = 0; i < strings->Length() && i < 64; ++i)
        {
            const char* id = strings->Get(i)->GetAttribute("id");
            Check(Language::Translate(id) != nullptr);
            char* text = Language::TranslateWithParameters(id, parameters);
            Check(text != nullptr);
            delete[] text;
        }
    }
    Language::Unload();
    return 0;
}
