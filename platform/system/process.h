#pragma once

#include <string>
#include <vector>

// The programs of the installation. Their file names differ per platform and
// come from ExecutableName alone.
enum class ProgramKind
{
    Game,        // the game program
    Launcher,    // the launcher
    LauncherNew, // a downloaded launcher waiting to replace the current one
};

// The file name of the program in the game folder ("Launcher", no extension here).
const char* ExecutableName(ProgramKind kind);

// Where the installation's program of that kind is: in the working folder,
// as an installation lays the programs out in its game folder, or else
// beside this process's own executable, as a build puts them beside each
// other outside the game folder it runs in. "./" and the name when it is in
// neither place, so that a failure names what was looked for.
std::string InstalledProgramPath(ProgramKind kind);
// The same for any program name.
std::string FindProgramBesideUs(const char* name);

// Starts the program at path (relative to the current directory unless
// absolute) with the given arguments, which follow the program name in its
// argument vector. No shell is involved: arguments reach the program exactly as
// given. Does not wait for the program; false when it could not be started.
bool StartProcess(const char* path, const std::vector<std::string>& arguments);

// As StartProcess, but a path without '/' is searched in PATH (system tools).
bool StartSystemProcess(const char* name, const std::vector<std::string>& arguments);

// Splits a command-line text at blanks into arguments (no quoting rules; runs
// of blanks count as one). Used to pass our own command line on.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// As SplitCommandLine, without a password: "-password" (in any case) and the
// word after it, and "-password=..." are left out. Every program that hands
// its command line on to another uses it, so that a password never reaches a
// process's argument list, where every user of the machine can read it.
std::vector<std::string> SplitCommandLineWithoutPassword(const char* commandLine);
