/*
 * Draws a load's progress through repeated calls of ShowLoadingScreen. The first call builds the
 * boxes, the hint and the picture, later calls move the bar and redraw once it has advanced
 * enough, and a call with 100 draws the last frame and frees the objects. gLoadingScreen carries
 * the state between calls and gObjects the elements that are drawn. LoadingProgressCallback feeds
 * in the load monitor's estimate, which stays below 100, so the closing call has to come from
 * elsewhere.
 */
#include "client/loadingScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/frontEndHooks.h"
#include "client/hudHooks.h"
#include "client/loadMonitor.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/gui/guiElement2.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "platform/input/keyboard.h"
#include "util/random.h"
#include "util/xmlDocument.h"
#include "world/world.h"

#include <string>
#include <vector>

LoadingScreenState gLoadingScreen;
// Called with the percent for each frame drawn, after the scene ends and before it is presented;
// may be null.
void (*gLoadingFrameObserver)(int percent) = nullptr;

namespace
{
constexpr int kSysRq = 183;
constexpr float kBarSpan = 480.0f;
// A frame costs as much as loading dozens of objects, and a level calls for
// one per object: the screen is drawn again only when the bar has moved on
// by this many percent, so a load draws at most 21 frames however many
// steps it reports, and on any machine the same ones.
constexpr int kDrawStep = 5;

// A box drawn as a nine-slice frame; without its frame file it is a plain
// box of the fallback colour, so the bar still shows.
class LoadingBox : public GUIElement2
{
public:
    LoadingBox(GUIManager2* manager, const Rect& rect, const char* frameFile, uint32_t fallback)
        : GUIElement2(manager, "", rect, nullptr), mFrame(gApplication.mDevice), mFallback(fallback)
    {
        mFrame.FromFile(frameFile);
    }
    void Render() override
    {
        if (mFrame.IsLoaded())
            mFrame.Draw(GetManager(), GetRect(), 0xFFFFFFFF, 4, nullptr);
        else
            GetManager()->AddRenderItem(GetRect(), nullptr, 4, Rect(0.0f, 0.0f, 1.0f, 1.0f), mFallback, nullptr, 1);
    }

private:
    GUIRenderFrame mFrame;
    uint32_t mFallback;
};

// Made by the first call of a loading sequence, gone after the last.
struct LoadingObjects
{
    GUIManager2* mManager = nullptr;
    LoadingBox* mBehind = nullptr;
    LoadingBox* mBar = nullptr;
    GUIText* mHint = nullptr;
    Texture* mPicture = nullptr;
};
LoadingObjects gObjects;

// Without the file, or with no hints in it, the list stays empty, the index is -1 and the result
// is an empty key.
std::string PickHint()
{
    XMLDocument document;
    std::vector<std::string> keys;
    if (document.Load("system/hints.xml"))
    {
        XMLNodeList* list = document.GetChildren("hint");
        for (int i = 0; i < list->Length(); ++i)
            keys.push_back(list->Get(i)->GetText());
    }
    const int index = PickHintIndex(Rand15(), int(keys.size()));
    return index >= 0 ? keys[size_t(index)] : std::string();
}

// The picture is taken only here, so one passed by a later call of the same sequence is ignored.
void OpenLoadingScreen(const char* picture)
{
    gLoadingScreen.mOpen = true;
    // -1 means that no frame has been drawn yet, which makes the first call draw whatever its
    // percent is.
    gLoadingScreen.mDrawnPercent = -1;
    gLoadingScreen.mHintKey = PickHint();
    gObjects.mManager = new GUIManager2();
    gObjects.mBehind = new LoadingBox(gObjects.mManager, Rect(0.0f, 0.0f, 500.0f, 35.0f),
                                      "system/loadingProgressBehind.xml", 0xE0201C18);
    gObjects.mBar =
        new LoadingBox(gObjects.mManager, Rect(0.0f, 0.0f, 483.0f, 19.0f), "system/loadingProgressBar.xml", 0xFFDCA028);
    std::string hint = "|cFFFFCC00";
    hint += Language::Translate("hint");
    hint += ":|r ";
    if (!gLoadingScreen.mHintKey.empty())
        hint += Language::Translate(gLoadingScreen.mHintKey.c_str());
    // The hint box is 480 pixels wide; a long hint wraps inside it.
    if (gHudHooks.mLayoutText != nullptr && gClientFonts.mFont != nullptr)
    {
        std::string wrapped;
        gHudHooks.mLayoutText(gClientFonts.mFont, 480.0f, hint.c_str(), wrapped);
        hint = wrapped;
    }
    gObjects.mHint = new GUIText(gObjects.mManager, "", Rect(0.0f, 0.0f, 480.0f, 60.0f), nullptr);
    // The same font was used for the wrapping above; another one here would break lines at the
    // wrong widths.
    gObjects.mHint->SetFont(gClientFonts.mFont);
    gObjects.mHint->SetText(hint.c_str());
    gLoadingScreen.mHintText = hint;
    if (picture != nullptr && gApplication.mDevice != nullptr)
        gObjects.mPicture = gApplication.mDevice->GetTexture(picture, 4);
}

// The elements are destroyed before the manager they were built with. Clearing mOpen at the end
// lets the next ShowLoadingScreen start a new sequence with a newly picked hint.
void CloseLoadingScreen()
{
    DestroyElement(gObjects.mBar);
    DestroyElement(gObjects.mBehind);
    DestroyElement(gObjects.mHint);
    delete gObjects.mManager;
    gObjects.mManager = nullptr;
    if (gObjects.mPicture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(gObjects.mPicture);
    gObjects.mPicture = nullptr;
    gLoadingScreen.mOpen = false;
}
} // namespace

// Maps a draw from 0 to 32767 onto an index below count by cutting the range into equal steps.
// With 10 hints a step is 32767 / 10 + 1 = 3277, so a draw of 20000 gives 6 and 32767 gives 9. The
// added 1 keeps the top draw in range and the divisor above zero for a large count.
int PickHintIndex(int draw, int count)
{
    if (count <= 0)
        return -1;
    const int index = draw / (32767 / count + 1);
    // Only a draw above 32767 can reach count or more; it falls back to the first hint.
    return index >= count ? 0 : index;
}

void ShowLoadingScreen(const char* levelName, const char* picture, int percent)
{
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (!gLoadingScreen.mOpen)
        OpenLoadingScreen(picture);

    Device3D* device = gApplication.mDevice;
    const float cx = device != nullptr ? float(device->GetViewportWidth()) * 0.5f : 0.0f;
    const float cy = device != nullptr ? float(device->GetViewportHeight()) * 0.5f : 0.0f;
    // Everything is placed from the viewport's centre on each call, so a changed viewport size is
    // followed. The 500 pixel box starts 250 left of the centre, the bar sits 7 pixels inside it,
    // and the 480 pixel hint starts 240 left.
    gObjects.mBehind->MoveTo(cx - 250.0f, cy + 80.0f);
    gObjects.mBar->MoveTo(cx - 250.0f + 7.0f, cy + 80.0f + 7.0f);
    gObjects.mHint->MoveTo(cx - 240.0f, cy + 135.0f);
    // The width runs from 3 pixels at 0 percent through 243 at 50 to 483 at 100, the full width
    // the bar was created with.
    gLoadingScreen.mBarWidth = 3.0f + float(percent) * 0.01f * kBarSpan;
    Rect bar = gObjects.mBar->GetRect();
    bar.right = bar.left + gLoadingScreen.mBarWidth;
    gObjects.mBar->SetRect(bar);

    gLoadingScreen.mStatusLine = Language::Translate("loading");
    gLoadingScreen.mStatusLine += " ";
    gLoadingScreen.mStatusLine += levelName != nullptr ? levelName : "";
    gLoadingScreen.mStatusLine += "... ";
    gLoadingScreen.mStatusLine += std::to_string(percent);
    gLoadingScreen.mStatusLine += "%";

    // Integer division sorts percents into steps of 5: after a frame at 12, 14 is in the same step
    // and is skipped, while 15 starts the next and is drawn. 100 is always due, because the return
    // below would otherwise skip the closing of the screen.
    const bool due = gLoadingScreen.mDrawnPercent < 0 || percent >= 100 ||
                     percent / kDrawStep != gLoadingScreen.mDrawnPercent / kDrawStep;
    if (!due)
        return;
    // Noted before the device is asked, so a step whose scene cannot begin is not retried; drawing
    // resumes with the next step.
    gLoadingScreen.mDrawnPercent = percent;
    if (device != nullptr && device->HasDeviceAccess() && device->SceneBegin())
    {
        device->SceneClear(0, true, true, true);
        if (gObjects.mPicture != nullptr)
        {
            device->SetTextureFilterMode(0, 2);
            device->DrawRect(FloatRect{0.0f, 0.0f, float(gApplication.mClientWidth), float(gApplication.mClientHeight)},
                             ColourARGB{}, FloatRect{0.0f, 0.0f, 1.0f, 1.0f}, BlendMode::Default, gObjects.mPicture);
        }
        else if (gFrontEndHooks.mDrawBackground != nullptr)
            gFrontEndHooks.mDrawBackground();
        // The logos go over the picture or background and under the bar and texts, which are
        // rendered after them.
        DrawTitleLogo();
        DrawPublisherLogo();
        device->Alpha(true);
        device->SetAlphaCompare(0);
        gObjects.mManager->Render(device);
        if (gClientFonts.mFont != nullptr)
            RenderString2(device, gClientFonts.mFont, cx - 240.0f, cy + 60.0f, gLoadingScreen.mStatusLine.c_str());
        device->SceneEnd();
        if (gLoadingFrameObserver != nullptr)
            gLoadingFrameObserver(percent);
        device->ScenePresent();
    }

    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard != nullptr)
    {
        // The key state is refreshed only on calls that were due, so the screenshot key is noticed
        // at the pace of the drawn frames.
        keyboard->Update();
        if (keyboard->WasKeyPressed(kSysRq) && device != nullptr)
            device->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    }

    // This comes last because the drawing above still uses the objects. It does not depend on the
    // device, so they are freed even when no frame could be drawn.
    if (percent >= 100)
        CloseLoadingScreen();
}

void LoadingProgressCallback(World* world)
{
    // Needs a step begun in the load monitor; without one the progress is 0. A quarter of the
    // expected time gives 25. If this call opens the screen, the null picture leaves it with the
    // front end's background.
    const int percent = int(GetLoadMonitor().GetProgress() * 100.0f);
    ShowLoadingScreen(world != nullptr ? world->mLevelName : "", nullptr, percent);
}
