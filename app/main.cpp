#include "app/application.h"
#include "app/miniDump.h"
#include "client/clientMain.h"
#include "frontend/programHooks.h"
#include "launcher/launcherHandOver.h"
#include "util/string.h"

// The crash dump is in place before anything else runs; the client start-up
// registers the command it starts afterwards.
MiniDump gMiniDump("Mirelune");

// Entry point of the game program: the command line is kept as one text (the
// arguments joined with blanks) and the client takes over.
int main(int argc, char** argv)
{
    // This program owns application.log: a new one for every run.
    gApplication.OpenLog();
    // The client puts a downloaded launcher in place; only one the signed
    // update list vouches for is left there for it.
    CheckPendingLauncher();
    static String commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine.Append(" ");
        commandLine.Append(argv[i]);
    }
    gApplication.mCommandLine = commandLine.GetText();
    InstallProgramHooks();
    return ClientMain();
}
