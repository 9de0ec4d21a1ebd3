#pragma once

#include <string>
#include <vector>

// A program this one starts and then watches: it can wait for it a bounded
// while, ask it to end, or end it. The child's standard output and error go
// to a file, so that what it said can be read after it has ended. A child
// still running when its ChildProcess goes is killed and collected, so that
// none outlives the one that started it.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts path with the arguments (no shell; they reach the program as
    // given), its output appended to outputFile. False when it could not be
    // started or one is already running.
    bool Start(const std::string& path, const std::vector<std::string>& arguments, const std::string& outputFile);
    // For the children started afterwards: the folder they start in (empty:
    // this program's; a relative program path is then looked up there), and
    // a variable set in their environment over what this program's gives
    // them. What a child is told here never appears in its argument list,
    // which every user of the machine can read.
    void SetWorkingFolder(const std::string& folder) { mWorkingFolder = folder; }
    void SetEnvironment(const std::string& name, const std::string& value);
    // Waits up to the given milliseconds for the child to end; true once it
    // has (then ExitCode tells how).
    bool WaitFor(int milliseconds);
    bool HasEnded() const { return mEnded; }
    // The child's exit status; 128 + the signal's number when a signal ended
    // it; -1 while it runs or when none was started.
    int GetExitCode() const { return mExitCode; }
    // Asks the child to end in order (the request a terminal or the system
    // sends); it may take its time.
    void RequestEnd();
    // Ends the child at once and collects it.
    void Kill();
    bool IsRunning() const { return mId > 0 && !mEnded; }

private:
    void Collect(int status);

    int mId = 0;
    bool mEnded = false;
    std::string mWorkingFolder;
    // "name=value" entries.
    std::vector<std::string> mEnvironment;
    int mExitCode = -1;
};
