#include "frontend/createCharacterScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/characterPreview.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/alphaFade.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/playerAccount.h"
#include "frontend/skillsAndAttributesScreen.h"
#include "interface/gameHud.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "masterserver/masterServerQuery.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiInput.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "platform/storage/storage.h"
#include "util/log.h"
#include "util/string.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const Screen kCreateCharacterScreen = {CreateCharacterScreen::Enter, CreateCharacterScreen::Frame,
                                       CreateCharacterScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 700.0f;
using CreateCharacterScreen::PlayableClass;

constexpr int kF10 = 68;
constexpr unsigned kMaxNameLength = 15;

struct CreateCharacterScreenState
{
    std::string mTitle;
    std::vector<PlayableClass> mClasses;
    int mPage = 0;
    std::string mClassName;
    std::string mBuildName;
    std::string mCharacterName;
    std::string mError;
    bool mCreating = false;
    bool mListing = false;
    GUIElement2* mBackButton = nullptr;
    // The back button fades in from half a second after Enter.
    AlphaFade mBackFade;
    GUIElement2* mNextButton = nullptr;
    GUIElement2* mPreviousButton = nullptr;
    GUIElement2* mHeadline = nullptr;
    GUIElement2* mDetails = nullptr;
    GUIElement2* mErrorText = nullptr;
    GUIElement2* mNameInput = nullptr;
    GUIRenderFrame* mInputFrame = nullptr;
    std::vector<GUIElement2*> mChoices;
    // The page's skill lines and where each sits from the screen's centre.
    struct PlacedSkill
    {
        CharacterScreens::SkillIconWidget mWidget;
        float mX, mY;
    };
    std::vector<PlacedSkill> mSkills;
    Texture* mIconSheet = nullptr;
    Texture* mInterfaceSheet = nullptr;
    // One figure per class (its index in mFigures is the class's in
    // mClasses; -1 for a class whose creature does not load), and the
    // chosen one's slow turn.
    CharacterPreview* mPreview = nullptr;
    std::vector<int> mFigures;
    float mTurn = 0.0f;
};
CreateCharacterScreenState gState;

const PlayableClass* SelectedClass()
{
    for (const PlayableClass& playable : gState.mClasses)
        if (String(playable.mName.c_str()).FindNoCase(gState.mClassName.c_str()) == 0 &&
            playable.mName.size() == gState.mClassName.size())
            return &playable;
    return nullptr;
}

void ClearPage()
{
    if (gState.mNameInput != nullptr)
        gState.mCharacterName = static_cast<GUIInput*>(gState.mNameInput)->GetText();
    DestroyElement(gState.mNameInput);
    for (GUIElement2*& choice : gState.mChoices)
        DestroyElement(choice);
    gState.mChoices.clear();
    for (CreateCharacterScreenState::PlacedSkill& skill : gState.mSkills)
        CharacterScreens::DestroySkillIconWidget(skill.mWidget);
    gState.mSkills.clear();
}

void AddSkillLine(const std::string& id, int level, float x, float y)
{
    gState.mSkills.push_back(
        {CharacterScreens::MakeSkillIconWidget(gState.mIconSheet, gState.mInterfaceSheet, id, level), x, y});
}

void SetError(const std::string& text)
{
    gState.mError = text;
    static_cast<GUIText*>(gState.mErrorText)->SetText(("|cffff4040" + text).c_str());
}

void AddChoice(const std::string& caption, const std::string& value, bool selected, void (*select)(const std::string&))
{
    Rect rect(0, 0, 170, 0);
    GUIButton* button = CreateButton(((selected ? "|cffffcc00" : "") + caption).c_str(), rect, nullptr);
    button->SetName(value.c_str());
    button->SetCallback(GUIEventType::MouseUp,
                        [select](GUIElement2* element, GUIEvent*)
                        {
                            InterfaceSounds::PlayGenericClick();
                            select(element->GetName());
                        });
    gState.mChoices.push_back(button);
}

void Layout();

void ShowPage()
{
    ClearPage();
    static const char* const kPageKeys[] = {"createCharacterScreen.selectClass", "createCharacterScreen.selectBuild",
                                            "createCharacterScreen.selectName"};
    const int page = gState.mPage;
    gState.mTitle = std::string(Language::Translate("createCharacterScreen.top")) + " (" + std::to_string(page + 1) +
                    " / 3) " + Language::Translate(kPageKeys[page]);
    static_cast<GUIText*>(gState.mHeadline)
        ->SetText((std::string("|cffffcc00") + Language::Translate(kPageKeys[page])).c_str());
    static_cast<GUIButton*>(gState.mNextButton)->SetText(Language::Translate(page == 2 ? "done" : "next"));
    gState.mNextButton->Show();
    gState.mPreviousButton->Show();
    gState.mHeadline->Show();
    // On the first page "previous" only looks disabled; its click says no.
    gState.mPreviousButton->mColour = page == 0 ? 0x99FFFFFF : 0xFFFFFFFF;
    std::string details;
    const PlayableClass* selected = SelectedClass();
    if (page == 0)
    {
        for (const PlayableClass& playable : gState.mClasses)
            AddChoice(Language::Translate(("createCharacterScreen.class" + playable.mName).c_str()), playable.mName,
                      &playable == selected, CreateCharacterScreen::SelectClass);
        if (selected != nullptr)
        {
            details =
                std::string(Language::Translate(("createCharacterScreen.classDescription" + selected->mName).c_str())) +
                "\n\n|cffffcc00" + Language::Translate("createCharacterScreen.skills");
            // The class's skills, three to a line: the class's figure turns
            // in the place a fourth column would take.
            for (size_t k = 0; k < selected->mSkills.size(); ++k)
                AddSkillLine(selected->mSkills[k], 0, -335.0f + 160.0f * float(k % 3), -20.0f + 40.0f * float(k / 3));
        }
    }
    else if (page == 1)
    {
        if (selected != nullptr)
            for (const std::string& build : selected->mBuilds)
                AddChoice(Language::Translate(("createCharacterScreen.build" + build).c_str()), build,
                          build == gState.mBuildName, CreateCharacterScreen::SelectBuild);
        AddChoice(Language::Translate("createCharacterScreen.custom"), "Custom", gState.mBuildName == "Custom",
                  CreateCharacterScreen::SelectBuild);
        details = Language::Translate("createCharacterScreen.customDescription");
        // Under each build's button its skills, the attributes set apart
        // below them.
        for (size_t j = 0; selected != nullptr && j < selected->mBuilds.size(); ++j)
        {
            float gap = 0.0f;
            const std::vector<std::pair<std::string, int>>& skills = selected->mBuildSkills[j];
            for (size_t k = 0; k < skills.size(); ++k)
            {
                if (CharacterScreens::IsAttribute(skills[k].first))
                    gap = 20.0f;
                AddSkillLine(skills[k].first, skills[k].second, -355.0f + 180.0f * float(j),
                             -140.0f + gap + 33.0f * float(k));
            }
        }
    }
    else
    {
        details = std::string("|cffffcc00") + Language::Translate("createCharacterScreen.nameMax15") + "\n|cffffffff" +
                  Language::Translate("createCharacterScreen.nameDescription");
        GUIInput* input = new GUIInput(gGlobalState.guiManager, "nameSelectInput", Rect(0, 0, 210, 20), nullptr);
        input->mFrame = gState.mInputFrame;
        input->mFont = gClientFonts.mFont;
        input->mKeyboard = gApplication.mKeyboard;
        input->SetMaxLength(kMaxNameLength);
        input->mTextOffsetX = 2.0f;
        input->mTextOffsetY = 2.0f;
        input->SetText(gState.mCharacterName.c_str());
        gState.mNameInput = input;
        gGlobalState.guiManager->Focus(input);
    }
    static_cast<GUIText*>(gState.mDetails)->SetText(details.c_str());
    Layout();
}

void Fail(const std::string& text);

// The chosen class's figure alone, turning slowly, lit from the front.
void RenderPreview()
{
    CharacterPreview* preview = gState.mPreview;
    if (preview == nullptr || gState.mPage != 0)
        return;
    const float dt = gApplication.mLastFrameTime;
    gState.mTurn = std::fmod(gState.mTurn + 0.5f * dt, 6.2831855f);
    const int chosen = CreateCharacterScreen::GetChosenFigure();
    for (unsigned f = 0; f < preview->GetCount(); ++f)
    {
        preview->Place(f, Vector3(0.0f, 0.0f, 0.0f), gState.mTurn);
        preview->SetOpacity(f, int(f) == chosen ? 1.0f : 0.0f);
    }
    preview->Update(dt);
    PreviewView view;
    view.mEye = Vector3(0.0f, 1.1f, 4.2f);
    view.mTarget = Vector3(0.0f, 0.95f, 0.0f);
    view.mFieldOfView = 0.62f;
    const FloatRect rect = CreateCharacterScreen::GetPreviewRect();
    view.mAspect = (rect.mRight - rect.mLeft) / (rect.mBottom - rect.mTop);
    preview->Render(gApplication.mDevice, view);
}

void DrawPreview()
{
    if (gState.mPreview != nullptr && gState.mPage == 0)
        gState.mPreview->Draw(gApplication.mDevice, CreateCharacterScreen::GetPreviewRect(), 1.0f);
}

// False, with the page shown again and the reason, when nothing was sent.
void SendCreate()
{
    MasterServerConnection* master = gClient.mMasterServer;
    if (master == nullptr || master->IsBusy() || gPlayerAccount == nullptr)
    {
        LogWarning("A character cannot be created without an idle master-server connection and an account");
        Fail(Language::Translate("game.ui.dataReadError"));
        return;
    }
    String query("command=createCharacter");
    const std::string sessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
    const bool sendable =
        AppendQueryValue(query, "playerId", gPlayerAccount->mPlayerId) &&
        AppendQueryValue(query, "sessionKey", sessionKey.c_str()) &&
        AppendQueryValue(query, "className", gState.mClassName.c_str()) &&
        AppendQueryValue(query, "buildName", gState.mBuildName.c_str()) &&
        AppendQueryValue(query, "characterName", gState.mCharacterName.c_str()) &&
        AppendQueryValue(query, "languageCode", gSettings.mLanguageCode ? gSettings.mLanguageCode : "");
    if (!sendable || !master->SendRequest(query.GetText(), nullptr))
    {
        Fail(master->GetErrorText().GetText());
        return;
    }
    gState.mCreating = true;
    gState.mNextButton->Hide();
    gState.mPreviousButton->Hide();
    SetError("");
    static_cast<GUIText*>(gState.mDetails)
        ->SetText((std::string("|cffffcc00") + Language::Translate("createCharacterScreen.creating")).c_str());
}

void SendList()
{
    gState.mListing = CharacterScreens::RequestCharacterList();
}

void Fail(const std::string& text)
{
    gState.mCreating = false;
    gState.mListing = false;
    SetError(text);
    ShowPage();
}

void Poll()
{
    std::string text;
    const CharacterScreens::ReplyState state = CharacterScreens::PollReply(text);
    if (state == CharacterScreens::ReplyState::Failed)
    {
        Fail(text);
        return;
    }
    if (state != CharacterScreens::ReplyState::Arrived)
        return;
    XMLDocument reply;
    const MasterReplyKind kind = ReadMasterReplyKind(text.c_str(), reply);
    if (kind == MasterReplyKind::NotXml)
    {
        LogWarning("The master server's reply to a new character is not XML");
        Fail(Language::Translate("invalidXMLResponse"));
        return;
    }
    if (kind == MasterReplyKind::Error)
    {
        Fail(std::string(reply.GetText()).substr(0, 200));
        return;
    }
    if (gState.mCreating)
    {
        gState.mCreating = false;
        unsigned id = 0;
        if (!CreateCharacterScreen::ReadNewCharacterId(reply.GetText(), id))
        {
            LogWarning("The master server's new character id is not a number");
            Fail(Language::Translate("invalidXMLResponse"));
            return;
        }
        gStartScreenEntry.mCharacterId = id;
        gStartScreenEntry.mSessionKey = gClient.mPlayer != nullptr ? gClient.mPlayer->mSessionKey : "";
        gStartScreenEntry.mPlayerId = gPlayerAccount != nullptr ? gPlayerAccount->mPlayerId : 0u;
        gStartScreenEntry.mReplyText.clear();
        SendList();
        return;
    }
    if (gState.mListing)
    {
        gState.mListing = false;
        if (gPlayerAccount != nullptr)
            CharacterScreens::ReadCharacterList(reply, *gPlayerAccount);
        if (gState.mBuildName == "Custom")
            gPendingScreen = &kSkillsAndAttributesScreen;
        else
        {
            Settings::SetText(gSettings.mPlayerCharacterFile, std::to_string(gStartScreenEntry.mCharacterId).c_str());
            gPendingScreen = gStartScreen;
        }
    }
}

void Layout()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    gState.mHeadline->MoveTo(cx - 350.0f, cy - 240.0f);
    CenterTextHorizontally(static_cast<GUIText*>(gState.mHeadline));
    for (size_t i = 0; i < gState.mChoices.size(); ++i)
        gState.mChoices[i]->MoveTo(cx - 355.0f + 180.0f * float(i % 4), cy - 190.0f + 50.0f * float(i / 4));
    // The build page's text describes the custom build, under its button.
    if (gState.mPage == 1)
        gState.mDetails->MoveTo(cx - 355.0f + 180.0f * float(gState.mChoices.empty() ? 0 : gState.mChoices.size() - 1),
                                cy - 140.0f);
    else
        gState.mDetails->MoveTo(cx - 355.0f, cy - 80.0f);
    for (const CreateCharacterScreenState::PlacedSkill& skill : gState.mSkills)
        skill.mWidget.mFrame->MoveTo(cx + skill.mX, cy + skill.mY);
    if (gState.mNameInput != nullptr)
        gState.mNameInput->MoveTo(cx - 105.0f, cy - 10.0f);
    gState.mErrorText->MoveTo(cx - 355.0f, cy + 130.0f);
    gState.mPreviousButton->MoveTo(cx - 150.0f, cy + 170.0f);
    gState.mNextButton->MoveTo(cx, cy + 170.0f);
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}
} // namespace

namespace CreateCharacterScreen
{
bool ReadNewCharacterId(const char* text, unsigned& id)
{
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == nullptr || *end != '\0' || errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    id = unsigned(value);
    return true;
}

std::vector<PlayableClass> ReadPlayableClasses(const char* text)
{
    std::vector<PlayableClass> classes;
    XMLDocument document;
    if (text == nullptr || !document.ParseText(text))
        return classes;
    XMLNodeList* list = document.GetChildren("class");
    for (int i = 0; list != nullptr && i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        const char* name = node->GetAttribute("name");
        if (name == nullptr || name[0] == '\0' || !node->AttributeExists("name"))
            continue;
        PlayableClass playable;
        playable.mName = name;
        XMLNodeList* groups = node->GetChildren("skills");
        XMLNodeList* skills =
            groups != nullptr && groups->Length() > 0 ? groups->Get(0)->GetChildren("skill") : nullptr;
        for (int k = 0; skills != nullptr && k < skills->Length(); ++k)
            if (skills->Get(k)->AttributeExists("id"))
                playable.mSkills.push_back(skills->Get(k)->GetAttribute("id"));
        XMLNodeList* builds = node->GetChildren("build");
        for (int j = 0; builds != nullptr && j < builds->Length(); ++j)
        {
            XMLNode* build = builds->Get(j);
            if (!build->AttributeExists("name"))
                continue;
            playable.mBuilds.push_back(build->GetAttribute("name"));
            std::vector<std::pair<std::string, int>> buildSkills;
            XMLNodeList* chosen = build->GetChildren("skill");
            for (int k = 0; chosen != nullptr && k < chosen->Length(); ++k)
                if (chosen->Get(k)->AttributeExists("id"))
                    buildSkills.emplace_back(chosen->Get(k)->GetAttribute("id"),
                                             chosen->Get(k)->GetAttributeInt("level"));
            playable.mBuildSkills.push_back(buildSkills);
        }
        classes.push_back(playable);
    }
    return classes;
}

const std::vector<PlayableClass>& GetClasses()
{
    return gState.mClasses;
}

void Enter()
{
    CharacterScreens::DropOtherRequests();
    EnterFrontEndScreen();
    gState.mClasses.clear();
    if (File* file = GetStorage()->OpenFile("system/playableClasses.xml", "rb"))
    {
        std::string text(file->Size(), '\0');
        text.resize(text.empty() ? 0 : file->Read(text.data(), unsigned(text.size())));
        delete file;
        gState.mClasses = ReadPlayableClasses(text.c_str());
    }
    if (gState.mClasses.empty())
        LogWarning("system/playableClasses.xml names no class");
    gState.mPage = 0;
    gState.mCreating = gState.mListing = false;
    gState.mBuildName.clear();
    gState.mCharacterName.clear();
    gState.mError.clear();
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    gState.mInterfaceSheet = CharacterScreens::TakeInterfaceSheet();
    gState.mInputFrame = new GUIRenderFrame(gApplication.mDevice);
    gState.mInputFrame->FromFile("system/input.xml");
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mBackFade = AlphaFade();
    gState.mBackFade.mColour = &gState.mBackButton->mColour;
    gState.mBackFade.mStart = 0.5f;
    gState.mBackFade.mEnd = 1.0f;
    Rect rect(0, 0, 150, 0);
    GUIButton* previous = CreateButton(Language::Translate("previous"), rect, nullptr);
    previous->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnPrevious(); });
    gState.mPreviousButton = previous;
    rect = Rect(0, 0, 150, 0);
    GUIButton* next = CreateButton(Language::Translate("next"), rect, nullptr);
    next->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnNext(); });
    gState.mNextButton = next;
    gState.mHeadline = CharacterScreens::MakeText(gClientFonts.mHugeFont, "", kTextWidth);
    gState.mDetails = CharacterScreens::MakeText(gClientFonts.mSmallFont, "", kTextWidth);
    gState.mErrorText = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    gState.mClassName = gState.mClasses.empty() ? "" : gState.mClasses[0].mName;
    gState.mFigures.clear();
    gState.mTurn = 0.0f;
    if (gApplication.mDevice != nullptr)
    {
        gState.mPreview = new CharacterPreview(512);
        for (const PlayableClass& playable : gState.mClasses)
            gState.mFigures.push_back(
                gState.mPreview->AddClass(playable.mName.c_str(), "", gFrontEndBackground.mTeamName));
    }
    ShowPage();
    Layout();
}

void Frame()
{
    gState.mBackFade.Step(gApplication.mLastFrameTime);
    Poll();
    if (gPendingScreen != nullptr || !FrontEndFrameCanDraw())
        return;
    FrontEndGuiInput();
    if (Keyboard* keyboard = gApplication.mKeyboard; keyboard != nullptr && keyboard->WasKeyPressed(kF10))
        OnBack();
    FrontEndScreenshotKey();
    Layout();
    RenderPreview();
    DrawFrontEndFrame(gState.mTitle.c_str(), DrawPreview);
}

void Leave()
{
    gState.mBackFade = AlphaFade();
    ClearPage();
    for (GUIElement2** element : {&gState.mBackButton, &gState.mNextButton, &gState.mPreviousButton, &gState.mHeadline,
                                  &gState.mDetails, &gState.mErrorText})
        DestroyElement(*element);
    delete gState.mInputFrame;
    gState.mInputFrame = nullptr;
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
    CharacterScreens::ReturnIconSheet(gState.mInterfaceSheet);
    delete gState.mPreview;
    gState.mPreview = nullptr;
    gState.mFigures.clear();
    gState.mPage = 0;
    gState.mClassName.clear();
    gState.mBuildName.clear();
    gState.mCharacterName.clear();
    gState.mCreating = gState.mListing = false;
}

int GetPage()
{
    return gState.mPage;
}

const std::string& GetClassName()
{
    return gState.mClassName;
}

const std::string& GetBuildName()
{
    return gState.mBuildName;
}

const std::string& GetErrorText()
{
    return gState.mError;
}

const std::vector<GUIElement2*>& GetChoiceButtons()
{
    return gState.mChoices;
}

GUIElement2* GetNextButton()
{
    return gState.mNextButton;
}

std::vector<std::string> GetSkillLines()
{
    std::vector<std::string> lines;
    for (const CreateCharacterScreenState::PlacedSkill& skill : gState.mSkills)
        lines.push_back(skill.mWidget.mText->GetText());
    return lines;
}

CharacterPreview* GetPreview()
{
    return gState.mPreview;
}

FloatRect GetPreviewRect()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    return FloatRect{cx + 115.0f, cy - 95.0f, cx + 355.0f, cy + 165.0f};
}

int GetChosenFigure()
{
    const PlayableClass* selected = SelectedClass();
    if (selected == nullptr)
        return -1;
    const size_t index = size_t(selected - gState.mClasses.data());
    return index < gState.mFigures.size() ? gState.mFigures[index] : -1;
}

GUIInput* GetNameInput()
{
    return static_cast<GUIInput*>(gState.mNameInput);
}

void SelectClass(const std::string& name)
{
    if (name != gState.mClassName)
        gState.mBuildName.clear();
    gState.mClassName = name;
    ShowPage();
}

void SelectBuild(const std::string& name)
{
    gState.mBuildName = name;
    ShowPage();
}

void OnNext()
{
    if (gState.mCreating || gState.mListing)
        return;
    SetError("");
    if (gState.mPage == 0)
    {
        if (SelectedClass() == nullptr)
        {
            InterfaceSounds::PlayNoMana();
            return;
        }
        // A class's first build is chosen until the player picks another.
        const PlayableClass* selected = SelectedClass();
        if (gState.mBuildName.empty())
            gState.mBuildName = selected->mBuilds.empty() ? "Custom" : selected->mBuilds[0];
    }
    if (gState.mPage < 2)
    {
        ++gState.mPage;
        ShowPage();
        return;
    }
    ClearPage();
    if (!IsAcceptableName(gState.mCharacterName.c_str()))
    {
        InterfaceSounds::PlayNoMana();
        Fail(Language::Translate("createCharacterScreen.nameDescription"));
        return;
    }
    SendCreate();
}

void OnPrevious()
{
    if (gState.mCreating || gState.mListing)
        return;
    if (gState.mPage == 0)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    --gState.mPage;
    ShowPage();
}

void OnBack()
{
    gPendingScreen = gStartScreen;
}

bool IsAcceptableName(const char* name)
{
    if (name == nullptr)
        return false;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxNameLength || name[0] == ' ' || name[length - 1] == ' ')
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ' ' ? name[i + 1] == ' ' : !std::isalnum(c))
            return false;
    }
    return true;
}
GUIElement2* GetBackButton()
{
    return gState.mBackButton;
}
} // namespace CreateCharacterScreen
