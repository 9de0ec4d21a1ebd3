#include "frontend/creditsScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

const Screen kCreditsScreen = {CreditsScreen::Enter, CreditsScreen::Frame, CreditsScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;
constexpr int kF10 = 68;
constexpr float kScrollSpeed = 25.0f;

struct CreditsScreenState
{
    std::vector<CreditsScreen::Company> mCompanies;
    std::string mStatusText;
    float mScrollY = 0.0f;
    GUIElement2* mBackButton = nullptr;
};
CreditsScreenState gState;

void LoadFile(const std::string& path)
{
    XMLDocument document;
    // A missing or broken file only makes the list shorter.
    if (document.Load(path.c_str()))
        CreditsScreen::ReadCredits(document, gState.mCompanies);
}

void DrawList(Device3D* device, float w)
{
    const float x = float(int(w * 0.5f - 130.0f));
    float y = gState.mScrollY;
    for (const CreditsScreen::Company& company : gState.mCompanies)
    {
        y += 40.0f;
        if (gClientFonts.mHugeFont != nullptr)
            RenderString2(device, gClientFonts.mHugeFont, x - 50.0f, y, company.mName.c_str());
        y += 80.0f;
        for (const CreditsScreen::Category& category : company.mCategories)
        {
            if (gClientFonts.mChatFont != nullptr)
                RenderString2(device, gClientFonts.mChatFont, x, y, category.mTitle.c_str());
            y += 25.0f;
            for (const std::string& person : category.mPersons)
            {
                if (gClientFonts.mFont != nullptr)
                    RenderString2(device, gClientFonts.mFont, x + 10.0f, y, person.c_str());
                y += 20.0f;
            }
            y += 15.0f;
        }
    }
}
} // namespace

namespace CreditsScreen
{
void ReadCredits(XMLDocument& document, std::vector<Company>& companies)
{
    XMLNodeList* list = document.GetChildren("company");
    for (int i = 0; list != nullptr && i < list->Length(); ++i)
    {
        XMLNode* node = list->Get(i);
        Company company;
        company.mName = node->AttributeExists("name") ? node->GetAttribute("name") : "";
        XMLNodeList* categories = node->GetChildren("category");
        for (int j = 0; categories != nullptr && j < categories->Length(); ++j)
        {
            XMLNode* categoryNode = categories->Get(j);
            Category category;
            category.mTitle =
                Language::Translate(categoryNode->AttributeExists("name") ? categoryNode->GetAttribute("name") : "");
            XMLNodeList* persons = categoryNode->GetChildren("person");
            for (int k = 0; persons != nullptr && k < persons->Length(); ++k)
            {
                const char* text = persons->Get(k)->GetText();
                category.mPersons.push_back(text != nullptr ? text : "");
            }
            company.mCategories.push_back(category);
        }
        companies.push_back(company);
    }
}

const std::vector<Company>& GetCompanies()
{
    return gState.mCompanies;
}

float ListHeight(const std::vector<Company>& companies)
{
    float height = 0.0f;
    for (const Company& company : companies)
    {
        height += 120.0f;
        for (const Category& category : company.mCategories)
            height += 40.0f + 20.0f * float(category.mPersons.size());
    }
    return height;
}

float GetScrollY()
{
    return gState.mScrollY;
}

void Enter()
{
    gState.mStatusText = Language::Translate("creditsScreen.top");
    gClient.mCursorId = 0;
    gState.mCompanies.clear();
    LoadFile("system/credits.xml");
    if (gSettings.mPublisher.GetLength() > 0)
    {
        // The setting names a file: only a plain name may reach the path.
        const std::string publisher = gSettings.mPublisher.GetText();
        bool plain = publisher.size() <= 32;
        for (char c : publisher)
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (plain)
            LoadFile("system/credits_" + publisher + ".xml");
    }
    gState.mScrollY = float(gApplication.mClientHeight) - 100.0f;
    gState.mBackButton = CreateBackButton(OnBack);
}

void Frame()
{
    // The list moves with the time that passed, drawn or not.
    gState.mScrollY -= gApplication.mLastFrameTime * kScrollSpeed;
    if (gState.mScrollY + ListHeight(gState.mCompanies) < -100.0f)
        gPendingScreen = gStartScreen;
    if (!FrontEndFrameCanDraw())
        return;
    FrontEndGuiInput();
    if (Keyboard* keyboard = gApplication.mKeyboard)
        if (keyboard->WasKeyPressed(kEscape) || keyboard->WasKeyPressed(kF10))
            gPendingScreen = gStartScreen;
    FrontEndScreenshotKey();
    const float w = float(gApplication.mClientWidth);
    const float h = float(gApplication.mClientHeight);
    gState.mBackButton->MoveTo(w * 0.5f - 75.0f, h - 50.0f);
    Device3D* device = gApplication.mDevice;
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    gFrontEndBackground.Draw();
    DrawTitleLogo();
    DrawList(device, w);
    FrontEndBottomBar::Show(true);
    FrontEndMessageBox::Show(true, gState.mStatusText.c_str());
    RenderFrontEndGui();
    PresentFrontEndScene();
}

void Leave()
{
    gState.mCompanies.clear();
    DestroyElement(gState.mBackButton);
}

void OnBack()
{
    gPendingScreen = gStartScreen;
}
} // namespace CreditsScreen
