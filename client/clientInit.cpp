#include "client/clientInit.h"

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "audio/audioManager3.h"
#include "client/client.h"
#include "client/clientCursors.h"
#include "client/clientFonts.h"
#include "client/clientTextures.h"
#include "client/cursorClip.h"
#include "client/editorLevelList.h"
#include "client/floatingTextOverlay.h"
#include "client/frontEndHooks.h"
#include "client/gameFrameRender.h"
#include "client/gameInput.h"
#include "client/graphicsDetection.h"
#include "client/hudHooks.h"
#include "client/launcherStart.h"
#include "client/preloader.h"
#include "client/screen.h"
#include "creatures/animationScriptCache.h"
#include "masterserver/localMasterServerConnection.h"
#include "masterserver/masterServerCommunicator.h"
#include "platform/graphics/device3D.h"
#include "platform/graphics/fontDescription2.h"
#include "platform/graphics/messageBox.h"
#include "platform/graphics/window.h"
#include "platform/gui/guiManager2.h"
#include "platform/input/mouse.h"
#include "platform/net/netClientInterface.h"
#include "platform/storage/storage.h"
#include "platform/system/fileWrite.h"
#include "platform/system/time.h"
#include "server/masterServerAddress.h"
#include "server/server.h"
#include "util/log.h"
#include "util/random.h"
#include "util/thread.h"
#include "util/timer.h"
#include "world/camera.h"
#include "world/globalState.h"
#include "world/levelEditor.h"
#include "world/particleSystemManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
constexpr const char* kVersionText = "v 1.39";
// How long shutdown waits for the hosted servers to tell the master server
// and end.
constexpr double kHostedServerStopSeconds = 10.0;

// Keeps the time-stamp counter's rate current while the processor's clock
// changes: a 1 ms measurement about once a second.
Thread* gTimerCalibration = nullptr;

unsigned TimerCalibrationThread(ThreadControl* control)
{
    unsigned pass = 0;
    while (control->IsRunning())
    {
        SleepMs(10);
        if (++pass % 100 == 0)
            Timer::Calibrate(1);
    }
    return 0;
}

FontDescription2* LoadFont(const char* file, float extraLineSpacing)
{
    FontDescription2* font = new FontDescription2();
    if (!font->Load(file, gApplication.mDevice))
    {
        delete font;
        return nullptr;
    }
    font->mLineSpacing += extraLineSpacing;
    return font;
}

void FreeFont(FontDescription2*& font)
{
    delete font;
    font = nullptr;
}
} // namespace

bool ClientHasItsDisplay()
{
    if (gSettings.mNoDeviceMode || gApplication.mWindow == nullptr || !IsHeadlessWindow(gApplication.mWindow))
        return true;
    // Asked for a window but given none: running on unseen would look like a
    // hang to whoever started it.
    fprintf(stderr, "Mirelune: there is no display to open the game's window on; start it with "
                    "\"noDevice\" to run without one\n");
    LogFatal("No display to open the game's window on; the program ends (\"noDevice\" runs without one)");
    return false;
}

std::string CheckGameFoldersWritable()
{
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    std::string temporary;
    if (!GetStorage()->ResolvePath("temporary", temporary))
        temporary = "temporary";
    std::string text;
    if (!FolderIsWritable("."))
        text = "The game folder \"" + folder +
               "\" cannot be written: settings, characters, game logs and recordings are not saved, and the "
               "textures the game makes for characters and the ground cannot be kept, so they may look wrong. Run "
               "the game from a folder you can write to.";
    else if (!FolderIsWritable(temporary.c_str()))
        text = "The game's cache folder \"" + (std::filesystem::path(folder) / temporary).lexically_normal().string() +
               "\" cannot be written: the textures the game makes for characters and the ground cannot be kept, "
               "so they may look wrong. Make it writable, or remove it so that the game makes it anew.";
    if (text.empty())
        return text;
    LogError("%s", text.c_str());
    // A host without a window has only its log.
    if (!gSettings.mNoDeviceMode && MessageBoxesPossible())
        ShowMessageBox("Mirelune - Game folder not writable", text.c_str());
    return text;
}

const Screen* FirstClientScreen()
{
    // Editing needs no account: the level is edited locally.
    return gSettings.mEditMode ? &kEditorLevelListScreen : gLoginScreen;
}

void ClientInit()
{
    gApplication.SetTitle("Mirelune");
    LogInfo("Starting Mirelune %s", kVersionText);
    if (!ClientHasItsDisplay())
    {
        gApplication.mEnded = true;
        gApplication.mExitProcess(1);
        return;
    }
    if (gSettings.mNoDeviceMode)
        gApplication.Minimize();
    gEndWithHostedServers = false;
    CheckGameFoldersWritable();
    // The process is not tied to one processor: the hosted servers' threads
    // and the loaders would then take their time from the frame's, and the
    // time-stamp counter the timer reads runs in step on every core of the
    // processors the game runs on.
    gTimerCalibration = new Thread();
    gTimerCalibration->Start(TimerCalibrationThread);
    SeedRand15(unsigned(TimeGetTimeMs()));
    // Offline play asks the emulated master server; nothing leaves the machine.
    if (gSettings.mLocalMode)
        gClient.mMasterServer = new LocalMasterServerConnection();
    else
        gClient.mMasterServer = NewMasterServerCommunicator();

    gClientFonts.mFont = LoadFont("system/font.xml", 0.0f);
    gClientFonts.mChatFont = LoadFont("system/font_chat.xml", 0.0f);
    gClientFonts.mSmallChatFont = LoadFont("system/font_small.xml", 1.0f);
    gClientFonts.mSmallFont = LoadFont("system/font_small.xml", 0.0f);
    gClientFonts.mHugeFont = LoadFont("system/font_huge.xml", 0.0f);

    if (Device3D* device = gApplication.mDevice)
    {
        RenderSettings& render = device->GetRenderSettings();
        render.mFullScreen = gSettings.mFullScreen;
        render.mVSync = gSettings.mVSync;
        render.mAntiAliasing = int(gSettings.mAntiAliasing);
        render.mReferenceDevice =
            gApplication.mCommandLine != nullptr && strstr(gApplication.mCommandLine, "referenceDevice") != nullptr;
        if (!gSettings.mNoDeviceMode)
        {
            const char* adapter = device->GetDeviceInfo();
            if (IsUnsupportedAdapter(adapter))
            {
                gApplication.Minimize();
                ShowMessageBox("Mirelune - Unsupported GPU",
                               "We have detected that your GPU (video device) is not supported\n"
                               "The system requirements are listed on the game's web site: "
                               "https://mirelune.example/requirements");
                LogFatal("Unsupported graphics adapter \"%s\"", adapter != nullptr ? adapter : "");
                gApplication.mEnded = true;
                gApplication.mExitProcess(1);
                return;
            }
            // Once per installation: the cleared flag is saved at shutdown, and
            // the settings found take effect at the next start.
            if (gSettings.mAutoDetectGraphicsSettings)
            {
                AutoDetectGraphicsSettings(adapter);
                gSettings.mAutoDetectGraphicsSettings = false;
            }
        }
    }

    // The run starts with nothing cached: what an earlier device loaded is
    // not this one's.
    gParticleSystemManager.Clear();
    gAnimationScriptCache.Clear();
    gFloatingTextOverlay = new FloatingTextOverlay(gClientFonts.mChatFont);
    // The renderer's programs follow the graphics settings found above. A
    // program without a device draws nothing and loads no programs.
    StartGameFrameRender(gSettings.mNoDeviceMode ? nullptr : gApplication.mDevice);

    if (Device3D* device = gApplication.mDevice)
    {
        gClientTextures.mTitle = device->GetTexture("system/textures/start.dds", 4);
        gClientTextures.mPublisherLogo = device->GetTexture(PublisherLogoFile(gSettings.mPublisher.GetText()), 4);
    }
    if (Device3D* device = gApplication.mDevice)
    {
        gCursorClip = new CursorClip(device);
        gCursorClip->AcquireDevice3DResource();
    }
    if (!LoadCursors())
    {
        LogCritical("Failed to load cursors");
        gApplication.mEnded = true;
        gApplication.mExitProcess(1);
        return;
    }
    DrawStatusFrame(Language::Translate("starting"), nullptr);
    gGlobalState.guiManager = new GUIManager2();
    if (gApplication.mMouse != nullptr)
        gGlobalState.guiManager->SetDoubleClickTime(float(gApplication.mMouse->GetDoubleClickTime()) * 0.001f);
    // Without a playback device it loads nothing and the game runs silent.
    gGlobalState.audioManager = new AudioManager3(gApplication.mWindow);
    gClient.mMessageLog.Init(5);
    // The editor's terrain brushes; without them strokes change nothing.
    if (!gLevelEditor.LoadBrushes(gApplication.mDevice, "system/textures/hmBrushes.dds", "system/hmBrushes.xml"))
        LogWarning("The terrain brushes could not be loaded");
    gLevelEditor.mCurrentStamp = &gLevelEditor.mStamps[gLevelEditor.mStampIndex];
    gPendingScreen = FirstClientScreen();
}

void ClientShutdown()
{
    LogInfo("Quitting");
    DrawStatusFrame(Language::Translate("game.ui.shuttingDown"), nullptr);
    // The front end's bars and picture belong to the GUI manager and the
    // device, which go below.
    UnloadFrontEndBackground();
    gSettings.Save();
    if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
        gCurrentScreen->mLeave();
    gCurrentScreen = nullptr;
    // After the screen left: its interface no longer shows a hint.
    if (gHudHooks.mUnloadTutorialPopups != nullptr)
        gHudHooks.mUnloadTutorialPopups();
    delete gCursorClip;
    gCursorClip = nullptr;
    ReleaseGameInput();
    delete gClient.mPreloader;
    gClient.mPreloader = nullptr;
    // The session goes with its servers; one that did not end may still use
    // it, and then it is left to the process's end.
    if (gClient.mPlayer != nullptr && StopHostedServers(gClient.mPlayer->mHostedServers, kHostedServerStopSeconds))
    {
        delete gClient.mPlayer;
        gClient.mPlayer = nullptr;
    }
    if (gTimerCalibration != nullptr)
    {
        gTimerCalibration->Stop();
        delete gTimerCalibration;
        gTimerCalibration = nullptr;
    }
    if (gClient.mNet != nullptr)
    {
        if (gClient.mNet->IsConnected())
            gClient.mNet->Disconnect();
        delete gClient.mNet;
        gClient.mNet = nullptr;
    }
    // The cached particle systems hold the device's textures and meshes:
    // they go while the device is still there to take them back.
    gParticleSystemManager.Clear();
    gAnimationScriptCache.Clear();
    ReleaseCursors();
    // The pictures are the device's: a device made after this one (the
    // program run again in the same process) would be handed dead ones.
    if (Device3D* device = gApplication.mDevice)
    {
        device->Release(gClientTextures.mTitle);
        device->Release(gClientTextures.mPublisherLogo);
    }
    gClientTextures = ClientTextures();
    delete gGlobalState.guiManager;
    gGlobalState.guiManager = nullptr;
    if (gHudHooks.mUnloadSounds != nullptr)
        gHudHooks.mUnloadSounds();
    delete gGlobalState.audioManager;
    gGlobalState.audioManager = nullptr;
    delete gFloatingTextOverlay;
    gFloatingTextOverlay = nullptr;
    FreeFont(gClientFonts.mFont);
    FreeFont(gClientFonts.mChatFont);
    FreeFont(gClientFonts.mSmallChatFont);
    FreeFont(gClientFonts.mSmallFont);
    FreeFont(gClientFonts.mHugeFont);
    StopGameFrameRender();
    delete gCamera;
    gCamera = nullptr;
    // Made by start-up for this run; the hosted servers, which have their own,
    // were stopped above.
    delete gClient.mMasterServer;
    gClient.mMasterServer = nullptr;
    // The master server asked for a restart: the launcher brings the new
    // version in and starts the game again.
    if (gRestartRequested.load() || gServerRestartRequested.load())
        StartLauncher(gApplication.mCommandLine);
}
