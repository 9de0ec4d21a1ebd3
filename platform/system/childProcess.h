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
    int mExitCode = -1;
};
