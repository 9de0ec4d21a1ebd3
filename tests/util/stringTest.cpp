/*
 * Tests the growable text class: how its buffer is sized, appended to, searched, compared and
 * edited, and how texts are cut out, split and read as numbers. Positions are zero-based and
 * ranges are half-open. Several functions return buffers from new[] that the caller must free,
 * while the editing methods change the object itself. Many rows fix unusual results that callers
 * may rely on, so a changed expectation here means changed behaviour for them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "util/string.h"

TEST(String, ConstructionCapacities)
{
    String empty;
    String fromNull(static_cast<const char*>(nullptr));
    // Capacity counts the terminating zero. Empty and null texts get 16, while a text given at
    // construction gets its exact size, as with "hello" at 5 + 1 = 6.
    EXPECT_EQ(empty.GetCapacity(), 16u);
    EXPECT_EQ(fromNull.GetCapacity(), 16u);
    EXPECT_STREQ(fromNull.GetText(), "");

    String text("hello");
    EXPECT_EQ(text.GetLength(), 5u);
    EXPECT_EQ(text.GetCapacity(), 6u);

    String copy(empty);
    EXPECT_EQ(copy.GetCapacity(), 16u);

    // With kAdopt the String takes over the buffer itself, so the test does not free it. The
    // capacity is that of the text, 4 + 1.
    String adopted(StringDuplicate("heap"), String::kAdopt);
    EXPECT_STREQ(adopted.GetText(), "heap");
    EXPECT_EQ(adopted.GetCapacity(), 5u);
}

TEST(String, GrowthDoublesUnlessOneAppendNeedsMore)
{
    String a;
    // 21 bytes are needed and doubling 16 gives 32, which is enough. The next append needs 34, so
    // 32 doubles to 64.
    a.Append("12345678901234567890"); // 20 characters
    EXPECT_EQ(a.GetCapacity(), 32u);
    a.Append("1234567890123"); // 33 characters, needs 34
    EXPECT_EQ(a.GetCapacity(), 64u);
    EXPECT_EQ(a.GetLength(), 33u);

    String b;
    b.Append("1234567890123456789012345678901234567890"); // 40 characters
    // Doubling 16 gives 32, too little for 40 characters and the zero, so the buffer gets exactly
    // the 41 bytes needed.
    EXPECT_EQ(b.GetCapacity(), 41u);

    String c;
    for (int i = 0; i < 100; ++i)
    {
        c.AppendChar('x');
    }
    EXPECT_EQ(c.GetLength(), 100u);
    EXPECT_EQ(c.GetCapacity(), 128u);
    EXPECT_EQ(c.GetText()[100], 0);
}

TEST(String, AppendsOfEveryKind)
{
    String s;
    s.Append(static_cast<const char*>(nullptr));
    s.Append("");
    // Appending the zero character must add nothing, or the length would no longer match the place
    // where the text ends.
    s.AppendChar(0);
    EXPECT_EQ(s.GetLength(), 0u);

    s.AppendInt(-42);
    s.AppendChar(' ');
    s.AppendUnsigned(4000000000u);
    s.AppendChar(' ');
    s.AppendFloat(1.5f);
    s.AppendChar(' ');
    s.AppendBool(true);
    s.AppendBool(false);
    s.AppendRange("abcdef", 1, 4);
    EXPECT_STREQ(s.GetText(), "-42 4000000000 1.500000 truefalsebcd");

    String big;
    big.AppendFloat(3.4028235e38f);
    // The largest float has 39 digits before the point; with the point and six decimals that makes
    // 46 characters, so a small fixed buffer for formatting would not do.
    EXPECT_EQ(big.GetLength(), 46u);
}

TEST(String, AppendingItselfSurvivesGrowth)
{
    String s("abcdefghijklmnop");
    // The source lies in the buffer that has to grow. Freeing the old buffer before copying from
    // it would read released memory. The later calls do the same with a pointer into the middle
    // and with Set.
    s.Append(s);
    EXPECT_STREQ(s.GetText(), "abcdefghijklmnopabcdefghijklmnop");
    s.Append(s.GetTextAt(28));
    EXPECT_STREQ(s.GetText(), "abcdefghijklmnopabcdefghijklmnopmnop");
    s.Set(s.GetTextAt(32));
    EXPECT_STREQ(s.GetText(), "mnop");
}

TEST(String, SetKeepsOrReplacesTheBuffer)
{
    String s("a fairly long text here");
    unsigned capacity = s.GetCapacity();
    // Null leaves the text alone, whereas an empty text clears it and keeps the buffer.
    s.Set(static_cast<const char*>(nullptr));
    EXPECT_STREQ(s.GetText(), "a fairly long text here");
    s.Set("");
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCapacity(), capacity);

    String small("ab");
    small.Set(String("longer than three"));
    EXPECT_STREQ(small.GetText(), "longer than three");
    EXPECT_EQ(small.GetCapacity(), 18u);

    String assigned;
    assigned = small;
    // Through a reference, as code that does not see it is the same object.
    const String& same = assigned;
    // Self-assignment must not release or clear the text before it is read.
    assigned = same;
    EXPECT_STREQ(assigned.GetText(), "longer than three");
    EXPECT_STREQ(small.GetText(), "longer than three");
}

TEST(String, Comparisons)
{
    String s("Hello_World");
    EXPECT_TRUE(s.Equals("Hello_World"));
    EXPECT_FALSE(s.Equals(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s.NotEquals("hello_world"));
    EXPECT_TRUE(s == "Hello_World");
    EXPECT_TRUE(s == String("Hello_World"));
    EXPECT_FALSE(s == String("Hello_Worl"));
    EXPECT_TRUE(s.EqualsNoCase("hELLO_wORLD"));
    // The fold is a plain bit: '_' (0x5F) and DEL (0x7F) are one letter.
    EXPECT_TRUE(s.EqualsNoCase("hello\x7Fworld"));
    EXPECT_FALSE(s.EqualsNoCase("hello_worl"));
    EXPECT_FALSE(s.EqualsNoCase(nullptr));
    // The fold ignores bit 0x20 whether or not the character is a letter: '@' is 0x40 and '`' is
    // 0x60, so they match.
    EXPECT_TRUE(String::TextEqualsNoCase("@", "`"));
    // Null equals nothing, not even another null.
    EXPECT_FALSE(String::TextEquals(nullptr, nullptr));
    EXPECT_FALSE(String::TextEqualsNoCase("a", nullptr));
    EXPECT_TRUE(String::TextStartsWithNoCase("/Whisper Bob", "/whisper "));
    EXPECT_TRUE(String::TextStartsWithNoCase("ab", ""));
    EXPECT_FALSE(String::TextStartsWithNoCase("/w", "/whisper"));
    EXPECT_FALSE(String::TextStartsWithNoCase(nullptr, ""));
    EXPECT_TRUE(String::TextEndsWithNoCase("game.MLR", ".mlr"));
    EXPECT_FALSE(String::TextEndsWithNoCase("mlr", ".mlr"));
    EXPECT_FALSE(String::TextEndsWithNoCase("game.mlr", nullptr));

    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_TRUE(s.StartsWith("Hello"));
    EXPECT_FALSE(s.StartsWith("hello"));
    EXPECT_TRUE(s.StartsWithNoCase("hello"));
    EXPECT_TRUE(s.EndsWith(""));
    EXPECT_TRUE(s.EndsWith("World"));
    EXPECT_FALSE(s.EndsWith("a longer suffix than it"));
    // The range from 6 to 11 must have exactly the length of the text, 5. An end of 10 is too
    // short and 40 lies past the end.
    EXPECT_TRUE(s.MatchesAt(6, 11, "World"));
    EXPECT_FALSE(s.MatchesAt(6, 10, "World"));
    EXPECT_FALSE(s.MatchesAt(6, 40, "World"));
    EXPECT_TRUE(s.Contains("o_W"));
    // An empty text is a prefix and a suffix of anything here, yet it is never contained or found.
    EXPECT_FALSE(s.Contains(""));
}

TEST(String, FindWalksOverlappingOccurrences)
{
    String s("aaaa");
    std::vector<int> found;
    // A start of -1 searches from the beginning. Each hit moves next to one past the hit's first
    // character, not past the whole match, so overlapping matches at 0, 1 and 2 are all found.
    int next = -1;
    for (int i = s.Find("aa", &next); i != -1; i = s.Find("aa", &next))
    {
        found.push_back(i);
    }
    EXPECT_EQ(found, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.Find(""), -1);
    EXPECT_EQ(s.Find("aaaaa"), -1);
    next = 10;
    EXPECT_EQ(s.Find("a", &next), -1);

    String mixed("xxaBCyyAbc");
    next = 0;
    EXPECT_EQ(mixed.FindNoCase("Abc", &next), 2);
    EXPECT_EQ(mixed.FindNoCase("Abc", &next), 7);
    EXPECT_EQ(mixed.FindNoCase("Abc", &next), -1);
    EXPECT_EQ(mixed.Find("Abc"), 7);
}

TEST(String, FindLastWalksBackward)
{
    EXPECT_EQ(String("ab").FindLast("ab"), 0);
    String path("a/b/");
    int next = -1;
    EXPECT_EQ(path.FindLast("/", &next), 3);
    // The backward search goes on one position before the hit: 3 leaves 2, and the next slash
    // found is at 1.
    EXPECT_EQ(next, 2);
    EXPECT_EQ(path.FindLast("/", &next), 1);
    EXPECT_EQ(path.FindLast("/", &next), -1);
    EXPECT_EQ(path.FindLast("x"), -1);
    EXPECT_EQ(path.FindLast("a/b/c"), -1);
    EXPECT_EQ(String("abab").FindLast("ab"), 2);
}

TEST(String, EditingInPlace)
{
    struct Case
    {
        const char* text;
        unsigned start, end;
        bool result;
        const char* after;
    };
    // Empty and reversed ranges and ends past the length are refused with the text untouched; an
    // end of 7 on six characters is not cut down to 6.
    const Case erases[] = {
        {"abcdef", 1, 3, true, "adef"},    {"abcdef", 0, 6, true, ""},        {"abcdef", 2, 2, false, "abcdef"},
        {"abcdef", 3, 2, false, "abcdef"}, {"abcdef", 2, 7, false, "abcdef"}, {"abcdef", 7, 8, false, "abcdef"},
    };
    for (const Case& c : erases)
    {
        String s(c.text);
        EXPECT_EQ(s.Erase(c.start, c.end), c.result) << c.start << "," << c.end;
        EXPECT_STREQ(s.GetText(), c.after) << c.start << "," << c.end;
    }

    String t("abcdef");
    // Truncating to the present length removes nothing and reports false.
    EXPECT_FALSE(t.Truncate(6));
    EXPECT_STREQ(t.GetText(), "abcdef");
    EXPECT_TRUE(t.Truncate(2));
    EXPECT_STREQ(t.GetText(), "ab");

    String i("held");
    i.Insert("XY", 0);
    EXPECT_STREQ(i.GetText(), "XYheld");
    // Insert sizes the buffer for the result, 6 + 1 = 7, and does not double the old 5 as Append
    // would.
    EXPECT_EQ(i.GetCapacity(), 7u);
    i.Insert("-", 3);
    EXPECT_STREQ(i.GetText(), "XYh-eld");
    // A position past the end appends, and a null text inserts nothing.
    i.Insert("!", 99);
    i.Insert(nullptr, 1);
    EXPECT_STREQ(i.GetText(), "XYh-eld!");

    String sub("0123456789");
    EXPECT_TRUE(sub.SetToSubstring(2, 5));
    EXPECT_STREQ(sub.GetText(), "234");
    EXPECT_EQ(sub.GetCapacity(), 4u);

    String lower("AbC_Z1 ");
    lower.ToLower();
    // Lowering sets bit 0x20 on each character: '_' (0x5F) becomes 0x7F, while '1' and the space
    // already have the bit.
    EXPECT_STREQ(lower.GetText(), "abc\x7Fz1 ");
}

TEST(String, NewTexts)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* with;
        const char* result;
    };
    // Matches are taken from left to right without overlap, so "aaa" gives one "b" and the "a"
    // left over.
    const Case replaces[] = {
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"a.b.c", ".", "::", "a::b::c"},
        {"a.b.c", ".", "", "abc"},
        {"none here", "x", "y", "none here"},
        {"", "x", "y", ""},
    };
    for (const Case& c : replaces)
    {
        char* replaced = String(c.text).Replace(c.find, c.with);
        EXPECT_STREQ(replaced, c.result) << c.text;
        // The temporary String is already gone here, so the result has to be a buffer of its own,
        // which the caller frees.
        delete[] replaced;
    }

    char* part = String("0123456789").Substring(3, 6);
    EXPECT_STREQ(part, "345");
    delete[] part;
    EXPECT_EQ(StringDuplicate(nullptr), nullptr);
    EXPECT_EQ(String::TextLength(nullptr), 0u);
}

TEST(String, SplitRules)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept at the start and in the middle but not at the end, and an empty text
    // gives no pieces at all.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"whole", ",", {"whole"}},
        {"a<>b<>c", "<>", {"a", "b", "c"}},
    };
    for (const Case& c : cases)
    {
        Array<char*> pieces = String(c.text).Split(c.separator);
        std::vector<std::string> got;
        for (char* piece : pieces)
        {
            got.push_back(piece);
            delete[] piece;
        }
        EXPECT_EQ(got, c.pieces) << c.text;
    }
}

TEST(String, StringToFloatReadsItsOwnWay)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Characters that are not understood are skipped rather than ending the number, so "1e5" reads
    // as 15. A minus still counts after a leading 0, as in "0-4", but is passed over after the 5
    // in "5-3".
    const Case cases[] = {
        {"-0.5", -0.5}, {"5-3", 53},  {"", 0},     {"1e5", 15}, {"12px", 12},
        {"3.25", 3.25}, {"-12", -12}, {"0-4", -4}, {".5", 0.5},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(StringToFloat(c.text), c.value, 1e-6) << c.text;
    }
    EXPECT_EQ(StringToFloat(nullptr), 0.0);
}
