/*
 * Prepares everything a crash report needs while the program is healthy, then writes the dump from
 * the crash handler. The constructor builds the texts and the command before it installs the
 * handler; the two setters may replace the command and the message later. On a crash the filter
 * writes the dump, prints the message and starts the command, in that order. All state is static,
 * because the handler is a plain function without an object, so one instance may exist at a time.
 */
#include "app/miniDump.h"

#include "platform/crash/crashHandler.h"
#include "platform/system/process.h"
#include "util/string.h"

#include <cassert>
#include <string>
#include <vector>

// Constant initialisation makes these null before any constructor runs, so a global MiniDump in
// another source file can fill them without their being reset afterwards.
char* MiniDump::mAppName = nullptr;
char* MiniDump::mPostCrashCommand = nullptr;
char* MiniDump::mDumpWrittenText = nullptr;
char* MiniDump::mDumpPath = nullptr;
char* MiniDump::mDumpTitle = nullptr;
CrashCommand* MiniDump::mCommand = nullptr;

namespace
{
std::string Lower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// "-password" (in any case, also "-password=...") and anything naming a
// session key are secrets; given as a switch of their own, the next word is
// their value.
bool IsSecret(const std::string& argument, bool& valueFollows)
{
    std::string lower = Lower(argument);
    bool secret = lower.rfind("-password", 0) == 0 || lower.find("sessionkey") != std::string::npos;
    // "-password" takes the next word with it; "-password=abc" carries its own value, and a word
    // without a leading dash stands alone.
    valueFollows = secret && lower[0] == '-' && lower.find('=') == std::string::npos;
    return secret;
}

// The report of a failure a crashing program can still give: one line on
// the error output, headed by the program's name as a message box would be.
void Report(const CrashText& text)
{
    WriteCrashText(text.GetText());
    WriteCrashText("\n");
}
} // namespace

MiniDump::MiniDump(const char* appName, const char* postCrashCommand)
{
    assert(mAppName == nullptr && "m_szAppName==NULL");
    mAppName = StringDuplicate(appName != nullptr ? appName : "");
    std::string path = std::string(mAppName) + ".dmp";
    mDumpPath = StringDuplicate(path.c_str());
    std::string title = std::string(mAppName) + " crash dump";
    mDumpTitle = StringDuplicate(title.c_str());
    SetPostCrashCommand(postCrashCommand);
    // Installed last, so that the filter finds the path, title and command complete.
    InstallCrashHandler(&MiniDump::TopLevelFilter);
}

MiniDump::~MiniDump()
{
    // The handler goes first; a crash during the deletes below would otherwise make the filter
    // read freed texts.
    RemoveCrashHandler();
    delete[] mAppName;
    delete[] mDumpPath;
    delete[] mDumpTitle;
    mAppName = mDumpPath = mDumpTitle = nullptr;
    SetPostCrashCommand(nullptr);
    SetDumpWrittenText(nullptr);
}

// Stores the command without its secrets: "tool -a -password abc -b" is kept as "tool -a -b". A
// command with no words clears the stored one.
void MiniDump::SetPostCrashCommand(const char* command)
{
    std::vector<std::string> words = SplitCommandLine(command);
    std::vector<std::string> kept;
    for (size_t i = 0; i < words.size(); ++i)
    {
        bool valueFollows = false;
        // The first word is the program itself.
        if (i > 0 && IsSecret(words[i], valueFollows))
        {
            if (valueFollows)
                ++i;
            continue;
        }
        kept.push_back(words[i]);
    }

    // The words are copies by now, so even the pointer from GetPostCrashCommand may be passed in.
    delete[] mPostCrashCommand;
    mPostCrashCommand = nullptr;
    delete mCommand;
    mCommand = nullptr;
    if (kept.empty())
        return;
    std::string text;
    // The joined text is only for reading back: blanks inside a word are not quoted again. The
    // crash handler starts mCommand, which keeps the words separate.
    for (const std::string& word : kept)
        text += (text.empty() ? "" : " ") + word;
    mPostCrashCommand = StringDuplicate(text.c_str());
    mCommand = new CrashCommand(kept);
}

const char* MiniDump::GetPostCrashCommand()
{
    return mPostCrashCommand;
}

void MiniDump::SetDumpWrittenText(const char* text)
{
    delete[] mDumpWrittenText;
    mDumpWrittenText = nullptr;
    if (text == nullptr || text[0] == 0)
        return;
    // Made whole now: the crash handler may not format or allocate.
    std::string made = text;
    // Only the first "%s" is replaced, so "Saved %s" becomes "Saved Mirelune.dmp" for the name
    // "Mirelune".
    const size_t at = made.find("%s");
    if (at != std::string::npos)
        made.replace(at, 2, mDumpPath != nullptr ? mDumpPath : "");
    mDumpWrittenText = StringDuplicate(made.c_str());
}

// Returns 1 once the dump is written, even if the command then fails to start, and 0 when there is
// no complete dump; in that case the command is not started.
int MiniDump::TopLevelFilter(const CrashContext& context)
{
    if (mDumpPath == nullptr)
        return 0;
    int error = 0;
    CrashDumpResult result = WriteCrashDump(mDumpPath, mDumpTitle, context, &error);
    if (result != CrashDumpResult::Written)
    {
        CrashText text;
        text.Append(mAppName).Append(" : ");
        if (result == CrashDumpResult::NotCreated)
            text.Append("Failed to create dump file '");
        else
            text.Append("Failed to save dump file to '");
        text.Append(mDumpPath).Append("' (error ").AppendNumber(error).Append(")");
        Report(text);
        return 0;
    }
    if (mDumpWrittenText != nullptr)
    {
        CrashText text;
        text.Append(mAppName).Append(" : ").Append(mDumpWrittenText);
        Report(text);
    }
    if (mCommand != nullptr && !StartCrashCommand(*mCommand))
    {
        CrashText text;
        // Argument 0 exists because a CrashCommand is only made from a non-empty word list.
        text.Append(mAppName).Append(" : Failed to start '").Append(mCommand->GetArguments()[0].c_str()).Append("'");
        Report(text);
    }
    return 1;
}
