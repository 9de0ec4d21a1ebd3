/*
 * Provides the picture behind the front end's screens and the bars at the window's top and bottom.
 * Everything is kept in gFrontEndBackground and made on first use: Load picks a random picture and
 * keeps it until Unload. The two Show functions create whatever elements are missing and then fit
 * them to the window, so a screen can call them in every frame. The bars borrow their frames from
 * the background, which is why Unload takes the bars down before it deletes the frames.
 */
#include "frontend/frontEndBackground.h"

#include "app/application.h"
#include "client/clientFonts.h"
#include "client/screen.h"
#include "frontend/frontEndWidgets.h"
#include "interface/guiFrameBox.h"
#include "interface/guiImage.h"
#include "platform/graphics/device3D.h"
#include "platform/gui/guiButton.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiRenderFrame.h"
#include "platform/gui/guiText.h"
#include "world/globalState.h"

#include <cstdlib>
#include <string>

FrontEndBackground gFrontEndBackground;

namespace
{
struct Picture
{
    // Also the picture's file name: Load puts it between system/textures/ and .dds.
    const char* mLevelName;
    const char* mTeamName;
};
constexpr Picture kPictures[3] = {
    {"Saltreach Isle", "Light"},
    {"Greywatch Bastion", "Dark"},
    {"Ruins of Oldmere", "Dark"},
};

GUIManager2* Gui()
{
    return gGlobalState.guiManager;
}

// The frame pointer is cleared first so that destroying the box cannot touch the frame, which the
// next box will use again.
void DestroyBox(GUIFrameBox*& box)
{
    if (box != nullptr)
        box->mFrame = nullptr; // borrowed from the background record
    DestroyElement(box);
}

// The elements borrow their sheet; its use is given back once they are gone.
void ReleaseTexture(Texture* texture)
{
    if (texture != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(texture);
}

float ClientWidth()
{
    return float(gApplication.mClientWidth);
}

float ClientHeight()
{
    return float(gApplication.mClientHeight);
}
} // namespace

// Splits 0 to 32767 into three nearly equal parts: up to 10922 gives 0, up to 21845 gives 1, the
// rest 2. Where rand() goes higher, values from 32769 on fall back to 0, so the index stays inside
// kPictures. The value must not be negative.
int FrontEndBackground::PictureIndex(int randomValue)
{
    const int index = randomValue / 10923;
    return index >= 3 ? 0 : index;
}

void FrontEndBackground::Load()
{
    // Draw calls this in every frame; without the test the picture would change each time and the
    // frames would leak.
    if (mLoaded)
        return;
    const Picture& picture = kPictures[PictureIndex(rand())];
    mLevelName = picture.mLevelName;
    mTeamName = picture.mTeamName;
    Device3D* device = gApplication.mDevice;
    if (device != nullptr)
        mBackground = device->GetTexture((std::string("system/textures/") + mLevelName + ".dds").c_str(), 4);
    // A frame file that does not load leaves its bar empty; the log says why.
    mBottomFrame = new GUIRenderFrame(device);
    mBottomFrame->FromFile("system/frontEndBottom.xml");
    mTopFrame = new GUIRenderFrame(device);
    mTopFrame->FromFile("system/frontEndTop.xml");
    // Set even if the picture or a frame did not load, so a missing file is not tried again in
    // every frame.
    mLoaded = true;
}

void FrontEndBackground::Draw()
{
    Load();
    Device3D* device = gApplication.mDevice;
    if (device == nullptr)
        return;
    device->SetTextureFilterMode(0, 2);
    const FloatRect rect{0.0f, 0.0f, ClientWidth(), ClientHeight()};
    // Stays just inside the picture's edges so that filtering does not reach past its border.
    const FloatRect uv{0.001f, 0.001f, 0.999f, 0.999f};
    device->DrawRect(rect, ColourARGB{1.0f, 1.0f, 1.0f, 1.0f}, uv, 4, mBackground, nullptr, nullptr, 0);
}

void FrontEndBackground::Unload()
{
    // Both bars go first, as their boxes still point to the frames deleted below.
    FrontEndBottomBar::Show(false);
    FrontEndMessageBox::Show(false, "");
    if (mBackground != nullptr && gApplication.mDevice != nullptr)
        gApplication.mDevice->Release(mBackground);
    mBackground = nullptr;
    delete mBottomFrame;
    mBottomFrame = nullptr;
    delete mTopFrame;
    mTopFrame = nullptr;
    // The next Load starts afresh and may pick another picture.
    mLoaded = false;
}

namespace FrontEndMessageBox
{
void Show(bool show, const char* text)
{
    FrontEndBackground& background = gFrontEndBackground;
    if (!show)
    {
        DestroyBox(background.mTopBox);
        DestroyElement(background.mStatusText);
        if (background.mCloseButton != nullptr)
        {
            // Read before the button is destroyed, because the pointer is lost with it; the
            // texture itself is released only afterwards.
            Texture* texture = background.mCloseButton->mTexture;
            DestroyElement(background.mCloseButton);
            ReleaseTexture(texture);
        }
        return;
    }
    GUIManager2* gui = Gui();
    if (gui == nullptr)
        return;
    Device3D* device = gApplication.mDevice;
    if (background.mStatusText == nullptr)
    {
        background.mStatusText = new GUIText(gui, "", Rect(0, 0, 0, 0), nullptr);
        background.mStatusText->SetFont(gClientFonts.mChatFont);
        background.mStatusText->MoveTo(10.0f, 11.0f);
        gui->BringToBack(background.mStatusText);
    }
    if (background.mCloseButton == nullptr)
    {
        GUIButton* button = new GUIButton(gui, "CloseButton", Rect(0, 0, 34, 34), nullptr);
        // Without a device the button has no image, but it still gets its callback.
        if (device != nullptr)
        {
            // The cell is given in pixels of the interface sheet.
            TextureRect cell;
            cell.mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
            cell.SetPixels(480.0f, 518.0f, 34.0f, 34.0f);
            button->mTexture = cell.mTexture;
            button->mTextureRect = Rect(cell.mLeft, cell.mTop, cell.mRight, cell.mBottom);
        }
        button->SetCallback(GUIEventType::MouseUp, [](GUIElement2*, GUIEvent*) { RequestQuit(); });
        gui->BringToBack(button);
        background.mCloseButton = button;
    }
    if (background.mTopBox == nullptr)
    {
        background.Load();
        background.mTopBox = new GUIFrameBox(gui, "", Rect(0, 0, 0, 0), nullptr);
        background.mTopBox->mFrame = background.mTopFrame;
        // The box is sent to the back last, so it lies behind the text and the button sent there
        // before it.
        gui->BringToBack(background.mTopBox);
    }
    // A null text becomes an empty one, since appending null to a std::string is undefined.
    background.mStatusText->SetText((std::string("|cffcccccc") + (text ? text : "")).c_str());
    background.mTopBox->SetRect(Rect(0.0f, 0.0f, ClientWidth(), 50.0f));
    // The button is 34 wide, which leaves 6 pixels to the right edge: in a window 1024 wide it
    // spans 984 to 1018.
    background.mCloseButton->MoveTo(ClientWidth() - 40.0f, 5.0f);
}
} // namespace FrontEndMessageBox

namespace FrontEndBottomBar
{
void Show(bool show)
{
    FrontEndBackground& background = gFrontEndBackground;
    if (!show)
    {
        DestroyBox(background.mBottomBox);
        if (background.mEmblem != nullptr)
        {
            // The same order as for the close button: note the sheet, destroy the image, then give
            // back its use of the sheet.
            Texture* texture = background.mEmblem->mImage.mTexture;
            DestroyElement(background.mEmblem);
            ReleaseTexture(texture);
        }
        return;
    }
    GUIManager2* gui = Gui();
    if (gui == nullptr)
        return;
    if (background.mEmblem == nullptr)
    {
        background.mEmblem = new GUIImage(gui, "", Rect(0, 0, 85, 24), nullptr);
        if (Device3D* device = gApplication.mDevice)
        {
            background.mEmblem->mImage.mTexture = device->GetTexture("system/textures/gameGUI.dds", 4);
            background.mEmblem->mImage.SetPixels(909.0f, 914.0f, 85.0f, 24.0f);
        }
        gui->BringToBack(background.mEmblem);
    }
    if (background.mBottomBox == nullptr)
    {
        // mBottomFrame exists only after Load, and this function may run before the first Draw.
        background.Load();
        background.mBottomBox = new GUIFrameBox(gui, "", Rect(0, 0, 0, 0), nullptr);
        background.mBottomBox->mFrame = background.mBottomFrame;
        gui->BringToBack(background.mBottomBox);
    }
    // In a window 768 high the bar spans 709 to 768 and the emblem, 24 high, 726 to 750, about the
    // bar's middle.
    background.mBottomBox->SetRect(Rect(0.0f, ClientHeight() - 59.0f, ClientWidth(), ClientHeight()));
    background.mEmblem->MoveTo(10.0f, ClientHeight() - 42.0f);
    background.mEmblem->mBlendMode = 4;
}
} // namespace FrontEndBottomBar
