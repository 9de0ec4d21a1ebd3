#pragma once

#include "app/application.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/gameScreen.h"
#include "client/screen.h"
#include "masterserver/localMasterServerConnection.h"
#include "server/registeredServer.h"
#include "world/globalState.h"

// The offline master emulation's bot match on the crossing for the
// in-process server, and the client's session with the given key about to
// play it through its game screen. The client's messages go out merged into
// batches, as players' do, which the server splits.
inline void ReadyOfflineBotSession(RegisteredServer& server, const char* sessionKey)
{
    LocalMasterServerConnection::ResetConfiguration();
    LocalMasterServerConnection::SetMapCycle("crossing");
    // Bots fill the teams, so there are creatures that walk about.
    LocalMasterServerConnection::SetUseBotsUpTo(6);
    server.mLocalMode = true;

    gClient.mPlayer = new SessionAccount{7, sessionKey};
    gClient.mMessageLog.Init(5);
    gGlobalState.clientMode = GlobalState::kNetworkGame;
    gApplication.mLastFrameTime = 0.02f;
    gSettings.mUsePacketMerging = true;
    gCurrentScreen = &kGameScreen;
    gPendingScreen = nullptr;
}
