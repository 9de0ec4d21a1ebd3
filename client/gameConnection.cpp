/*
 * Polled by the game input, this moves the network client towards a connection, one step per call
 * and without waiting. It starts an attempt only when none is running.
 */
#include "client/gameConnection.h"

#include "app/language.h"
#include "app/settings.h"
#include "client/client.h"
#include "client/screen.h"
#include "platform/net/netClientInterface.h"
#include "util/log.h"
#include "world/globalState.h"

ServerToJoin gServerToJoin;

namespace
{
// The in-process server refuses attempts until its thread is up: one line
// per network client is enough.
const NetClientInterface* gAnnouncedFor = nullptr;
} // namespace

bool KeepConnecting()
{
    NetClientInterface* net = gClient.mNet;
    if (net == nullptr)
        return false;
    if (net->IsConnected())
        return true;
    DrawStatusFrame(Language::Translate("game.ui.connecting"), nullptr);
    if (!net->IsConnecting())
    {
        // The remembered pointer is only compared, never followed.
        if (gAnnouncedFor != net)
        {
            LogInfo("Client is trying to connect to %s:%u",
                    gServerToJoin.mAddress.empty() ? "the in-process server" : gServerToJoin.mAddress.c_str(),
                    unsigned(gServerToJoin.mPort));
            gAnnouncedFor = net;
        }
        // Cleared with each attempt, so that no creature from an earlier connection is still taken
        // for the player.
        gGlobalState.playerCharacter = nullptr;
        net->Connect(gServerToJoin.mAddress.c_str(), gServerToJoin.mPort,
                     static_cast<unsigned short>(gSettings.mClientPort));
    }
    // Even an attempt begun just now counts as unconnected until a later call finds it
    // established.
    return false;
}
