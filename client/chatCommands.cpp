/*
 * Hands a copy of the typed line to Interpret, which tries the commands from top to bottom and
 * stops at the first match. Settings and renderer commands change global state, the mute commands
 * edit gClient's mute list, and messages and emotes go out through gClient. A command that fails
 * its extra test, such as one without its argument, falls through to the end and is sent as a chat
 * line.
 */
#include "client/chatCommands.h"

#include "app/language.h"
#include "app/settings.h"
#include "client/chatInputLine.h"
#include "client/client.h"
#include "client/clientText.h"
#include "client/frameDebugModes.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "creatures/creature.h"
#include "platform/graphics/renderTarget.h"
#include "util/associativeArray.h"
#include "util/string.h"
#include "world/globalState.h"
#include "world/renderContext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
// The chat window's kind for the client's own notices.
constexpr int kNoticeLineKind = 3;

bool StartsWithNoCase(const std::string& line, const char* command)
{
    return String::TextStartsWithNoCase(line.c_str(), command);
}

// Case counts here, so "/Mute Bob" does not match "/mute " and goes out as chat. A line shorter
// than the command compares unequal without being read past its end.
bool StartsWithExactly(const std::string& line, const char* command)
{
    return line.compare(0, std::strlen(command), command) == 0;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return String::TextEqualsNoCase(a.c_str(), b.c_str());
}

// The settings commands answer in the editor's message log while a level is
// edited, otherwise in the chat window.
void SettingNotice(const char* text)
{
    std::string line = text;
    ExpandTranslatedText(line);
    if (gGlobalState.clientMode == GlobalState::kEditing)
        gClient.mMessageLog.Add(line.c_str(), kWhite);
    else if (gHudHooks.mAddChatLine != nullptr)
        gHudHooks.mAddChatLine(line.c_str(), kNoticeLineKind);
}

// The translation comes as an array to be freed here, hence the unique_ptr to char[]; a null one
// becomes an empty string.
std::string TranslatedWithName(const char* id, const std::string& name)
{
    AssociativeArray<String, String> parameters;
    parameters.Add(String("name"), String(name.c_str()));
    std::unique_ptr<char[]> text(Language::TranslateWithParameters(id, parameters));
    return text ? std::string(text.get()) : std::string();
}

// Compares by exact case, so "bob" is added beside "Bob"; Unmute ignores case and removes both.
void Mute(const std::string& name)
{
    bool already = false;
    for (const std::string& muted : gClient.mMuteList)
    {
        if (muted == name)
        {
            AddMessage(Language::Translate("game.ui.alreadyMuted"), kRed);
            already = true;
        }
    }
    if (already)
        return;
    AddMessage(TranslatedWithName("game.ui.muted", name).c_str(), kWhite);
    gClient.mMuteList.push_back(name);
}

void Unmute(const std::string& name)
{
    bool removed = false;
    auto& list = gClient.mMuteList;
    for (auto it = list.begin(); it != list.end();)
    {
        if (!EqualsNoCase(*it, name))
        {
            ++it;
            continue;
        }
        // erase returns the entry after the removed one, so the iterator is not advanced here. The
        // loop goes on because several entries may match, each with its own message.
        it = list.erase(it);
        AddMessage(TranslatedWithName("game.ui.unmuted", name).c_str(), kWhite);
        removed = true;
    }
    if (!removed)
        AddMessage(Language::Translate("game.ui.notMuted"), kRed);
}

// A whisper is the recipient's name, a blank and the text; without the
// blank there is nobody to send it to.
void Whisper(const std::string& rest)
{
    // "Bob hello" is passed on whole, not split here; "Bob" alone is dropped without a notice.
    if (rest.find(' ') != std::string::npos)
        gClient.SendWhisper(rest.c_str());
}

void SetShadowMapSize(const std::string& line)
{
    // The number begins at index 18, after 17 characters and a blank: "/setShadowMapSize 512"
    // gives 512, while 600, or a word that atoi reads as 0, becomes 1024. The bare command keeps
    // the setting but still remakes the target.
    if (line.size() > 18)
    {
        unsigned size = unsigned(std::atoi(line.c_str() + 18));
        if (size != 256 && size != 512 && size != 1024 && size != 2048)
            size = 1024;
        gSettings.mShadowMapResolution = size;
    }
    AddMessage("Changed ShadowMap Size", kWhite);
    // The target is made anew at the new size. Our render targets are made
    // on the living device, so no reset of the device follows.
    delete gFrameTargets.mShadowMap;
    gFrameTargets.mShadowMap = nullptr;
    gRendererState.mSceneShadowMap = nullptr;
    gRendererState.mShadowMapSize = 0;
    if (gRecreateRenderTargets != nullptr)
    {
        bool changed = false;
        gRecreateRenderTargets(&changed);
    }
}

void Interpret(const std::string& line)
{
    Creature* player = gGlobalState.playerCharacter;
    // n is the command's length with its blank: "/say hi" with 5 gives "hi". Call it only once the
    // prefix has matched, since substr throws when n lies past the end.
    const auto rest = [&](size_t n) { return line.substr(n); };
    // Taken before anything else and never sent: it only exercises the
    // crash report on the program's own builds.
    if (StartsWithNoCase(line, "/crash"))
        return;
    if (StartsWithNoCase(line, "/setMusicVolume "))
    {
        // atof reads text that is no number as 0, which sets the volume to 0.
        gSettings.mMusicVolume = float(std::atof(rest(16).c_str()));
        if (gHudHooks.mApplyMusicVolume != nullptr)
            gHudHooks.mApplyMusicVolume();
        SettingNotice("Changed music volume");
        return;
    }
    if (StartsWithNoCase(line, "/setPanModifier "))
    {
        gSettings.mPanModifier = float(std::atof(rest(16).c_str()));
        SettingNotice("Changed pan modifier");
        return;
    }
    if (StartsWithNoCase(line, "/currentTime") || StartsWithNoCase(line, "/time"))
    {
        const std::time_t now = std::time(nullptr);
        std::string text = std::asctime(std::localtime(&now));
        SettingNotice(text.c_str());
        return;
    }
    if (StartsWithExactly(line, "/mute ") && line.size() > 6)
        return Mute(rest(6));
    if (StartsWithExactly(line, "/unmute ") && line.size() > 8)
        return Unmute(rest(8));
    if (StartsWithNoCase(line, "/whisper ") && line.size() > 9)
        return Whisper(rest(9));
    if (StartsWithNoCase(line, "/w ") && line.size() > 3)
        return Whisper(rest(3));
    if (StartsWithNoCase(line, "/teamSay ") && line.size() > 9)
        return gClient.SendTeamSay(rest(9).c_str());
    if (StartsWithNoCase(line, "/say ") && line.size() > 5)
        return gClient.SendSay(rest(5).c_str());
    // Without a player character the line falls through and is sent as chat.
    if (StartsWithNoCase(line, "/playAnimation ") && player != nullptr)
    {
        player->PlayAnimationScriptByName(rest(15).c_str(), 1.0f);
        return;
    }
    if (StartsWithNoCase(line, "/stopAnimation ") && player != nullptr)
        return player->StopAnimationScript(rest(15).c_str());
    // These prefixes end without a blank, so "/waves" matches too. The blank in "/w " above keeps
    // "/wave" from being taken as a whisper.
    if (StartsWithNoCase(line, "/wave"))
        return gClient.SendEmote("Wave");
    if (StartsWithNoCase(line, "/point"))
        return gClient.SendEmote("Point");
    if (StartsWithNoCase(line, "/cheer"))
        return gClient.SendEmote("Cheer");
    if (StartsWithNoCase(line, "/changeTeam"))
        return gClient.SendChangeTeam();
    if (StartsWithNoCase(line, "/setShadowMapSplits"))
    {
        // "/setShadowMapSplits 2" has its digit at index 20. Counts above 3 become 3, and so does
        // -1, which turns into a huge unsigned number.
        if (line.size() > 20)
        {
            const unsigned splits = unsigned(std::atoi(line.c_str() + 20));
            gShadowState.mSplitCount = splits < 3 ? splits : 3;
        }
        AddMessage("Changed ShadowMap Splits", kWhite);
        return;
    }
    if (StartsWithNoCase(line, "/setShadowMapSize"))
        return SetShadowMapSize(line);
    if (StartsWithNoCase(line, "/saveScreenWithoutUI"))
    {
        gScreenshotWithoutInterface = true;
        AddMessage("Saving Screen Without UI", kWhite);
        return;
    }
    if (StartsWithNoCase(line, "/saveShadowMapRenderTargets"))
    {
        gShadowState.mSaveShadowMaps = true;
        AddMessage("Saving ShadowMap RenderTargets", kWhite);
        return;
    }
    if (StartsWithNoCase(line, "/stopWorld"))
    {
        gWorldStopped = true;
        AddMessage("World Stopped", kWhite);
        return;
    }
    if (!line.empty())
        gClient.SendChatLine(line.c_str());
}
} // namespace

void HandleChatCommand()
{
    // A copy, so that Interpret's text stays whole even if something it calls clears the input
    // line.
    const std::string line = gChatInputLine.mText;
    Interpret(line);
    gChatInputLine.mText.clear();
}
