#pragma once

#include <string>

// The application's start-up callback: the window title and the start line
// of the log, the fonts, the floating texts, the message log.
void ClientInit();

// The application's quit callback: the quit line of the log, the settings
// saved, the current screen left, the network client closed, what start-up
// made freed.
void ClientShutdown();

// False (said on stderr and in the log) when the program was to show a
// window but there is no display for one.
bool ClientHasItsDisplay();

// The first screen after start-up: the editor's level list when the program
// was started for editing, else the login screen.
struct Screen;
const Screen* FirstClientScreen();

// Tells the player, in one message box and one log line, when the game
// folder (the working folder) or its cache folder temporary/ cannot be
// written; the text, or "" when both can. The game still runs.
std::string CheckGameFoldersWritable();
