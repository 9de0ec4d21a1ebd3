/*
 * Fills the global function pointers through which the game modes' windows are created and
 * tutorial messages are sent, so code using those pointers need not name the window classes or the
 * client.
 */
#include "interface/modeWindows.h"

#include "client/client.h"
#include "interface/guiDeathmatchScore.h"
#include "interface/guiDominationWindow.h"
#include "interface/guiLobbyWindow.h"
#include "interface/guiLoungeWindow.h"
#include "interface/guiRelicConquestWindow.h"
#include "interface/guiTutorialBox.h"
#include "server/guiTutorialBoxInterface.h"

namespace
{
// A free function for the hook, since Send has to be called on the client object.
void SendTutorialMessage(NetPacket& packet)
{
    gClient.Send(packet);
}
} // namespace

void InstallModeWindowMakers()
{
    gCreateGUIDeathmatchScore = &GUIDeathmatchScore::Create;
    gCreateGUILobbyWindow = &GUILobbyWindow::Create;
    gCreateGUILoungeWindow = &GUILoungeWindow::Create;
    // The tutorial box's button tells the game server through the client.
    gSendTutorialMessage = &SendTutorialMessage;
    gCreateGUIDominationWindow = &GUIDominationWindow::Create;
    gCreateGUIRelicConquestWindow = &GUIRelicConquestWindow::Create;
    gCreateGUITutorialBox = &GUITutorialBoxWindow::Create;
}
