// Loads outside text as one of the files a player may replace in the game
// folder: the load monitor's remembered times, the preload list, the game's
// and the editor's cameras, the credits, the tutorial pop-ups, the loading
// screen's hints and the scroll bars' styles. The first byte chooses the
// file, the rest is its text. Whatever it holds, the reader neither crashes
// nor keeps more than it promises, and what the program makes of it stays
// usable: a loading bar between empty and nearly full, a camera that moves,
// a hint that is one of the file's, a scroll position within its range.
#include "client/loadMonitor.h"
#include "client/loadingScreen.h"
#include "client/preloader.h"
#include "frontend/creditsScreen.h"
#include "fuzz/fuzzSupport.h"
#include "interface/guiTutorialPopUp.h"
#include "mireluneSourcePaths.h"
#include "platform/gui/guiManager2.h"
#include "platform/gui/guiScrollbar.h"
#include "platform/storage/storage.h"
#include "util/xmlDocument.h"
#include "world/camera.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using FuzzSupport::Check;

namespace
{

void CheckProgress(const LoadMonitor& monitor)
{
    for (float elapsed : {0.0f, 0.5f, 100.0f, 1e30f})
    {
        const float progress = monitor.GetProgressAfter(elapsed);
        Check(progress >= 0.0f && progress <= LoadMonitor::kMaxProgress);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = FuzzSupport::EnterScratchGameFolder("playerFiles", MIRELUNE_GAME_DIR, {"system"});
    if (!ready || size < 1 || size > (64u << 10))
    {
        return 0;
    }
    const uint8_t* text = data + 1;
    const size_t length = size - 1;
    // The high bit picks the second file of a kind (the editor's camera, the other
    // scroll bar).
    switch ((data[0] & 0x7F) % 7)
    {
    case 0:
    {
        if (!FuzzSupport::ReplaceFile(LoadMonitor::kFileName, text, length))
            return 0;
        LoadMonitor monitor;
        Check(monitor.GetEntries().size() <= LoadMonitor::kMaxEntries);
        // Every remembered step, and one that is new.
        std::vector<std::string> names;
        for (const LoadMonitor::Entry& entry : monitor.GetEntries())
            names.push_back(entry.mName);
        names.push_back("fuzz new step");
        for (const std::string& name : names)
        {
            monitor.Begin(name.c_str());
            CheckProgress(monitor);
            monitor.EndWith(1.5f);
        }
        Check(monitor.GetEntries().size() <= LoadMonitor::kMaxEntries);
        // What was saved reads back as it was.
        const std::vector<LoadMonitor::Entry> saved = monitor.GetEntries();
        monitor.Load();
        Check(monitor.GetEntries().size() == saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
            Check(monitor.GetEntries()[i].mName == saved[i].mName);
        break;
    }
    case 1:
    {
        if (!FuzzSupport::ReplaceFile("system/preload.xml", text, length))
            return 0;
        World world(World::kServer);
        auto preloader = std::make_unique<Preloader>(&world);
        preloader->Preload(nullptr);
        for (const Creature* creature : preloader->GetCreatures())
            Check(creature != nullptr);
        break;
    }
    case 2:
    {
        const char* file = (data[0] & 0x80) != 0 ? "system/cameraEdit.xml" : "system/cameraGame.xml";
        if (!FuzzSupport::ReplaceFile(file, text, length))
            return 0;
        std::unique_ptr<Camera> camera(LoadCamera(file, Vector3(16.0f, 0.0f, -16.0f)));
        if (camera != nullptr)
        {
            camera->Zoom(1.0f);
            camera->AddPitch(0.1f);
            camera->AddRotation(-0.2f);
            for (float dt : {0.0f, 0.016f, 1.0f})
                camera->Update(dt, nullptr, true);
        }
        break;
    }
    case 3:
    {
        XMLDocument document;
        const std::string credits(reinterpret_cast<const char*>(text), length);
        if (!document.ParseText(credits.c_str()))
            return 0;
        std::vector<CreditsScreen::Company> companies;
        CreditsScreen::ReadCredits(document, companies);
        const float height = CreditsScreen::ListHeight(companies);
        Check(height >= 0.0f);
        break;
    }
    case 5:
    {
        if (!FuzzSupport::ReplaceFile("system/hints.xml", text, length))
            return 0;
        ShowLoadingScreen("fuzz", nullptr, 0);
        const std::string key = gLoadingScreen.mHintKey;
        ShowLoadingScreen("fuzz", nullptr, 100);
        Check(!gLoadingScreen.mOpen);
        if (!key.empty())
        {
            // The hint shown is one the file holds.
            XMLDocument document;
            Check(document.Load("system/hints.xml"));
            bool found = false;
            XMLNodeList* hints = document.GetChildren("hint");
            for (int i = 0; i < hints->Length() && !found; ++i)
                found = key == hints->Get(i)->GetText();
            Check(found);
        }
        break;
    }
    case 6:
    {
        const char* file = (data[0] & 0x80) != 0 ? "system/newScrollbar.xml" : "system/scrollBar.xml";
        if (!FuzzSupport::ReplaceFile(file, text, length))
            return 0;
        GUIManager2 manager;
        auto* bar = new GUIScrollbar(&manager, "fuzz", Rect(0.0f, 0.0f, 13.0f, 200.0f), nullptr);
        if (bar->Load(file, nullptr))
        {
            bar->SetParameters(200.0f, 1000.0f, 10.0f);
            bar->OnUpdate();
            for (float to : {-5.0f, 500.0f, 1e30f})
            {
                bar->ScrollTo(to);
                Check(bar->GetPosition() >= 0.0f && bar->GetPosition() <= bar->GetMaximum());
            }
            bar->OnMouseWheel(-120);
            Check(bar->GetPosition() >= 0.0f && bar->GetPosition() <= bar->GetMaximum());
            manager.Render(nullptr);
        }
        bar->Destroy();
        bar->Release();
        break;
    }
    default:
    {
        if (!FuzzSupport::ReplaceFile("system/tutorialPopups.xml", text, length))
            return 0;
        UnloadTutorialPopups();
        LoadTutorialPopups();
        for (const auto& popup : gTutorialPopups)
        {
            Check(popup->id.GetLength() > 0 && popup->headline.GetLength() > 0 && popup->content.GetLength() > 0);
            ShowTutorialPopUp(popup->id.GetText(), 2.0f);
        }
        for (float dt : {0.5f, 3.0f, 3.0f})
            UpdateTutorialPopups(dt);
        UnloadTutorialPopups();
        break;
    }
    }
    return 0;
}
