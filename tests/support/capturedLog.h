/*
 * Swaps the log sink for a static function that stores every line in the living object and then
 * hands it to the sink that was there before. The sink is passed only the text, so the target
 * vector and the earlier sink sit in static members. One object may live at a time: a nested one
 * would save Capture as gPrevious, and Capture would then call itself without end.
 */
#pragma once

#include "util/log.h"

#include <cstddef>
#include <string>
#include <vector>

// Keeps the log lines written while it lives, passing them on as well.
class CapturedLog
{
public:
    CapturedLog()
    {
        gPrevious = GetLogSink();
        gLines = &mLines;
        SetLogSink(&Capture);
    }
    ~CapturedLog()
    {
        SetLogSink(gPrevious);
        gLines = nullptr;
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : mLines)
        {
            // A line counts once however often the text occurs in it.
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : mLines)
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : mLines)
        {
            all += line;
        }
        return all;
    }

    std::vector<std::string> mLines;

private:
    static void Capture(const char* line)
    {
        if (gLines != nullptr)
        {
            gLines->emplace_back(line);
        }
        if (gPrevious != nullptr)
        {
            gPrevious(line);
        }
    }
    static inline LogSink gPrevious = nullptr;
    static inline std::vector<std::string>* gLines = nullptr;
};
