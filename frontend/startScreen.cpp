#include "frontend/startScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/createCharacterScreen.h"
#include "frontend/creditsScreen.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playerAccount.h"
#include "frontend/viewCharacterScreen.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "server/masterServerCommands.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

const Screen kStartScreen = {StartScreen::Enter, StartScreen::Frame, StartScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr float kPi = 3.14159265f;

struct StartScreenState
{
    std::vector<CharacterSlot> mSlots;
    int mSelected = -1;
    float mTargetAngle = 0.0f;
    float mCurrentAngle = 0.0f;
    std::vector<ServerListEntry> mServers;
    std::string mListStatus;
    std::string mStatusText;
    bool mAwaitingServers = false;
    GUIButton* mPlayNow = nullptr;
    GUIButton* mCreateCharacter = nullptr;
    GUIButton* mEditCharacter = nullptr;
    GUIButton* mCredits = nullptr;
};
StartScreenState gState;

template <class T> void DestroyElement(T*& element)
{
    if (element == nullptr)
        return;
    element->Destroy();
    element->Release();
    element = nullptr;
}

void SetShown(GUIElement2* element, bool shown)
{
    if (shown)
        element->Show();
    else
        element->Hide();
}

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

bool ReadBool(XMLNode* node, const char* name)
{
    const char* value = node->GetAttribute(name);
    return value != nullptr && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

void PollServerList()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (!gState.mAwaitingServers || master == nullptr || !master->IsBusy())
        return;
    if (master->IsDone())
    {
        const std::string text = master->GetResponse().GetText();
        master->Reset();
        gState.mAwaitingServers = false;
        if (!StartScreen::ReadServerList(text.c_str(), gState.mServers))
        {
            LogWarning("The master server's server list is not XML");
            gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.failedToGetServerList");
        }
        else if (gState.mServers.empty())
            gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.noServersFound");
        else
            gState.mListStatus.clear();
    }
    else if (master->HasFailed())
    {
        gState.mAwaitingServers = false;
        LogWarning("The server list could not be fetched: %s", master->GetErrorText().GetText());
        master->ResetAll();
        gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.failedToGetServerList");
    }
}

void Layout()
{
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    if (gState.mPlayNow != nullptr)
        gState.mPlayNow->MoveTo(w / 2.0f - 120.0f, h / 2.0f + 44.0f);
    if (gState.mCreateCharacter != nullptr)
        gState.mCreateCharacter->MoveTo(w / 2.0f - 129.0f, h / 2.0f + 38.0f);
    if (gState.mEditCharacter != nullptr)
        gState.mEditCharacter->MoveTo(w / 2.0f - gState.mEditCharacter->GetRect().GetWidth() / 2.0f, h / 2.0f + 92.0f);
    if (gState.mCredits != nullptr)
        gState.mCredits->MoveTo(20.0f, h - 80.0f);
}

// Without the character previews the ring shows each place's name and class.
void DrawRing(Device3D* device)
{
    FontDescription2* font = gClientFonts.mFont;
    if (font == nullptr || gState.mSlots.empty())
        return;
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    const float step = StartScreen::RingStep(gState.mSlots.size());
    for (size_t i = 0; i < gState.mSlots.size(); ++i)
    {
        const CharacterSlot& slot = gState.mSlots[i];
        const float yaw = -gState.mCurrentAngle + float(i) * step;
        const float x = w / 2.0f + std::sin(yaw) * 220.0f;
        const float y = h / 2.0f - 120.0f + (1.0f - std::cos(yaw)) * 40.0f;
        std::string text = slot.mName.empty() ? Language::Translate("startScreen.emptySlot") : slot.mName;
        if (!slot.mClassName.empty())
            text += "\n" + slot.mClassName;
        if (int(i) == gState.mSelected)
            text = "|cffffcc00" + text;
        float width = 0.0f;
        float height = 0.0f;
        MeasureColouredText(font, text.c_str(), width, height);
        RenderString2(device, font, float(int(x - width / 2.0f)), float(int(y)), text.c_str());
    }
}
} // namespace

namespace StartScreen
{
std::vector<CharacterSlot> MakeSlots(const PlayerAccount& account)
{
    std::vector<CharacterSlot> slots;
    for (const CharacterEntry& character : account.mCharacters)
        slots.push_back(CharacterSlot{std::to_string(character.mId), character.mName, character.mClassName, nullptr});
    long free = long(account.mNumberOfCharacterSlots) - long(account.mCharacters.size());
    if (free < 0 || free > 100)
        free = 0;
    for (long k = 0; k < free; ++k)
        slots.push_back(CharacterSlot{std::to_string(4294967295UL - static_cast<unsigned long>(k)), "", "", nullptr});
    return slots;
}

float RingStep(size_t slotCount)
{
    if (slotCount == 0)
        return 0.0f;
    return std::min(2.0f * kPi / float(slotCount), kPi / 2.0f);
}

void SelectCharacter(int index)
{
    std::vector<CharacterSlot>& slots = gState.mSlots;
    if (index >= 0 && index < int(slots.size()))
        Settings::SetText(gSettings.mPlayerCharacterFile, slots[size_t(index)].mIdText.c_str());
    const char* wanted = gSettings.mPlayerCharacterFile != nullptr ? gSettings.mPlayerCharacterFile : "";
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (SameIgnoringCase(slots[i].mIdText.c_str(), wanted))
        {
            gState.mSelected = int(i);
            gState.mTargetAngle = RingStep(slots.size()) * float(i);
            const bool character = !slots[i].mName.empty();
            if (gState.mPlayNow != nullptr)
                SetShown(gState.mPlayNow, character);
            if (gState.mCreateCharacter != nullptr)
                SetShown(gState.mCreateCharacter, !character);
            if (gState.mEditCharacter != nullptr)
                SetShown(gState.mEditCharacter, character);
            RequestServerList();
            return;
        }
    }
    if (!slots.empty())
        SelectCharacter(0);
    else
        RequestServerList();
}

int GetSelectedIndex()
{
    return gState.mSelected;
}

const std::vector<CharacterSlot>& GetSlots()
{
    return gState.mSlots;
}

bool ReadServerList(const char* text, std::vector<ServerListEntry>& entries)
{
    entries.clear();
    XMLDocument reply;
    if (text == nullptr || !reply.ParseText(text))
        return false;
    XMLNodeList* servers = reply.GetChildren("server");
    if (servers == nullptr || servers->Length() == 0)
        return true;
    ServerListEntry best;
    best.mName = Language::Translate("startScreen.autoSelectBestServer");
    entries.push_back(best);
    for (int i = 0; i < servers->Length(); ++i)
    {
        XMLNode* node = servers->Get(i);
        ServerListEntry entry;
        const char* address = node->GetAttribute("ip");
        entry.mAddress = address != nullptr ? address : "";
        entry.mPort = node->GetAttributeInt("port");
        entry.mCanJoin = ReadBool(node, "canJoin");
        entry.mPlayers = node->GetAttributeInt("players");
        entry.mMaxPlayers = node->GetAttributeInt("maxPlayers");
        entry.mBots = node->GetAttributeInt("bots");
        entry.mRanked = ReadBool(node, "ranked");
        entry.mId = node->GetAttributeInt("id");
        const char* name = node->GetAttribute("name");
        entry.mName = name != nullptr ? name : "";
        entries.push_back(entry);
    }
    return true;
}

void RequestServerList()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr)
        return;
    if (master->IsBusy())
        master->Cancel();
    gState.mServers.clear();
    String query("command=getServers");
    const unsigned playerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
    const bool encoded =
        AppendQueryValue(query, "playerId", playerId) &&
        AppendQueryValue(query, "characterId", gSettings.mPlayerCharacterFile ? gSettings.mPlayerCharacterFile : "") &&
        AppendQueryValue(query, "version", kServerVersionText) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    gState.mListStatus = std::string("|cffcccccc") + Language::Translate("startScreen.searching");
    gState.mAwaitingServers = encoded && master->SendRequest(query.GetText(), nullptr);
}

void OnCreateCharacter()
{
    gPendingScreen = &kCreateCharacterScreen;
}

void OnEditCharacter()
{
    const int index = gState.mSelected;
    if (index < 0 || index >= int(gState.mSlots.size()) || gState.mSlots[size_t(index)].mName.empty())
        return;
    gStartScreenEntry.mCharacterId = unsigned(std::strtoul(gState.mSlots[size_t(index)].mIdText.c_str(), nullptr, 10));
    gStartScreenEntry.mPlayerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
    gStartScreenEntry.mSessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}

const std::vector<ServerListEntry>& GetServers()
{
    return gState.mServers;
}

const std::string& GetListStatus()
{
    return gState.mListStatus;
}

void Enter()
{
    gState.mStatusText = Language::Translate("mainMenu");
    gSettings.mFrontEndShowServers = true;
    gFrontEndBackground.Load();
    InterfaceSounds::StartMenuMusic();
    gClient.mCursorId = 0;
    gState.mSlots = gPlayerAccount != nullptr ? MakeSlots(*gPlayerAccount) : std::vector<CharacterSlot>();
    GUIManager2* gui = gGlobalState.guiManager;
    if (gui != nullptr)
    {
        Rect rect(0.0f, 0.0f, 240.0f, 0.0f);
        gState.mPlayNow = CreateButton(Language::Translate("startScreen.playNow"), rect, nullptr);
        rect = Rect(0.0f, 0.0f, 240.0f, 0.0f);
        gState.mCreateCharacter = CreateButton(Language::Translate("startScreen.createCharacter"), rect, nullptr);
        gState.mCreateCharacter->Hide();
        gState.mCreateCharacter->SetCallback(GUIEventType::MouseUp,
                                             [](GUIElement2*, GUIEvent*) { OnCreateCharacter(); });
        rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
        gState.mEditCharacter = CreateLinkButton(Language::Translate("edit"), rect, nullptr);
        gState.mEditCharacter->Hide();
        gState.mEditCharacter->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnEditCharacter(); });
        rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
        gState.mCredits = CreateLinkButton(Language::Translate("credits"), rect, nullptr);
        gState.mCredits->SetCallback(GUIEventType::MouseUp,
                                     [](GUIElement2*, GUIEvent*) { gPendingScreen = &kCreditsScreen; });
    }
    SelectCharacter(-1);
    Layout();
}

void Frame()
{
    PollServerList();
    if (gApplication.mLastFrameTime > 0.1f)
        gApplication.mLastFrameTime = 0.1f;
    Layout();
    FrontEndGuiInput();
    Keyboard* keyboard = gApplication.mKeyboard;
    const int count = int(gState.mSlots.size());
    if (keyboard != nullptr && gPendingScreen == nullptr)
    {
        if (keyboard->WasKeyPressed(kEscape))
        {
            RequestQuit();
            return;
        }
        if (count > 0 && keyboard->WasKeyPressed(kRight))
            SelectCharacter(gState.mSelected <= 0 ? count - 1 : gState.mSelected - 1);
        if (count > 0 && keyboard->WasKeyPressed(kLeft))
            SelectCharacter(gState.mSelected >= count - 1 ? 0 : gState.mSelected + 1);
    }
    // The ring turns toward the selection.
    const float k = std::clamp(1.0f - 2.0f * gApplication.mLastFrameTime, 0.0f, 1.0f);
    if (std::fabs(gState.mCurrentAngle - gState.mTargetAngle) > 0.01f)
        gState.mCurrentAngle = k * gState.mCurrentAngle + (1.0f - k) * gState.mTargetAngle;
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndScreenshotKey();
    Device3D* device = gApplication.mDevice;
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    device->SetTextureFilterMode(0, 1);
    gFrontEndBackground.Draw();
    FrontEndBottomBar::Show(true);
    FrontEndMessageBox::Show(true, gState.mStatusText.c_str());
    DrawRing(device);
    if (gClientFonts.mFont != nullptr)
    {
        const float w = float(gApplication.mClientWidth);
        const float h = float(gApplication.mClientHeight);
        std::string list = gState.mListStatus;
        for (const ServerListEntry& entry : gState.mServers)
            list += "\n" + entry.mName;
        RenderString2(device, gClientFonts.mFont, w / 2.0f - 205.0f, h / 2.0f + 130.0f, list.c_str());
    }
    GUIManager2* gui = gGlobalState.guiManager;
    gui->Update(gApplication.mLastFrameTime, nullptr);
    gui->Render(device);
    DrawFrontEndVersionText();
    device->SceneEnd();
    device->ScenePresent();
}

void Leave()
{
    DestroyElement(gState.mPlayNow);
    DestroyElement(gState.mCreateCharacter);
    DestroyElement(gState.mEditCharacter);
    DestroyElement(gState.mCredits);
    gState.mSlots.clear();
    gState.mServers.clear();
    gState.mSelected = -1;
    gState.mCurrentAngle = 0.0f;
    gState.mTargetAngle = 0.0f;
    gState.mAwaitingServers = false;
}
} // namespace StartScreen
