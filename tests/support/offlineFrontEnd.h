#pragma once

#include "app/settings.h"
#include "client/client.h"
#include "client/screen.h"
#include "frontend/characterScreenEntry.h"
#include "frontend/frontEndBackground.h"
#include "frontend/playerAccount.h"
#include "masterserver/localMasterServerConnection.h"
#include "world/globalState.h"

// The front end as an offline player meets it: no screen yet, the master
// server emulated, a session with no login yet. The end leaves whatever
// screen is on, forgets the screens, and frees the session, the account and
// the emulation.
inline void StartOfflineFrontEnd()
{
    gCurrentScreen = nullptr;
    gPendingScreen = nullptr;
    gSettings.mLocalMode = true;
    gClient.mMasterServer = new LocalMasterServerConnection();
    gClient.mPlayer = new SessionAccount();
    gStartScreenEntry = StartScreenEntry();
}

inline void EndOfflineFrontEnd()
{
    if (gCurrentScreen != nullptr && gCurrentScreen->mLeave != nullptr)
        gCurrentScreen->mLeave();
    gCurrentScreen = nullptr;
    gPendingScreen = nullptr;
    gStartScreen = nullptr;
    gFrontEndBackground.Unload();
    delete gClient.mMasterServer;
    gClient.mMasterServer = nullptr;
    delete gClient.mPlayer;
    gClient.mPlayer = nullptr;
    delete gPlayerAccount;
    gPlayerAccount = nullptr;
    gSettings.mLocalMode = false;
    gGlobalState.guiManager = nullptr;
}
