#pragma once

#include <string>
#include <vector>

// Starting the launcher from the game: at the program's start when the
// launcher has to run first, and at its end when the master server asked for
// a restart. It needs nothing of the client, so that both ends can use it.

// The launcher's arguments for our command line: the line split at blanks,
// without a password (SplitCommandLineWithoutPassword).
std::vector<std::string> LauncherArguments(const char* commandLine);

// Starts the launcher of the game folder with our command line. False, with
// a log line, when it cannot be started.
bool StartLauncher(const char* commandLine);
