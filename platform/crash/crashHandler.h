#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the handler learned about a crash: the signal, its details and the
// crashing thread's registers. Valid during the filter call only.
struct CrashContext;

// Called on the crashing thread from inside the signal handler, on its
// alternate stack. It may only do async-signal-safe work: no allocation, no
// stdio, no locks; everything it needs is made beforehand. Its result tells
// whether the crash was dealt with; either way the process then ends by the
// signal, as it would have without a handler.
using CrashFilter = int (*)(const CrashContext& context);

// Installs the handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), gives the calling thread an alternate stack (so a stack
// overflow is still reported) and prepares what the handler needs. False
// when a handler is already installed.
bool InstallCrashHandler(CrashFilter filter);
// Puts back the handlers that were there before.
void RemoveCrashHandler();
// An alternate stack for the calling thread, which threads other than the
// installing one need for their stack overflows to reach the handler. It
// lives until the thread ends. While a handler is installed, threads started
// through Thread (util/thread.h) get one by themselves.
bool PrepareThreadForCrashes();
// Gives the calling thread's alternate stack back ahead of the thread's end
// (threads that end their own way call it last); nothing when it has none.
void ReleaseThreadCrashStack();

// A program and its arguments, prepared ahead so that the handler can start
// it without allocating. A relative program path is made absolute against
// the current directory now, so a later change of directory does not matter.
class CrashCommand
{
public:
    // arguments[0] is the program; empty arguments make an empty command.
    explicit CrashCommand(const std::vector<std::string>& arguments);
    CrashCommand(const CrashCommand&) = delete;
    CrashCommand& operator=(const CrashCommand&) = delete;

    bool IsEmpty() const { return mArguments.empty(); }
    const std::vector<std::string>& GetArguments() const { return mArguments; }
    char* const* GetArgumentVector() const { return mArgumentVector.data(); }

private:
    std::vector<std::string> mArguments;
    std::vector<char*> mArgumentVector;
};

// Starts the command as a new process with its argument vector (no shell),
// without the parent's open files beyond the standard three, and does not
// wait for it. Async-signal-safe. False when it could not be started (the
// program missing or not executable included).
bool StartCrashCommand(const CrashCommand& command);

// The results of WriteCrashDump.
enum class CrashDumpResult
{
    Written,
    NotCreated, // the file could not be created
    NotWritten, // writing it failed part way
};

// Writes the text dump to path (relative to the current directory unless
// absolute), replacing an old file: the title, the signal and its code, the
// faulting address, the registers, a backtrace of the crashing thread, the
// backtraces of the other threads that answer within a second, and the
// memory map that turns the addresses into places in the program's files.
// Async-signal-safe; on failure error holds the system's error number.
CrashDumpResult WriteCrashDump(const char* path, const char* title, const CrashContext& context, int* error);

// A text of fixed capacity for messages made inside the handler; what does
// not fit is cut off.
class CrashText
{
public:
    CrashText& Append(const char* text);
    CrashText& AppendNumber(long long value);
    CrashText& AppendHex(uint64_t value);
    const char* GetText() const { return mText; }
    size_t GetLength() const { return mLength; }

private:
    char mText[1024] = {};
    size_t mLength = 0;
};

// Writes a text to the standard error output, the only report a crashing
// process can still give. Async-signal-safe.
void WriteCrashText(const char* text);
