/*
 * Keeps one process-wide table of texts read from XML files and answers lookups from it. The first
 * lookup loads the table if nothing has yet: the configured code picks the paths, each string is
 * tidied and added, and an atomic flag then marks the table as ready. A mutex keeps loading and
 * unloading apart, but lookups read without it, so nothing may unload while another thread
 * translates.
 */
#include "app/language.h"

#include "app/settings.h"
#include "platform/storage/storage.h"
#include "util/xmlDocument.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

Language gLanguage;

namespace
{
// The table in file order; duplicates stay side by side and the first one
// wins. The index finds the first pair of a key without walking the table.
struct LanguageTable
{
    AssociativeArray<String, String> mTexts;
    std::unordered_map<std::string, unsigned> mFirst;

    void Add(const String& key, const String& text)
    {
        // The size before the add is the index the new pair gets, so this line must come first. An
        // existing key is left alone: with "ok" added at 0 and again at 5, the index stays 0.
        mFirst.emplace(std::string(key.GetText(), key.GetLength()), mTexts.Size());
        mTexts.Add(key, text);
    }

    const String* Find(const char* id) const
    {
        String key(id);
        key.ToLower();
        auto it = mFirst.find(std::string(key.GetText(), key.GetLength()));
        return it == mFirst.end() ? nullptr : &mTexts.GetValueAt(it->second);
    }

    void Clear()
    {
        mTexts.Clear();
        mFirst.clear();
    }
};

LanguageTable gLanguageTable;
std::mutex gLoadLock;
std::atomic<bool> gLoadedFlag{false};

// Accepts 1 to 16 characters. Dots and slashes are refused, so "../x" cannot lead out of the
// languages directory.
bool IsPlainCode(const char* code)
{
    if (!code || !*code || std::strlen(code) > 16)
        return false;
    for (const char* p = code; *p; ++p)
    {
        const char c = *p;
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

std::string LanguagePath(const char* code, const char* suffix)
{
    return std::string("system/languages/") + code + suffix + ".xml";
}

void LoadWithFallback(const char* suffix)
{
    std::string path = LanguagePath(Language::GetConfiguredCode(), suffix);
    if (!GetStorage()->Exists(path.c_str()))
        path = LanguagePath("en", suffix);
    Language::LoadFile(path.c_str());
}
} // namespace

const char* Language::GetConfiguredCode()
{
    // The code becomes part of a path: anything but a plain code is refused.
    return IsPlainCode(gSettings.mLanguageCode) ? gSettings.mLanguageCode : "en";
}

void Language::LoadFile(const char* path)
{
    XMLDocument document;
    if (!document.Load(path))
        return;
    XMLNodeList* strings = document.GetChildren("string");
    for (int i = 0; i < strings->Length(); ++i)
    {
        XMLNode* node = strings->Get(i);
        String text;
        // Line breaks and indentation of the XML become blanks, and the ends are trimmed below:
        // "\r\n\tHello\r\n" turns into "  Hello ", start 2 and end 7, which leaves "Hello". Runs
        // of blanks inside the text stay.
        for (const char* p = node->GetText(); *p; ++p)
        {
            if (*p == '\t' || *p == '\n')
                text.AppendChar(' ');
            else if (*p != '\r')
                text.AppendChar(*p);
        }
        unsigned start = 0;
        unsigned end = text.GetLength();
        while (start < end && text.GetText()[start] == ' ')
            ++start;
        while (end > start && text.GetText()[end - 1] == ' ')
            --end;
        text.SetToSubstring(start, end);

        String key(node->GetAttribute("id"));
        key.ToLower();
        gLanguageTable.Add(key, text);
    }
}

void Language::Load()
{
    std::lock_guard<std::mutex> lock(gLoadLock);
    // Another thread may have finished loading while this one waited for the lock.
    if (gLoadedFlag.load())
        return;
    LoadWithFallback("");
    LoadWithFallback("_skills");
    LoadWithFallback("_modes");
    gLanguage.mLoaded = true;
    // Set last, so that a thread which sees the flag also sees the filled table. Files that failed
    // to load are not tried again until Unload.
    gLoadedFlag.store(true);
}

void Language::Unload()
{
    std::lock_guard<std::mutex> lock(gLoadLock);
    gLanguageTable.Clear();
    gLanguage.mLoaded = false;
    gLoadedFlag.store(false);
}

const char* Language::Translate(const char* id)
{
    if (!gLoadedFlag.load())
        Load();
    if (!id)
        return id;
    const String* text = gLanguageTable.Find(id);
    // A found text belongs to the table, so the pointer must not be kept past Unload.
    return text ? text->GetText() : id;
}

char* Language::TranslateWithParameters(const char* id, const AssociativeArray<String, String>& parameters)
{
    if (!gLoadedFlag.load())
        Load();
    const String* text = id ? gLanguageTable.Find(id) : nullptr;
    if (!text)
        return StringDuplicate(id ? id : "");
    String result(*text);
    // Each pass works on the result of the one before, so a value that itself contains "%name%" is
    // filled in by a later parameter called name.
    for (unsigned i = 0; i < parameters.Size(); ++i)
    {
        String field("%");
        field.Append(parameters.GetKeyAt(i));
        field.AppendChar('%');
        result.Adopt(result.Replace(field.GetText(), parameters.GetValueAt(i).GetText()));
    }
    return StringDuplicate(result.GetText());
}
