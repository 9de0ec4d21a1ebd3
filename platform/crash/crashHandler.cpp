/*
 * Catches fatal signals, hands the crash to a filter on an alternate stack, then lets the process
 * die by the same signal. InstallCrashHandler fills the globals before it registers the handlers,
 * because the crash side works from static buffers and direct system calls. The first thread to
 * claim gCrashingThread runs the filter. A filter that calls WriteCrashDump loads the memory map,
 * prints its own stack, signals the other threads and collects what SnapshotHandler left in
 * gSnapshots; release and acquire on mReady hand each snapshot over. RemoveCrashHandler restores
 * what installation saved.
 */
#include "platform/crash/crashHandler.h"

#include "platform/system/descriptorWrite.h"
#include "util/hexDigits.h"
#include "util/thread.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

// Holds the arguments the kernel gave the handler. Both pointers lead into the signal frame, so
// they go stale once FatalSignalHandler returns.
struct CrashContext
{
    int mSignal;
    const siginfo_t* mInfo;
    const ucontext_t* mContext;
    pid_t mThread;
};

namespace
{
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// Has to hold the signal frame, the unwinder and the locals of WriteCrashDump, among them two
// 4096-byte buffers. PrepareThreadForCrashes maps this much for each thread that calls it.
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr int kMaxFrames = 64;
constexpr int kMaxThreads = 256;
// How long the crashing thread waits for the other threads' backtraces.
constexpr int kSnapshotWaitMs = 1000;

CrashFilter gFilter = nullptr;
bool gInstalled = false;
struct sigaction gPreviousActions[kSignalCount];
struct sigaction gPreviousSnapshotAction;
int gSnapshotSignal = 0;
stack_t gPreviousStack;
// True only when gPreviousStack was filled by a successful sigaltstack, so removal does not
// install an empty record.
bool gStackReplaced = false;
alignas(64) char gAlternateStack[kAlternateStackSize];

// The thread handling a crash; 0 while there is none.
std::atomic<pid_t> gCrashingThread{0};

// What each other thread records of itself when asked.
struct ThreadSnapshot
{
    // Set last, with release order. A reader that sees 1 with acquire order also sees the finished
    // thread id and frames.
    std::atomic<int> mReady;
    pid_t mThread;
    int mFrameCount;
    void* mFrames[kMaxFrames];
};
ThreadSnapshot gSnapshots[kMaxThreads];
// The next free slot. It goes on counting past kMaxThreads when more threads answer, so readers
// must clamp it.
std::atomic<int> gSnapshotNext{0};

// The memory map, read at crash time to place the addresses.
char gMaps[1 << 20];
// Stays 0 until WriteCrashDump has read the map; until then WritePlace finds no line and prints
// nothing.
size_t gMapsLength = 0;

// The kernel's thread id, which is what tgkill takes and what /proc/self/task lists; a pthread_t
// would match neither.
pid_t CurrentThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void SleepMs(long ms)
{
    // nanosleep writes the time still left back into pause, so a signal arriving midway does not
    // shorten the wait or start it over.
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR)
    {
    }
}

size_t Length(const char* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// Buffered output to a file descriptor with nothing but write(2).
class Writer
{
public:
    explicit Writer(int fd) : mFd(fd) {}
    ~Writer() { Flush(); }

    bool HasFailed() const { return mFailed; }
    int GetError() const { return mError; }

    Writer& Text(const char* text)
    {
        Bytes(text, Length(text));
        return *this;
    }
    Writer& Bytes(const char* data, size_t size)
    {
        while (size > 0)
        {
            // A full buffer is written out before more is copied, so text longer than 4096 bytes
            // goes out in pieces and part is at least 1 on each round.
            if (mUsed == sizeof(mBuffer))
                Flush();
            size_t part = sizeof(mBuffer) - mUsed < size ? sizeof(mBuffer) - mUsed : size;
            memcpy(mBuffer + mUsed, data, part);
            mUsed += part;
            data += part;
            size -= part;
        }
        return *this;
    }
    Writer& Number(long long value)
    {
        char digits[24];
        int count = 0;
        // Negating in unsigned arithmetic also covers the lowest long long, whose positive value
        // does not fit the signed type. Digits come out last first and are then emitted backwards:
        // -42 is stored as '2', '4', '-'.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            digits[count++] = '-';
        while (count > 0)
            Bytes(&digits[--count], 1);
        return *this;
    }
    // Pads with leading zeros up to minimumDigits, which must not exceed the 16 places of digits.
    // Hex(0x2a, 4) stores a, 2, 0, 0 and prints 0x002a.
    Writer& Hex(uint64_t value, int minimumDigits = 1)
    {
        char digits[16];
        int count = 0;
        do
        {
            digits[count++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value != 0 || count < minimumDigits);
        Text("0x");
        while (count > 0)
            Bytes(&digits[--count], 1);
        return *this;
    }
    void Flush()
    {
        // After the first failure nothing more is written and mError keeps that first cause. The
        // buffer is still emptied, since Bytes would otherwise find no room and loop forever.
        if (mUsed > 0 && !mFailed && !WriteAllToDescriptor(mFd, mBuffer, mUsed, &mError))
            mFailed = true;
        mUsed = 0;
    }

private:
    int mFd;
    char mBuffer[4096];
    size_t mUsed = 0;
    bool mFailed = false;
    int mError = 0;
};

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "signal";
}

// Reads a whole small file (a /proc entry) into buffer; returns its length.
size_t ReadFile(const char* path, char* buffer, size_t capacity)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t length = 0;
    // One read of a /proc entry may return only part of it, so reading goes on until end of file,
    // an error or a full buffer. Content beyond capacity is cut off, and no terminating zero is
    // added.
    while (length < capacity)
    {
        ssize_t got = read(fd, buffer + length, capacity - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    close(fd);
    return length;
}

// Writes an address as "file+offset" from the memory map, the form an
// address-to-line tool takes.
void WritePlace(Writer& out, uintptr_t address)
{
    const char* line = gMaps;
    const char* end = gMaps + gMapsLength;
    while (line < end)
    {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const char* c = line;
        // A line starts with "start-stop" in hex, and stop is exclusive. The scan relies on
        // ReadHexNumber moving c past the digits it reads.
        uint64_t start = ReadHexNumber(c, lineEnd);
        if (c < lineEnd && *c == '-')
            ++c;
        uint64_t stop = ReadHexNumber(c, lineEnd);
        if (address >= start && address < stop)
        {
            // perms, offset, device, inode, then the path
            int field = 0;
            uint64_t offset = 0;
            while (c < lineEnd && field < 4)
            {
                while (c < lineEnd && *c == ' ')
                    ++c;
                if (field == 1)
                    offset = ReadHexNumber(c, lineEnd);
                while (c < lineEnd && *c != ' ')
                    ++c;
                ++field;
            }
            while (c < lineEnd && *c == ' ')
                ++c;
            // A mapping without a path, such as anonymous memory, prints nothing. Otherwise the
            // distance into the mapping is added to the mapping's file offset: address
            // 0x7f0000001234 in a mapping that starts at 0x7f0000001000 with offset 0x2000 prints
            // path+0x2234.
            if (c < lineEnd)
            {
                out.Text(" ").Bytes(c, static_cast<size_t>(lineEnd - c)).Text("+");
                out.Hex(address - start + offset);
            }
            return;
        }
        line = lineEnd + 1;
    }
}

void WriteFrames(Writer& out, void* const* frames, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        out.Text("  #").Number(i).Text(" ").Hex(address, 12);
        WritePlace(out, address);
        out.Text("\n");
    }
}

void WriteThreadName(Writer& out, pid_t thread)
{
    // The path is put together by hand from the thread id: 1234 is stored as 4, 3, 2, 1 and copied
    // backwards to give /proc/self/task/1234/comm. The six bytes copied at the end include the
    // terminating zero. A thread that has already ended leaves no file to read, and its name
    // prints as "".
    char path[64] = "/proc/self/task/";
    size_t at = Length(path);
    char digits[16];
    int count = 0;
    for (unsigned long value = static_cast<unsigned long>(thread); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    while (count > 0)
        path[at++] = digits[--count];
    memcpy(path + at, "/comm", 6);
    char name[64];
    size_t length = ReadFile(path, name, sizeof(name));
    while (length > 0 && (name[length - 1] == '\n' || name[length - 1] == 0))
        --length;
    out.Text(" \"").Bytes(name, length).Text("\"");
}

void WriteRegisters(Writer& out, const ucontext_t* context)
{
#if defined(__x86_64__)
    const greg_t* r = context->uc_mcontext.gregs;
    struct Entry
    {
        const char* name;
        int index;
    } entries[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP},    {"rax", REG_RAX}, {"rbx", REG_RBX},
                   {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},    {"rdi", REG_RDI}, {"r8", REG_R8},
                   {"r9", REG_R9},   {"r10", REG_R10}, {"r11", REG_R11},    {"r12", REG_R12}, {"r13", REG_R13},
                   {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO}};
    // Four registers go on a line. The 20 entries fill five lines exactly, so the newline after
    // the loop matters only once the table's length stops being a multiple of four.
    int column = 0;
    for (const Entry& entry : entries)
    {
        out.Text("  ").Text(entry.name).Text("=").Hex(static_cast<uint64_t>(r[entry.index]), 16);
        if (++column == 4)
        {
            out.Text("\n");
            column = 0;
        }
    }
    if (column != 0)
        out.Text("\n");
#elif defined(__aarch64__)
    const mcontext_t& m = context->uc_mcontext;
    // The last newline inside the loop follows x27, so x28 to x30 share their line with sp, pc and
    // pstate.
    for (int i = 0; i < 31; ++i)
    {
        out.Text("  x").Number(i).Text("=").Hex(m.regs[i], 16);
        if (i % 4 == 3)
            out.Text("\n");
    }
    out.Text("  sp=").Hex(m.sp, 16).Text("  pc=").Hex(m.pc, 16).Text("  pstate=").Hex(m.pstate, 16).Text("\n");
#else
    (void)context;
    out.Text("  (not recorded on this processor)\n");
#endif
}

uintptr_t ProgramCounter(const ucontext_t* context)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

// Mirrors the record that the getdents64 system call writes. mLength is the size of the whole
// record and so the step to the next one; mName is only the first byte of a longer,
// zero-terminated name.
struct LinuxDirent64
{
    uint64_t mInode;
    int64_t mOffset;
    unsigned short mLength;
    unsigned char mType;
    char mName[1];
};

// Asks every other thread of the process for its backtrace and waits a
// while for the answers. Returns how many were asked.
int RequestSnapshots(pid_t self, pid_t* asked, int capacity)
{
    int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int count = 0;
    alignas(8) char buffer[4096];
    for (;;)
    {
        // Listing the directory by system call into a stack buffer avoids opendir, which
        // allocates.
        long got = syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        for (long at = 0; at < got;)
        {
            const LinuxDirent64* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += entry->mLength;
            pid_t thread = 0;
            const char* c = entry->mName;
            // Skips "." and "..", the entries that are not thread ids.
            if (*c < '0' || *c > '9')
                continue;
            for (; *c >= '0' && *c <= '9'; ++c)
                thread = thread * 10 + (*c - '0');
            if (thread == self || count >= capacity)
                continue;
            // Only threads the signal could be sent to are counted, so one that ended after being
            // listed is not waited for.
            if (syscall(SYS_tgkill, getpid(), thread, gSnapshotSignal) == 0)
                asked[count++] = thread;
        }
    }
    close(fd);
    // Polls every 5 ms, at most 200 times. mReady is 0 or 1, so the sum is the number of finished
    // snapshots; with nobody asked the first round already leaves the loop. A thread that blocks
    // the signal costs the full wait.
    for (int waited = 0; waited < kSnapshotWaitMs; waited += 5)
    {
        int answered = 0;
        for (int i = 0; i < kMaxThreads; ++i)
            answered += gSnapshots[i].mReady.load(std::memory_order_acquire);
        if (answered >= count)
            break;
        SleepMs(5);
    }
    return count;
}

void SnapshotHandler(int, siginfo_t*, void*)
{
    // Only a crash asks; a stray signal of this number is ignored.
    if (gCrashingThread.load(std::memory_order_acquire) == 0)
        return;
    // fetch_add gives each answering thread a slot of its own without a lock. Threads beyond the
    // last slot leave without recording and show up in the dump as "no answer".
    int slot = gSnapshotNext.fetch_add(1);
    if (slot >= kMaxThreads)
        return;
    // The signal may land between a system call and the interrupted code's look at errno, so the
    // value is put back before returning.
    int savedErrno = errno;
    ThreadSnapshot& snapshot = gSnapshots[slot];
    snapshot.mThread = CurrentThread();
    snapshot.mFrameCount = backtrace(snapshot.mFrames, kMaxFrames);
    snapshot.mReady.store(1, std::memory_order_release);
    errno = savedErrno;
}

void ResetToDefault()
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
}

void FatalSignalHandler(int signal, siginfo_t* info, void* context)
{
    pid_t self = CurrentThread();
    pid_t expected = 0;
    // The exchange succeeds for one thread only. On failure expected holds the id of the thread
    // that got there first; if that is this same thread, the filter is not run again and the code
    // goes straight to ending the process.
    if (gCrashingThread.compare_exchange_strong(expected, self))
    {
        CrashContext crash{signal, info, static_cast<const ucontext_t*>(context), self};
        if (gFilter != nullptr)
            gFilter(crash);
    }
    else if (expected != self)
    {
        // Another thread is reporting its crash and ends the process when
        // done; this one waits for that.
        SleepMs(30000);
    }
    // End the way the crash would have ended without us: the signal is
    // raised again with its default action and arrives when this returns.
    ResetToDefault();
    // The signal is blocked while its handler runs, so this one stays pending and kills the
    // process on return. Default actions must be in place before that, or the handler would be
    // entered again.
    syscall(SYS_tgkill, getpid(), self, signal);
}

// The stack is disabled before its memory is unmapped; in the other order a signal in between
// would be delivered onto memory that is gone. sigaltstack affects the calling thread only, so
// this must run on the thread that owns the stack.
void FreeThreadStack(void* memory)
{
    stack_t none;
    memset(&none, 0, sizeof(none));
    none.ss_flags = SS_DISABLE;
    sigaltstack(&none, nullptr);
    munmap(memory, kAlternateStackSize);
}

// Its thread_local instance frees the stack when the thread ends, unless ReleaseThreadCrashStack
// already did and cleared mMemory.
struct ThreadStack
{
    ~ThreadStack()
    {
        if (mMemory != nullptr)
            FreeThreadStack(mMemory);
    }
    void* mMemory = nullptr;
};
thread_local ThreadStack tThreadStack;
} // namespace

// gInstalled is a plain bool, so installing and removing must not run at the same time on
// different threads. The filter and the snapshot slots are set first, since a crash may reach the
// handler as soon as sigaction returns.
bool InstallCrashHandler(CrashFilter filter)
{
    if (gInstalled)
        return false;
    gFilter = filter;
    gCrashingThread.store(0);
    gSnapshotNext.store(0);
    for (ThreadSnapshot& snapshot : gSnapshots)
        snapshot.mReady.store(0);

    // The first backtrace loads the unwinder, which allocates; after that
    // it is safe to take in the handler.
    void* frames[4];
    backtrace(frames, 4);

    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof(gAlternateStack);
    gStackReplaced = sigaltstack(&stack, &gPreviousStack) == 0;

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = FatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocking the whole set during the handler keeps a second fatal signal sent to this thread
    // from interrupting a report in progress.
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &gPreviousActions[i]);

    // Computed at run time because SIGRTMIN need not be a constant; the GNU C library keeps the
    // first real-time signals for itself.
    gSnapshotSignal = SIGRTMIN + 4;
    struct sigaction snapshot;
    memset(&snapshot, 0, sizeof(snapshot));
    snapshot.sa_sigaction = SnapshotHandler;
    // SA_RESTART lets many system calls that the snapshot signal interrupts resume instead of
    // failing with EINTR.
    snapshot.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&snapshot.sa_mask);
    sigaction(gSnapshotSignal, &snapshot, &gPreviousSnapshotAction);
    // A stack overflow on one of the game's threads must still reach the
    // handler, which needs a stack of its own to run on.
    SetThreadHooks([] { PrepareThreadForCrashes(); }, &ReleaseThreadCrashStack);
    gInstalled = true;
    return true;
}

// Call it on the thread that installed the handler: sigaltstack restores the stack of the calling
// thread only. The hooks go first, so threads started from then on take no crash stack; those that
// have one keep it until they end or release it.
void RemoveCrashHandler()
{
    if (!gInstalled)
        return;
    SetThreadHooks(nullptr, nullptr);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &gPreviousActions[i], nullptr);
    sigaction(gSnapshotSignal, &gPreviousSnapshotAction, nullptr);
    if (gStackReplaced)
        sigaltstack(&gPreviousStack, nullptr);
    gStackReplaced = false;
    gFilter = nullptr;
    gInstalled = false;
}

// Calling it again on the same thread keeps the existing stack and returns true. mMemory is set
// only once sigaltstack has accepted the memory, so it marks a stack that is really in use.
bool PrepareThreadForCrashes()
{
    if (tThreadStack.mMemory != nullptr)
        return true;
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0)
    {
        munmap(memory, kAlternateStackSize);
        return false;
    }
    tThreadStack.mMemory = memory;
    return true;
}

void ReleaseThreadCrashStack()
{
    if (tThreadStack.mMemory == nullptr)
        return;
    FreeThreadStack(tThreadStack.mMemory);
    tThreadStack.mMemory = nullptr;
}

CrashCommand::CrashCommand(const std::vector<std::string>& arguments) : mArguments(arguments)
{
    // Only a relative path containing a slash is changed: "bin/tool" in /home becomes
    // /home/bin/tool. A bare name stays as given, and execve does not search PATH for it. If
    // getcwd fails, the relative path is kept.
    if (!mArguments.empty() && !mArguments[0].empty() && mArguments[0][0] != '/' &&
        mArguments[0].find('/') != std::string::npos)
    {
        char directory[4096];
        if (getcwd(directory, sizeof(directory)) != nullptr)
            mArguments[0] = std::string(directory) + "/" + mArguments[0];
    }
    // These pointers lead into the strings of mArguments, so they are gathered after the path is
    // rewritten, and mArguments must not change afterwards. The closing null is the end mark
    // execve needs.
    for (std::string& argument : mArguments)
        mArgumentVector.push_back(argument.data());
    mArgumentVector.push_back(nullptr);
}

bool StartCrashCommand(const CrashCommand& command)
{
    if (command.IsEmpty())
        return false;
    char* const* argv = command.GetArgumentVector();
    // The child tells through this pipe why execve failed; a successful
    // execve closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
        // A plain fork system call: the C library's fork runs handlers registered
        // by libraries, which may take locks the crash left held.
#ifdef SYS_fork
    long child = syscall(SYS_fork);
#else
    // clone with only SIGCHLD and no sharing flags acts as fork, for processors whose kernel
    // interface has no fork call.
    long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
#endif
    if (child < 0)
    {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0)
    {
        // The crash signal is blocked in the handler; the new program must
        // not start with it blocked, nor with our open files.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int keep = report[1];
        bool closed = false;
#ifdef SYS_close_range
        // Closes everything from 3 up except the report pipe: with keep at 7, that is 3 to 6 and
        // then 8 upwards. With keep at 3 the first range would be empty, which the call rejects,
        // so it is skipped. If a call fails, the loop below closes the descriptors one by one.
        closed = (keep == 3 || syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u) == 0) &&
                 syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u) == 0;
#endif
        for (int fd = 3; !closed && fd < 65536; ++fd)
            if (fd != keep)
                close(fd);
        execve(argv[0], argv, environ);
        int failure = errno;
        while (write(keep, &failure, sizeof(failure)) < 0 && errno == EINTR)
        {
        }
        // _exit skips exit handlers and stdio flushing, which belong to the parent's state copied
        // into this child.
        _exit(127);
    }
    // The parent must drop its own write end first, or the read below would never see end of file
    // after a successful execve.
    close(report[1]);
    int failure = 0;
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR)
    {
    }
    close(report[0]);
    // Zero bytes means the pipe closed unwritten, so the program started. Any bytes are the
    // child's errno; its value is not passed on.
    if (got > 0)
    {
        // The child has ended; collect it.
        int status;
        while (waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR)
        {
        }
        return false;
    }
    return true;
}

CrashDumpResult WriteCrashDump(const char* path, const char* title, const CrashContext& context, int* error)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        if (error != nullptr)
            *error = errno;
        return CrashDumpResult::NotCreated;
    }
    // Must come before the first WritePlace, which looks addresses up in gMaps. The same text is
    // appended at the end of the dump.
    gMapsLength = ReadFile("/proc/self/maps", gMaps, sizeof(gMaps));

    Writer out(fd);
    out.Text(title).Text("\n\n");
    out.Text("signal: ").Number(context.mSignal).Text(" (").Text(SignalName(context.mSignal)).Text("), code ");
    out.Number(context.mInfo != nullptr ? context.mInfo->si_code : 0).Text("\n");
    if (context.mInfo != nullptr && context.mSignal != SIGABRT)
        out.Text("faulting address: ").Hex(reinterpret_cast<uintptr_t>(context.mInfo->si_addr), 16).Text("\n");
    // On Linux a code of 0 or below marks a signal sent by a process, for instance through kill or
    // tgkill, and only then does si_pid name a sender.
    if (context.mInfo != nullptr && context.mInfo->si_code <= 0)
        out.Text("sent by process: ").Number(context.mInfo->si_pid).Text("\n");
    out.Text("process: ").Number(getpid()).Text("\n");
    out.Text("thread: ").Number(context.mThread);
    WriteThreadName(out, context.mThread);
    out.Text("\n\nregisters:\n");
    if (context.mContext != nullptr)
    {
        WriteRegisters(out, context.mContext);
        out.Text("instruction:");
        WritePlace(out, ProgramCounter(context.mContext));
        out.Text("\n");
    }

    // The first frames are this handler's own and the signal return.
    void* frames[kMaxFrames];
    int frameCount = backtrace(frames, kMaxFrames);
    out.Text("\nbacktrace of the crashing thread:\n");
    WriteFrames(out, frames, frameCount);

    pid_t asked[kMaxThreads];
    int askedCount = RequestSnapshots(context.mThread, asked, kMaxThreads);
    out.Text("\nother threads: ").Number(askedCount).Text("\n");
    // The counter may have run past the array, so it is clamped. mReady is tested again for each
    // slot, which lets an answer that came after the wait still be used if its slot was already
    // taken here.
    int slots = gSnapshotNext.load() < kMaxThreads ? gSnapshotNext.load() : kMaxThreads;
    for (int i = 0; i < askedCount; ++i)
    {
        out.Text("thread ").Number(asked[i]);
        WriteThreadName(out, asked[i]);
        const ThreadSnapshot* snapshot = nullptr;
        for (int s = 0; s < slots; ++s)
            if (gSnapshots[s].mReady.load(std::memory_order_acquire) != 0 && gSnapshots[s].mThread == asked[i])
                snapshot = &gSnapshots[s];
        if (snapshot == nullptr)
        {
            out.Text(": no answer\n");
            continue;
        }
        out.Text(":\n");
        WriteFrames(out, snapshot->mFrames, snapshot->mFrameCount);
    }

    out.Text("\nmemory map:\n").Bytes(gMaps, gMapsLength);
    out.Flush();
    bool failed = out.HasFailed();
    int writeError = out.GetError();
    // close can report a write error that was held back until then. It runs in either case, and an
    // earlier write error takes precedence.
    if (close(fd) != 0 && !failed)
    {
        failed = true;
        writeError = errno;
    }
    if (failed)
    {
        if (error != nullptr)
            *error = writeError;
        return CrashDumpResult::NotWritten;
    }
    return CrashDumpResult::Written;
}

CrashText& CrashText::Append(const char* text)
{
    // One byte is kept for the terminating zero, so at most 1023 characters fit. A null text adds
    // nothing.
    while (text != nullptr && *text != 0 && mLength + 1 < sizeof(mText))
        mText[mLength++] = *text++;
    mText[mLength] = 0;
    return *this;
}

CrashText& CrashText::AppendNumber(long long value)
{
    char digits[24];
    int count = 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    do
    {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[count++] = '-';
    // The longest value has 19 digits and a sign, so 24 places also hold the terminating zero.
    char text[24];
    int at = 0;
    while (count > 0)
        text[at++] = digits[--count];
    text[at] = 0;
    return Append(text);
}

CrashText& CrashText::AppendHex(uint64_t value)
{
    char digits[16];
    int count = 0;
    do
    {
        digits[count++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    // The prefix, at most 16 digits and the terminating zero take 19 of the 20 places. 255 becomes
    // "0xff".
    char text[20] = "0x";
    int at = 2;
    while (count > 0)
        text[at++] = digits[--count];
    text[at] = 0;
    return Append(text);
}

void WriteCrashText(const char* text)
{
    // The text leaves the buffer when out is destroyed at the end of the function.
    Writer out(STDERR_FILENO);
    out.Text(text);
}
