#include "interface/modeWindows.h"

#include "interface/guiDeathmatchScore.h"
#include "interface/guiDominationWindow.h"
#include "interface/guiLobbyWindow.h"
#include "interface/guiLoungeWindow.h"
#include "interface/guiRelicConquestWindow.h"
#include "interface/guiTutorialBox.h"

void InstallModeWindowMakers()
{
    gCreateGUIDeathmatchScore = &GUIDeathmatchScore::Create;
    gCreateGUILobbyWindow = &GUILobbyWindow::Create;
    gCreateGUILoungeWindow = &GUILoungeWindow::Create;
    gCreateGUIDominationWindow = &GUIDominationWindow::Create;
    gCreateGUIRelicConquestWindow = &GUIRelicConquestWindow::Create;
    gCreateGUITutorialBox = &GUITutorialBoxWindow::Create;
}
