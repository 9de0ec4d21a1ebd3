// GCC 12 reports a use of uninitialised memory inside libstdc++'s std::regex
// compiler (std::function moved in _NFA) that cannot happen; the pragma has
// to come before the first header that brings <functional> in.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "util/format.h"

#include "util/file.h"
#include "util/string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(Format, FormatNumberTable)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {10.0f, "10"}, {-0.25f, "-0.25"}, {2.5f, "2.5"},     {3.0f, "3"},   {1.999f, "1.99"},
        {0.004f, "0"}, {100.0f, "100"},   {-12.5f, "-12.5"}, {0.1f, "0.1"}, {1234567.0f, "1234567"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        String out("n=");
        FormatNumber(c.value, out);
        EXPECT_EQ(std::string(out.GetText()), std::string("n=") + c.text);
    }
}

TEST(Format, FormatTimeTable)
{
    const struct
    {
        float seconds;
        const char* text;
    } cases[] = {
        {3725.5f, "01:02:05.500"}, {59.999f, "00:00:59.999"},  {0.0f, "00:00:00.000"},       {60.0f, "00:01:00.000"},
        {3599.0f, "00:59:59.000"}, {7200.25f, "02:00:00.250"}, {360000.0f, "100:00:00.000"}, {-1.0f, "00:00:00"},
        {NAN, "00:00:00"},         {2.3f, "00:00:02.300"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        String out;
        FormatTime(c.seconds, out);
        EXPECT_STREQ(out.GetText(), c.text);
    }
    // Huge values keep every field in range instead of overflowing.
    String huge;
    FormatTime(INFINITY, huge);
    EXPECT_TRUE(std::regex_match(huge.GetText(), std::regex(R"(\d+:[0-5]\d:[0-5]\d\.\d{3})"))) << huge.GetText();
}

TEST(Format, ExpandFileNamePatternTable)
{
    fs::remove_all("expand");
    fs::create_directories("expand");
    for (const char* name : {"expand/rec_000.mlr", "expand/rec_001.mlr", "expand/rec_003.mlr", "expand/one_0.mlr"})
        std::ofstream(name) << "x";

    const struct
    {
        const char* pattern;
        const char* result;
    } cases[] = {
        {"expand/rec_%num3%.mlr", "expand/rec_002.mlr"}, // the first free number, not the next after the last
        {"expand/one_%num%.mlr", "expand/one_1.mlr"},
        {"expand/new_%num%", "expand/new_0"},
        {"expand/%other%name", "expand/name"},
        {"expand/50% off", "expand/50% off"},
        {"%a%%b%c", "c"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        String out("old");
        ExpandFileNamePattern(c.pattern, out);
        EXPECT_STREQ(out.GetText(), c.result);
    }

    // Existing names are found without regard to case and separator.
    std::ofstream("expand/CASE_0") << "x";
    String out;
    ExpandFileNamePattern("expand\\case_%num%", out);
    EXPECT_STREQ(out.GetText(), "expand\\case_1");

    ExpandFileNamePattern("rec/%date%_%num3%.mlr", out);
    EXPECT_TRUE(std::regex_match(out.GetText(), std::regex(R"(rec/\d{4}-\d{2}-\d{2}_000\.mlr)"))) << out.GetText();
}
