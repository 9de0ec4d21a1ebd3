#pragma once

#include "util/timer.h"

#include <string>
#include <vector>

// Remembers how long each named loading step took last time (in
// loadMonitor.xml in the working folder) and reports a step's progress as
// the time spent over that remembered time, held at 0.99 until the step
// ends. A step seen for the first time is expected to take 60 seconds.
//
// Step names include level names a server sends, so the file keeps at most
// kMaxEntries of them (the oldest go first) and writes names escaped.
class LoadMonitor
{
public:
    static constexpr float kNewStepSeconds = 60.0f;
    static constexpr float kMaxProgress = 0.99f;
    static constexpr size_t kMaxEntries = 64;
    static constexpr const char* kFileName = "loadMonitor.xml";

    struct Entry
    {
        std::string mName;
        float mLoadTime = 0.0f;
    };

    // Reads the file.
    LoadMonitor();

    // Forgets every step, then reads the file; a missing or unreadable file
    // leaves the monitor empty.
    void Load();
    // Writes the file; when it cannot be opened the times are lost silently.
    void Save() const;
    void Clear();

    // The step of that name (exact case) becomes current, or a new one when
    // none is current; the clock starts.
    void Begin(const char* name);
    // 0 without a current step.
    float GetProgress();
    float GetProgressAfter(float elapsed) const;
    // The current step takes the time measured, is closed, and the file is
    // written.
    void End();
    // Ends the current step with a time the caller measured.
    void EndWith(float seconds);

    bool HasCurrentStep() const { return mCurrent >= 0; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

private:
    std::vector<Entry> mEntries;
    Timer mTimer;
    int mCurrent = -1;
};

// The one monitor, made (and its file read) on first use: the storage it
// reads through is not there yet while globals are built.
LoadMonitor& GetLoadMonitor();
