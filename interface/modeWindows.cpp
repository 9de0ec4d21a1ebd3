#include "interface/modeWindows.h"

#include "interface/guiDeathmatchScore.h"
#include "interface/guiLobbyWindow.h"
#include "interface/guiLoungeWindow.h"

void InstallModeWindowMakers()
{
    gCreateGUIDeathmatchScore = &GUIDeathmatchScore::Create;
    gCreateGUILobbyWindow = &GUILobbyWindow::Create;
    gCreateGUILoungeWindow = &GUILoungeWindow::Create;
}
