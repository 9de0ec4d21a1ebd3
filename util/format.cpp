/*
 * Turns numbers, durations and file name patterns into text held by a String. The number and time
 * functions append to what the caller already has there, while the pattern expansion works on a
 * string of its own and replaces the output only at the end. To find a free number it asks both
 * the storage library and the real file system.
 */
#include "util/format.h"

#include "platform/storage/storage.h"
#include "util/file.h"
#include "util/string.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

void FormatNumber(float value, String& out)
{
    // Large enough for "%f" of the largest float.
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    char* point = std::strchr(text, '.');
    if (point)
    {
        // The length counts the point itself, so more than 3 means more than two decimals:
        // "1.999000" is cut to "1.99".
        if (std::strlen(point) > 3)
            point[3] = 0;
        size_t length = std::strlen(text);
        // The point stops this loop, so zeros of the whole part survive: "100.00" becomes "100."
        // and then "100".
        while (length > 0 && text[length - 1] == '0')
            text[--length] = 0;
        if (length > 0 && text[length - 1] == '.')
            text[--length] = 0;
    }
    out.Append(text);
}

void FormatTime(float seconds, String& out)
{
    // NaN counts as negative; absurdly large values are held where the
    // integer arithmetic below stays exact.
    if (!(seconds >= 0.0f))
    {
        out.Append("00:00:00");
        return;
    }
    if (seconds > 1.0e12f)
        seconds = 1.0e12f;

    const float x = seconds;
    const int64_t whole = static_cast<int64_t>(x);
    int64_t milliseconds = static_cast<int64_t>(x * 1000.0f) - whole * 1000;
    // Float rounding of the product can step just outside the second.
    milliseconds = std::clamp<int64_t>(milliseconds, 0, 999);
    // Both factors lie slightly above the true fractions, so full hours and minutes do not fall
    // short: 3600 gives 1.000000008, cut to 1. For 3661.5 the fields come out as "01:01:01.500".
    const int64_t hours = static_cast<int64_t>(static_cast<double>(x) * 0.00027777778);
    const int64_t allMinutes = static_cast<int64_t>(static_cast<double>(x) * 0.016666668);
    // The factors are not exactly 1/3600 and 1/60: far out the fields drift,
    // and are held inside their ranges.
    const int64_t minutes = std::clamp<int64_t>(allMinutes - hours * 60, 0, 59);
    const int64_t secs = std::clamp<int64_t>(whole - allMinutes * 60, 0, 59);

    char text[64];
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(secs), static_cast<long long>(milliseconds));
    out.Append(text);
}

namespace
{
// A name counts as taken when either place has it. The error_code overload keeps exists from
// throwing; a path that cannot be examined then counts as free.
bool CandidateExists(const std::string& path)
{
    if (GetStorage()->Exists(path.c_str()))
        return true;
    std::error_code error;
    return std::filesystem::exists(NativePath(path.c_str()), error);
}
} // namespace

void ExpandFileNamePattern(const char* pattern, String& out)
{
    std::string text = pattern ? pattern : "";
    // Each round removes the leftmost pair of percent signs. Numbers and dates bring in no new
    // ones, so the rounds come to an end.
    for (;;)
    {
        const size_t open = text.find('%');
        if (open == std::string::npos)
            break;
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(open + 1, close - open - 1);
        const std::string before = text.substr(0, open);
        const std::string after = text.substr(close + 1);

        if (name.compare(0, 3, "num") == 0)
        {
            // The width is a minimum: "%num2%" tries 00 to 99 and then 100. A suffix that is no
            // number reads as 0 and is raised to 1.
            int width = name.size() > 3 ? std::atoi(name.c_str() + 3) : 1;
            if (width < 1)
                width = 1;
            if (width > 18)
                width = 18;
            // The first free number; the set of files is finite, so this ends.
            for (unsigned long long i = 0;; ++i)
            {
                char number[32];
                std::snprintf(number, sizeof(number), "%0*llu", width, i);
                std::string candidate = before;
                candidate.append(number).append(after);
                if (!CandidateExists(candidate))
                {
                    text = candidate;
                    break;
                }
            }
        }
        else if (name == "date")
        {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char date[32];
            std::snprintf(date, sizeof(date), "%d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
            text = before;
            text.append(date).append(after);
        }
        else
        {
            // An empty field lands here too, so "%%" vanishes instead of leaving one percent sign.
            text = before + after;
        }
    }
    out.Set(text.c_str());
}
