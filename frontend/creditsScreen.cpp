/*
 * Plays the rolling credits: Enter reads the companies from XML into gState, Frame moves the list
 * and the logo's blur by the elapsed time and draws both, and Leave drops the list and the back
 * button. The drawing order matters: backdrop, logo, list, the black fades that hide the list's
 * ends, and the front end's elements last. DrawList and ListHeight step through the companies by
 * the same pixel amounts, and the height decides when the logo sharpens again and when the screen
 * ends.
 */
#include "frontend/creditsScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/frameOverlays.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/frontEndWidgets.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/triangleList.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/keyboard.h"
#include "util/xmlDocument.h"
#include "world/globalState.h"

#include <algorithm>
#include <cmath>

const Screen kCreditsScreen = {CreditsScreen::Enter, CreditsScreen::Frame, CreditsScreen::Leave, nullptr, nullptr};

namespace
{
constexpr int kEscape = 1;
constexpr int kF10 = 68;
constexpr float kScrollSpeed = 25.0f;
// The phase stops here, where the sine reaches 1; beyond it the copies would draw together again.
// At kBlurSpeed the way from 0 takes about 12.6 seconds.
constexpr float kHalfPi = 1.5707964f;
// The logo dissolves at this many radians of the blur's phase a second, and
// comes back twice as fast once the list has nearly passed (so, against the
// dissolving that goes on, as slowly as it went).
constexpr float kBlurSpeed = 0.125f;
constexpr float kFocusSpeed = 0.25f;

struct CreditsScreenState
{
    std::vector<CreditsScreen::Company> mCompanies;
    std::string mStatusText;
    // The list's top in window pixels. It falls as the list rises and goes negative once the top
    // has left the window.
    float mScrollY = 0.0f;
    float mBlurPhase = 0.0f;
    // Made by Enter and destroyed by Leave; Frame moves it without a null test, so Enter must have
    // run.
    GUIElement2* mBackButton = nullptr;
};
CreditsScreenState gState;

// The title logo: 64 faint copies spread on a grid of offsets 0, s, 2s, 3s,
// 0, -s, -2s, -3s each way (s the sine of the phase), under one sharp copy
// that fades out as the copies spread.
void DrawBlurredLogo(Device3D* device, float w, float h)
{
    Texture* title = gClientTextures.mTitle;
    if (title == nullptr)
        return;
    // The cut to whole pixels keeps the sharp copy off half pixels: a width of 1025 gives 256, not
    // 256.5.
    const float x = float(int(w * 0.5f - 256.0f));
    const float y = float(int(h * 0.5f - 170.0f));
    // On a 512 x 512 texture this is texels 5 to 507 across and 5 to 145 down, 502 x 140, the very
    // size drawn below. Change the two together or the logo is scaled.
    const FloatRect uv{0.009765625f, 0.009765625f, 0.990234375f, 0.283203125f};
    const float s = std::sin(gState.mBlurPhase);
    ColourARGB faint;
    faint.mA = 0.025f;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            // Index 0 and index 4 both give no offset, so four of the 64 copies stay in place at
            // any phase. With s = 1, index 3 gives 3 pixels and index 7 gives -3.
            const float dy = i < 4 ? float(i) * s : -float(i - 4) * s;
            const float dx = j < 4 ? float(j) * s : -float(j - 4) * s;
            device->DrawRect(FloatRect{x + dx, y + dy, x + dx + 502.0f, y + dy + 140.0f}, faint, uv, BlendMode::Default,
                             title);
        }
    device->SetTextureFilterMode(0, 1);
    ColourARGB sharp;
    // At a phase of pi / 6 the sine is 0.5 and the sharp copy is half faded. The max keeps
    // rounding from making the alpha negative.
    sharp.mA = std::max(1.0f - s, 0.0f);
    device->DrawRect(FloatRect{x, y, x + 502.0f, y + 140.0f}, sharp, uv, BlendMode::Default, title);
}

// One screen rectangle from the top colour down to the bottom one (0xAARRGGBB).
void DrawGradientQuad(Device3D* device, const FloatRect& rect, uint32_t top, uint32_t bottom)
{
    TriangleList* list = device->Get2DTriangleList();
    if (list == nullptr)
        return;
    // The list is the device's own and may still hold earlier triangles, so it is emptied before
    // the two of this rectangle go in.
    list->mNumTriangles = list->mNumVertices = 0;
    // The two triangles share the diagonal from top right to bottom left with the same colours at
    // its ends, so no seam shows, and both run the same way round.
    AddScreenTriangle(list, rect.mLeft, rect.mTop, rect.mRight, rect.mTop, rect.mLeft, rect.mBottom, top, top, bottom);
    AddScreenTriangle(list, rect.mRight, rect.mTop, rect.mRight, rect.mBottom, rect.mLeft, rect.mBottom, top, bottom,
                      bottom);
    RenderScreenTriangles(device, list);
}

// Black swallows the list at the bottom, under the bar, and at the top.
void DrawEdgeFades(Device3D* device, float w, float h)
{
    // In a window 768 high the fade runs from 518 to 668 and solid black from there down. Enter
    // starts the list at 668, so its first lines rise out of the black.
    DrawGradientQuad(device, FloatRect{0.0f, h - 250.0f, w, h - 100.0f}, 0x00000000, 0xFF000000);
    DrawGradientQuad(device, FloatRect{0.0f, h - 100.0f, w, h}, 0xFF000000, 0xFF000000);
    DrawGradientQuad(device, FloatRect{0.0f, 0.0f, w, 150.0f}, 0xFF000000, 0x00000000);
}

// Adds to the companies already read, so the order of the calls is the order on the screen.
void LoadFile(const std::string& path)
{
    XMLDocument document;
    // A missing or broken file only makes the list shorter.
    if (document.Load(path.c_str()))
        CreditsScreen::ReadCredits(document, gState.mCompanies);
}

// Draws the whole list, including what lies outside the window. A missing font skips its lines but
// y still advances, so the list keeps the height ListHeight reports. Any change to a step here
// must be made there too.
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
// Missing attributes become empty strings and missing child lists count as empty. Category titles
// go through Language::Translate, company and person names are taken as written.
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
                // A person without text stays as an empty line, since a std::string must not be
                // built from null.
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

// Each company takes 40 + 80 pixels, each category 25 + 15 and each person 20. A company with
// categories of three and one persons is 120 + 100 + 60 = 280 high.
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

float GetBlurPhase()
{
    return gState.mBlurPhase;
}

void Enter()
{
    gState.mStatusText = Language::Translate("creditsScreen.top");
    gClient.mCursorId = 0;
    // ReadCredits only appends, so what an earlier visit left must go first.
    gState.mCompanies.clear();
    LoadFile("system/credits.xml");
    if (gSettings.mPublisher.GetLength() > 0)
    {
        // The setting names a file: only a plain name may reach the path.
        const std::string publisher = gSettings.mPublisher.GetText();
        // Dots, slashes and backslashes fail the test below, so the name cannot lead out of
        // system/. A name that fails, or is longer than 32 characters, adds no second file, and
        // the screen goes on with the first.
        bool plain = publisher.size() <= 32;
        for (char c : publisher)
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (plain)
            LoadFile("system/credits_" + publisher + ".xml");
    }
    gState.mScrollY = float(gApplication.mClientHeight) - 100.0f;
    gState.mBlurPhase = 0.0f;
    gState.mBackButton = CreateBackButton(OnBack);
}

void Frame()
{
    // The list and the logo move with the time that passed, drawn or not.
    const float dt = gApplication.mLastFrameTime;
    gState.mBlurPhase = std::min(gState.mBlurPhase + dt * kBlurSpeed, kHalfPi);
    gState.mScrollY -= dt * kScrollSpeed;
    // From 250 to -100 the end travels 350 pixels, 14 seconds at kScrollSpeed. The net return of
    // 0.125 a second needs about 12.6 for a full blur, so the logo is sharp before the screen
    // closes. An empty list has height 0 and closes once mScrollY itself is below -100.
    const float end = gState.mScrollY + ListHeight(gState.mCompanies);
    if (end < 250.0f)
        gState.mBlurPhase = std::max(gState.mBlurPhase - dt * kFocusSpeed, 0.0f);
    if (end < -100.0f)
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
    // Placed anew in each drawn frame, so the button follows a change of the window's size.
    gState.mBackButton->MoveTo(w * 0.5f - 75.0f, h - 50.0f);
    Device3D* device = gApplication.mDevice;
    if (!device->SceneBegin())
        return;
    device->SceneClear(0, true, true, true);
    device->Alpha(true);
    device->SetAlphaCompare(0);
    gFrontEndBackground.Draw();
    DrawBlurredLogo(device, w, h);
    DrawList(device, w);
    DrawEdgeFades(device, w, h);
    // Both calls create their elements when missing and fit them to the window, so they come
    // before the GUI is rendered.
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
