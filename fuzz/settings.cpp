// Reads outside bytes as the settings files, the way a hand-edited or
// replaced settings.xml reaches the program: as the package settings, then as
// the user's with its key map. Whatever the file holds, the settings it leaves
// save to a text that reads back, and reading that text back and saving again
// gives the very same text.
#include "app/settings.h"
#include "fuzz/fuzzSupport.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <cstdint>
#include <cstring>

using FuzzSupport::Check;

namespace
{
void ReadAll(Settings& settings, XMLDocument& document, bool package)
{
    if (package)
    {
        settings.ReadPackageSettings(document);
    }
    settings.ReadUserSettings(document);
    XMLNodeList* keyMaps = document.GetChildren("keyMap");
    if (keyMaps->Length() > 0)
    {
        settings.ReadKeyMap(*keyMaps->Get(0));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10))
    {
        return 0;
    }
    XMLDocument document;
    if (!document.ParseText(reinterpret_cast<const char*>(data), size))
    {
        return 0;
    }
    Settings settings;
    ReadAll(settings, document, true);
    settings.SetMasterServerAddress(document.GetAttribute("masterServer"));
    String saved;
    settings.BuildSaveText(saved);

    XMLDocument again;
    Check(again.ParseText(saved.GetText()));
    Settings reread;
    ReadAll(reread, again, false);
    String savedAgain;
    reread.BuildSaveText(savedAgain);
    Check(std::strcmp(saved.GetText(), savedAgain.GetText()) == 0);
    return 0;
}
