#pragma once

// The translation table: every text the program shows is a key of it, and
// Language turns keys into texts of the configured language. The table comes
// from system/languages/<code>.xml and <code>_skills.xml of the languageCode
// setting, each file falling back to English on its own. Keys are stored and
// looked up lower-cased; an unknown key translates to itself.
//
// Load runs at start-up, on the UI thread, before any server thread can
// start; after that the table is only read, so every thread may translate.

#include "util/associativeArray.h"
#include "util/string.h"

class Language
{
public:
    // The table's text of the lower-cased id, or the id itself (the same
    // pointer) when the table lacks it. Loads the table first if needed.
    static const char* Translate(const char* id);
    // A new heap text (delete[] it): the translation with every "%name%"
    // replaced by that parameter's value, for each parameter in order; a copy
    // of the id when the table lacks it.
    static char* TranslateWithParameters(const char* id, const AssociativeArray<String, String>& parameters);
    // Reads the two files once.
    static void Load();
    // Appends the string elements of one file to the table.
    static void LoadFile(const char* path);
    // Empties the table so that the next translation loads it again (after
    // the language setting changed, and in tests).
    static void Unload();
    // The language code whose files are read: the setting when it is a plain
    // code (letters, digits, '-' or '_'), else "en".
    static const char* GetConfiguredCode();

    bool mLoaded = false;
};

extern Language gLanguage;
