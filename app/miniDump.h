#pragma once

class CrashCommand;
struct CrashContext;

// Writes a crash dump when a fatal error ends any thread of the program, and
// then starts the post-crash command (the launcher, which offers to send the
// dump with the logs). The program makes one during static initialisation;
// the client start-up registers the command.
class MiniDump
{
public:
    // Only one may exist. The dump is appName + ".dmp" in the current
    // directory.
    explicit MiniDump(const char* appName, const char* postCrashCommand = nullptr);
    ~MiniDump();
    MiniDump(const MiniDump&) = delete;
    MiniDump& operator=(const MiniDump&) = delete;

    // The command line to start after a dump was written: the program, then
    // its arguments, separated by blanks; null or empty for none. A password
    // ("-password" and its value) and session keys are removed here, so that
    // they never reach another process's argument list. Set during start-up,
    // before other threads exist.
    static void SetPostCrashCommand(const char* command);
    // The command as registered (secrets removed); null when there is none.
    static const char* GetPostCrashCommand();
    // A text for the user once a dump was written, "%s" standing for the
    // dump's path (the launcher's asks for the dump to be sent to its
    // support address); null or empty for none. It is reported as the
    // failures are, headed by the program's name. Set during start-up.
    static void SetDumpWrittenText(const char* text);

    // The crash filter, run inside the crash handler: 1 when the dump was
    // written (and the command started), 0 when it was not.
    static int TopLevelFilter(const CrashContext& context);

private:
    static char* mAppName;
    static char* mPostCrashCommand;
    static char* mDumpWrittenText;
    static char* mDumpPath;
    static char* mDumpTitle;
    static CrashCommand* mCommand;
};
