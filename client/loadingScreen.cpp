#include "client/loadingScreen.h"

#include "app/application.h"
#include "app/language.h"
#include "platform/graphics/device3D.h"
#include "platform/input/keyboard.h"
#include "util/random.h"
#include "util/xmlDocument.h"

#include <string>
#include <vector>

LoadingScreenState gLoadingScreen;

namespace
{
constexpr int kSysRq = 183;
constexpr float kFrameWidth = 500.0f;
constexpr float kFrameHeight = 35.0f;
constexpr float kBarHeight = 19.0f;
constexpr float kBarSpan = 480.0f;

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

void FillRect(Device3D* device, float left, float top, float right, float bottom, const ColourARGB& colour)
{
    FloatRect rect{left, top, right, bottom};
    FloatRect uv{0.0f, 0.0f, 1.0f, 1.0f};
    device->DrawRect(rect, colour, uv, BlendMode::Default, nullptr);
}
} // namespace

int PickHintIndex(int draw, int count)
{
    if (count <= 0)
        return -1;
    const int index = draw / (32767 / count + 1);
    return index >= count ? 0 : index;
}

void ShowLoadingScreen(const char* levelName, const char* picture, int percent)
{
    (void)picture;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (!gLoadingScreen.mOpen)
    {
        gLoadingScreen.mOpen = true;
        gLoadingScreen.mHintKey = PickHint();
    }

    gLoadingScreen.mStatusLine = Language::Translate("loading");
    gLoadingScreen.mStatusLine += " ";
    gLoadingScreen.mStatusLine += levelName != nullptr ? levelName : "";
    gLoadingScreen.mStatusLine += "... ";
    gLoadingScreen.mStatusLine += std::to_string(percent);
    gLoadingScreen.mStatusLine += "%";
    gLoadingScreen.mBarWidth = 3.0f + float(percent) * 0.01f * kBarSpan;

    Device3D* device = gApplication.mDevice;
    if (device != nullptr && device->HasDeviceAccess() && device->SceneBegin())
    {
        const float cx = float(device->GetViewportWidth()) * 0.5f;
        const float cy = float(device->GetViewportHeight()) * 0.5f;
        device->SceneClear(0, true, true, true);
        const float left = cx - 250.0f;
        const float top = cy + 80.0f;
        FillRect(device, left, top, left + kFrameWidth, top + kFrameHeight, ColourARGB{1.0f, 0.18f, 0.16f, 0.12f});
        FillRect(device, left + 7.0f, top + 7.0f, left + 7.0f + gLoadingScreen.mBarWidth, top + 7.0f + kBarHeight,
                 ColourARGB{1.0f, 0.86f, 0.62f, 0.16f});
        device->SceneEnd();
        device->ScenePresent();
    }

    Keyboard* keyboard = gApplication.mKeyboard;
    if (keyboard != nullptr)
    {
        keyboard->Update();
        if (keyboard->WasKeyPressed(kSysRq) && device != nullptr)
            device->SaveScreenshot("screenShots/%date%_%num3%.bmp");
    }

    if (percent >= 100)
        gLoadingScreen.mOpen = false;
}
