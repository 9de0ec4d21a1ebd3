#include "frontend/skillsAndAttributesScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "frontend/viewCharacterScreen.h"
#include "interface/guiImage.h"
#include "interface/interfaceSounds.h"
#include "masterserver/masterServerConnection.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/associativeArray.h"
#include "util/log.h"
#include "util/string.h"
#include "world/globalState.h"

#include <cctype>

const Screen kSkillsAndAttributesScreen = {SkillsAndAttributesScreen::Enter, SkillsAndAttributesScreen::Frame,
                                           SkillsAndAttributesScreen::Leave, nullptr, nullptr};

namespace
{
// The screen's plain texts are this wide.
constexpr float kTextWidth = 420.0f;
using SkillsAndAttributesScreen::Row;

struct SkillsAndAttributesScreenState
{
    std::string mTitle;
    std::string mPointsText;
    std::vector<Row> mRows;
    int mSelected = -1;
    bool mLoaded = false;
    GUIElement2* mBackButton = nullptr;
    GUIElement2* mPointsLabel = nullptr;
    GUIElement2* mSkillsHeadline = nullptr;
    GUIElement2* mAttributesHeadline = nullptr;
    GUIElement2* mLoadingText = nullptr;
    // A refused request's notice.
    GUIElement2* mNotice = nullptr;
    GUIElement2* mEditText = nullptr;
    GUIElement2* mBuyButton = nullptr;
    GUIElement2* mSellButton = nullptr;
    GUIElement2* mCloseButton = nullptr;
    GUIElement2* mEditIcon = nullptr;
    Texture* mIconSheet = nullptr;
};
SkillsAndAttributesScreenState gState;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Translated(const char* id, const std::vector<std::pair<const char*, int>>& values)
{
    AssociativeArray<String, String> parameters;
    for (const auto& [key, value] : values)
        parameters.Add(String(key), String(std::to_string(value).c_str()));
    char* text = Language::TranslateWithParameters(id, parameters);
    std::string result = text != nullptr ? text : id;
    delete[] text;
    return result;
}

std::string RowCaption(const Row& row)
{
    const std::string level = SkillsAndAttributesScreen::LevelText(row);
    return CharacterScreens::SkillName(row.mId) + (level.empty() ? "" : " (" + level + ")");
}

void ClearRows()
{
    for (Row& row : gState.mRows)
    {
        GUIElement2* button = row.mButton;
        DestroyElement(button);
    }
    gState.mRows.clear();
}

void Layout();

// The first reply makes the rows: the skills, then the attributes, each in
// reply order. Later replies update them in place.
void ApplyReply(const CharacterReply& reply)
{
    gState.mTitle = std::string(Language::Translate("skillsAndAttributesScreen.topFor")) + " " + reply.mName;
    gState.mPointsText =
        Translated("skillsAndAttributesScreen.skillAndRefundPoints", {{"remaining", reply.mSkillPointsRemaining},
                                                                      {"max", reply.mSkillPoints},
                                                                      {"refund", reply.mRefundPoints}}) +
        "\n" +
        Translated("skillsAndAttributesScreen.attributePoints",
                   {{"remaining", reply.mAttributePointsRemaining}, {"max", reply.mAttributePoints}});
    if (!gState.mLoaded)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (const CharacterSkillLine& line : reply.mSkills)
            {
                const bool attribute = CharacterScreens::IsAttribute(line.mId);
                if (attribute != (pass == 1))
                    continue;
                Row row;
                row.mId = line.mId;
                row.mAttribute = attribute;
                gState.mRows.push_back(row);
            }
        for (size_t i = 0; i < gState.mRows.size(); ++i)
        {
            Rect rect(0, 0, 240, 0);
            GUIButton* button = CreateButton("", rect, nullptr);
            button->SetUserData("row", reinterpret_cast<void*>(i));
            button->SetCallback(GUIEventType::MouseUp,
                                [](GUIElement2* element, GUIEvent*)
                                {
                                    const size_t index = reinterpret_cast<size_t>(element->GetUserData("row"));
                                    if (index < gState.mRows.size())
                                        SkillsAndAttributesScreen::OpenEditBox(gState.mRows[index].mId);
                                });
            gState.mRows[i].mButton = button;
        }
        gState.mLoaded = true;
        gState.mLoadingText->Hide();
    }
    for (const CharacterSkillLine& line : reply.mSkills)
        for (Row& row : gState.mRows)
            if (SameIgnoringCase(row.mId, line.mId))
            {
                row.mLevel = line.mLevel;
                row.mCanBuy = line.mCanBuy;
                row.mCanSell = line.mCanSell;
                row.mCanBuyText = line.mCanBuyText;
                row.mCanSellText = line.mCanSellText;
            }
    for (Row& row : gState.mRows)
        row.mButton->SetText(RowCaption(row).c_str());
    static_cast<GUIText*>(gState.mPointsLabel)->SetText(gState.mPointsText.c_str());
    Layout();
}

void Poll()
{
    std::string text;
    switch (CharacterScreens::PollReply(text))
    {
    case CharacterScreens::ReplyState::Arrived:
    {
        CharacterReply reply;
        if (!CharacterScreens::ReadCharacterReply(text.c_str(), reply))
        {
            // The screen keeps what it shows; a refused purchase changes
            // nothing. The first request is not made again.
            static_cast<GUIText*>(gState.mNotice)
                ->SetText((std::string("|cffff4040") + Language::Translate("game.ui.dataReadError")).c_str());
            if (gStartScreenEntry.mReplyText.empty())
                gStartScreenEntry.mReplyText = text;
            return;
        }
        gStartScreenEntry.mReplyText = text;
        static_cast<GUIText*>(gState.mNotice)->SetText("");
        ApplyReply(reply);
        if (gState.mSelected >= 0)
            SkillsAndAttributesScreen::OpenEditBox(gState.mRows[size_t(gState.mSelected)].mId);
        return;
    }
    case CharacterScreens::ReplyState::Failed:
        LogWarning("The skills request failed: %s", text.c_str());
        CharacterScreens::LeaveWithMessage(text);
        return;
    case CharacterScreens::ReplyState::None:
        break;
    }
}

void Layout()
{
    const float cx = float(gApplication.mClientWidth) / 2.0f;
    const float cy = float(gApplication.mClientHeight) / 2.0f;
    size_t skill = 0;
    size_t attribute = 0;
    for (Row& row : gState.mRows)
    {
        if (row.mAttribute)
        {
            row.mButton->MoveTo(cx - 365.0f + 240.0f * float(attribute % 3), cy + 165.0f);
            ++attribute;
        }
        else
        {
            row.mButton->MoveTo(cx - 365.0f + 240.0f * float(skill % 3), cy - 173.0f + 45.0f * float(skill / 3));
            ++skill;
        }
    }
    gState.mSkillsHeadline->MoveTo(cx - 365.0f, cy - 255.0f);
    gState.mPointsLabel->MoveTo(cx - 200.0f, cy - 215.0f);
    gState.mAttributesHeadline->MoveTo(cx - 365.0f, cy + 125.0f);
    gState.mLoadingText->MoveTo(cx - 40.0f, cy - 10.0f);
    gState.mNotice->MoveTo(cx - 200.0f, cy + 230.0f);
    if (gState.mEditText != nullptr)
    {
        gState.mEditIcon->MoveTo(cx - 210.0f, cy - 215.0f);
        gState.mEditText->MoveTo(cx - 150.0f, cy - 215.0f);
        gState.mBuyButton->MoveTo(cx - 195.0f, cy + 170.0f);
        gState.mSellButton->MoveTo(cx - 5.0f, cy + 170.0f);
        gState.mCloseButton->MoveTo(cx + 150.0f, cy - 225.0f);
    }
    gState.mBackButton->MoveTo(cx - 75.0f, float(gApplication.mClientHeight) - 50.0f);
}

void SetRowsShown(bool shown)
{
    for (Row& row : gState.mRows)
    {
        if (shown)
            row.mButton->Show();
        else
            row.mButton->Hide();
    }
}
} // namespace

namespace SkillsAndAttributesScreen
{
void Enter()
{
    CharacterScreens::DropOtherRequests();
    gState.mTitle = Language::Translate("skillsAndAttributesScreen.top");
    gState.mIconSheet = CharacterScreens::TakeIconSheet();
    gState.mPointsText.clear();
    gState.mSelected = -1;
    gState.mLoaded = false;
    EnterFrontEndScreen();
    gState.mBackButton = CreateBackButton(OnBack);
    gState.mPointsLabel = CharacterScreens::MakeText(gClientFonts.mSmallFont, "", kTextWidth);
    gState.mSkillsHeadline =
        CharacterScreens::MakeText(gClientFonts.mHugeFont,
                                   std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.skills") +
                                       " " + Language::Translate("skillsAndAttributesScreen.max6"),
                                   kTextWidth);
    gState.mAttributesHeadline = CharacterScreens::MakeText(
        gClientFonts.mHugeFont, std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.attributes"),
        kTextWidth);
    gState.mNotice = CharacterScreens::MakeText(gClientFonts.mChatFont, "", kTextWidth);
    gState.mLoadingText = CharacterScreens::MakeText(
        gClientFonts.mChatFont, std::string("|cffffcc00") + Language::Translate("skillsAndAttributesScreen.loading"),
        kTextWidth);
    Layout();
}

void Frame()
{
    CharacterScreens::CharacterFrame(Poll, Layout, OnBack, gState.mTitle);
}

void Leave()
{
    CloseEditBox();
    ClearRows();
    for (GUIElement2** element : {&gState.mBackButton, &gState.mPointsLabel, &gState.mLoadingText, &gState.mNotice,
                                  &gState.mSkillsHeadline, &gState.mAttributesHeadline})
        DestroyElement(*element);
    gState.mLoaded = false;
    CharacterScreens::ReturnIconSheet(gState.mIconSheet);
}

const std::vector<Row>& GetRows()
{
    return gState.mRows;
}

int GetSelectedRow()
{
    return gState.mSelected;
}

const std::string& GetPointsText()
{
    return gState.mPointsText;
}

GUIButton* GetBuyButton()
{
    return static_cast<GUIButton*>(gState.mBuyButton);
}

GUIButton* GetSellButton()
{
    return static_cast<GUIButton*>(gState.mSellButton);
}

std::string LevelText(const Row& row)
{
    if (row.mLevel == 0 && !row.mAttribute)
        return "";
    return std::to_string(row.mLevel);
}

void OpenEditBox(const std::string& id)
{
    CloseEditBox();
    int found = -1;
    for (size_t i = 0; i < gState.mRows.size() && found < 0; ++i)
        if (SameIgnoringCase(gState.mRows[i].mId, id))
            found = int(i);
    if (found < 0)
        return;
    gState.mSelected = found;
    const Row& row = gState.mRows[size_t(found)];
    SetRowsShown(false);
    std::string text = "|cffffcc00" + CharacterScreens::SkillName(row.mId) + "\n|cffbfbfbf" +
                       Language::Translate("skillsAndAttributesScreen.currentLevel") + " " +
                       std::to_string(row.mLevel) + "\n|cffffffff" +
                       Language::Translate((row.mId + ".tinyDescription").c_str());
    const int maxLevel = row.mAttribute ? 6 : 12;
    if (row.mLevel < maxLevel)
        text += std::string("\n\n|cffcccccc") + Language::Translate("skillsAndAttributesScreen.nextLevel") + " (" +
                Language::Translate("skillsAndAttributesScreen.level") + " " + std::to_string(row.mLevel + 1) + ")";
    gState.mEditText = CharacterScreens::MakeText(gClientFonts.mChatFont, text, kTextWidth);
    gState.mEditIcon = CharacterScreens::MakeSkillIcon(gState.mIconSheet, row.mId, 48.0f, nullptr);
    Rect rect(0, 0, 190, 0);
    const std::string buy =
        row.mCanBuyText.empty() ? Language::Translate("skillsAndAttributesScreen.buy") : row.mCanBuyText;
    GUIButton* buyButton = CreateButton(buy.c_str(), rect, nullptr);
    buyButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnBuy(); });
    rect = Rect(0, 0, 190, 0);
    const std::string sell =
        row.mCanSellText.empty() ? Language::Translate("skillsAndAttributesScreen.sell") : row.mCanSellText;
    GUIButton* sellButton = CreateButton(sell.c_str(), rect, nullptr);
    sellButton->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { OnSell(); });
    // A button the reply does not allow only looks disabled: its click says no.
    for (auto [button, allowed] : {std::pair<GUIButton*, bool>{buyButton, row.mCanBuy}, {sellButton, row.mCanSell}})
        if (!allowed)
        {
            button->SetCallback(GUIEventType::MouseOver, nullptr);
            button->SetCallback(GUIEventType::MouseOut, nullptr);
            button->mColour = 0x77FFFFFF;
        }
    gState.mBuyButton = buyButton;
    gState.mSellButton = sellButton;
    rect = Rect(0, 0, 0, 0);
    GUIButton* close = CreateLinkButton("X", rect, nullptr);
    close->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { CloseEditBox(); });
    gState.mCloseButton = close;
    Layout();
}

void CloseEditBox()
{
    gState.mSelected = -1;
    for (GUIElement2** element :
         {&gState.mEditText, &gState.mEditIcon, &gState.mBuyButton, &gState.mSellButton, &gState.mCloseButton})
        DestroyElement(*element);
    SetRowsShown(true);
}

void OnBuy()
{
    if (gState.mSelected < 0)
        return;
    const Row& row = gState.mRows[size_t(gState.mSelected)];
    if (!row.mCanBuy)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    CharacterScreens::SendCharacterCommand("buySkill", "characterId", {{"skillId", row.mId}});
}

void OnSell()
{
    if (gState.mSelected < 0)
        return;
    const Row& row = gState.mRows[size_t(gState.mSelected)];
    if (!row.mCanSell)
    {
        InterfaceSounds::PlayNoMana();
        return;
    }
    CharacterScreens::SendCharacterCommand("sellSkill", "characterId", {{"skillId", row.mId}});
}

void OnBack()
{
    gStartScreenEntry.mReplyText.clear();
    gPendingScreen = &kViewCharacterScreen;
}
} // namespace SkillsAndAttributesScreen
