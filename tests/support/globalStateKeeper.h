#pragma once

#include "app/application.h"
#include "app/language.h"
#include "app/settings.h"
#include "client/frameDebugModes.h"
#include "client/frontEndHooks.h"
#include "client/hudHooks.h"
#include "client/renderer.h"
#include "client/screen.h"
#include "masterserver/localMasterServerConnection.h"
#include "util/string.h"
#include "util/xmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tests of the front end and the interface drive screens and settings
// that live for the whole process. ctest gives every test a process of its
// own, but the program run as one process (in any order) must pass as well:
// this listener puts back, after each test, what the test found when it
// started, so that no test sees what an earlier one left.
class GlobalStateKeeper : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        mSettingsText = "";
        gSettings.BuildSaveText(mSettingsText);
        mSwitches = Switches::Of(gSettings);
        mScreens = {gCurrentScreen, gPendingScreen, gLoginScreen, gStartScreen, gMessageScreen};
        mCallbacks = Callbacks::Of(gApplication);
        mRenderInfoMode = gRenderInfoMode;
        mBoundingVolumeMode = gRendererState.mBoundingVolumeDebugMode;
        mHudHooks = gHudHooks;
        mFrontEndHooks = gFrontEndHooks;
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // The saved text holds every user setting and the key map.
        XMLDocument document;
        if (document.ParseText(mSettingsText.GetText()))
        {
            gSettings.ReadUserSettings(document);
            XMLNodeList* keyMaps = document.GetChildren("keyMap");
            if (keyMaps->Length() > 0)
                gSettings.ReadKeyMap(*keyMaps->Get(0));
        }
        mSwitches.PutInto(gSettings);
        gCurrentScreen = mScreens[0];
        gPendingScreen = mScreens[1];
        gLoginScreen = mScreens[2];
        gStartScreen = mScreens[3];
        gMessageScreen = mScreens[4];
        mCallbacks.PutInto(gApplication);
        // A test that runs the program installs its hooks; one that does not
        // draws and plays without them (a status frame without the backdrop).
        gHudHooks = mHudHooks;
        gFrontEndHooks = mFrontEndHooks;
        LocalMasterServerConnection::ResetConfiguration();
        // The debug text's mode, which a typed V changes.
        gRenderInfoMode = mRenderInfoMode;
        // And the bounding volumes a typed B draws over every later frame.
        gRendererState.mBoundingVolumeDebugMode = mBoundingVolumeMode;
        // The table is read from the storage root of the first translation:
        // the next test loads it again from its own, as a fresh process would.
        Language::Unload();
    }

    // Once per program, before its tests run.
    static void Install()
    {
        static bool installed = false;
        if (installed)
            return;
        installed = true;
        testing::UnitTest::GetInstance()->listeners().Append(new GlobalStateKeeper());
    }

private:
    // The run-time switches, which no settings file holds.
    struct Switches
    {
        bool mEditMode, mLocalMode, mNoDeviceMode, mRenderLevelBorder, mRenderWireframe, mRenderDebugInfo,
            mRenderTerrainDebug, mOrthographicView;
        static Switches Of(const Settings& s)
        {
            return {s.mEditMode,        s.mLocalMode,       s.mNoDeviceMode,       s.mRenderLevelBorder,
                    s.mRenderWireframe, s.mRenderDebugInfo, s.mRenderTerrainDebug, s.mOrthographicView};
        }
        void PutInto(Settings& s) const
        {
            s.mEditMode = mEditMode;
            s.mLocalMode = mLocalMode;
            s.mNoDeviceMode = mNoDeviceMode;
            s.mRenderLevelBorder = mRenderLevelBorder;
            s.mRenderWireframe = mRenderWireframe;
            s.mRenderDebugInfo = mRenderDebugInfo;
            s.mRenderTerrainDebug = mRenderTerrainDebug;
            s.mOrthographicView = mOrthographicView;
        }
    };
    // What the program hands the application shell; a test that runs the
    // program in its process replaces them.
    struct Callbacks
    {
        void (*mOnChar)(int);
        void (*mOnInit)();
        void (*mOnFrame)();
        void (*mOnQuit)();
        void (*mOnDeactivate)();
        void (*mOnActivate)();
        void (*mExitProcess)(int);
        const char* mCommandLine;
        static Callbacks Of(const Application& a)
        {
            return {a.mOnChar,       a.mOnInit,     a.mOnFrame,     a.mOnQuit,
                    a.mOnDeactivate, a.mOnActivate, a.mExitProcess, a.mCommandLine};
        }
        void PutInto(Application& a) const
        {
            a.mOnChar = mOnChar;
            a.mOnInit = mOnInit;
            a.mOnFrame = mOnFrame;
            a.mOnQuit = mOnQuit;
            a.mOnDeactivate = mOnDeactivate;
            a.mOnActivate = mOnActivate;
            a.mExitProcess = mExitProcess;
            a.mCommandLine = mCommandLine;
        }
    };

    String mSettingsText;
    Switches mSwitches{};
    std::vector<const Screen*> mScreens;
    Callbacks mCallbacks{};
    int mRenderInfoMode = 0;
    int mBoundingVolumeMode = 0;
    HudHooks mHudHooks;
    FrontEndHooks mFrontEndHooks;
};
