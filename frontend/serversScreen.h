#pragma once

class GUIListBox;
struct GUIListBoxElement;
struct Screen;

// The account's registered game servers and guild games, hosted from this
// program: a server whose thread runs here is marked " (Active)"; start and
// stop run and end its thread, and a guild game is put on its server (which
// restarts with it) or taken off again. The threads outlive the screen.
namespace ServersScreen
{
void Enter();
void Frame();
void Leave();

void OnServerDoubleClick(GUIListBox& list, GUIListBoxElement& element);
void OnStart();
void OnStop();
void OnBack();
void OnGuildGameDoubleClick(GUIListBox& list, GUIListBoxElement& element);
void RefreshServers();
void RefreshGuildGames();

// The lists as shown, for tests.
GUIListBox* GetServersList();
GUIListBox* GetGuildGamesList();
} // namespace ServersScreen

extern const Screen kServersScreen;
